// The annual PM calendar of the plant for the coming year: the occurrences every schedule will yield,
// worked out in memory, and the orders already raised for that year, printed to a PDF file.
#include "Bench.h"

#include "data/DbTime.h"
#include "pm/rules/PMCalendar.h"
#include "report/Report.h"
#include "report/ReportRenderer.h"
#include "reports/PMCalendarReport.h"

#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

// Registers one operation: the program lays out next year's PM calendar and writes it to PDF, and
// the bare side only reads the rows the calendar draws on.
void addPmCalendarOperations(QVector<Operation> &ops, BenchContext &ctx)
{
    // The coming year: a bench run at any point in year N builds the calendar of N + 1.
    const int year = QDate::currentDate().year() + 1;
    // The lambda holds the folder by shared pointer, so it outlives this function and every run
    // overwrites the same calendar.pdf inside it.
    auto folder = std::make_shared<QTemporaryDir>();

    Operation op;
    op.name = QStringLiteral("annual PM calendar to PDF");
    op.targetMs = 10000;
    // The counts are unlike: the program counts pages and the bare side counts rows read.
    op.sameCount = false;
    op.note = QStringLiteral("program: the calendar of next year (its PM orders and the occurrences the "
                             "schedules yield after the last run), every location and trade, written to "
                             "PDF as laid out; count: pages. bare: the year's PM orders and the active "
                             "schedules read");
    op.program = [db = ctx.db, year, folder] {
        PmCalendar::Filter filter;
        filter.year = year;
        auto calendar = std::make_shared<const PmCalendar::Calendar>(PmCalendar::build(db, filter));
        const auto r = PmCalendarReport::build(calendar, {});
        QString error;
        // A negative page count means the PDF was not written, with the reason in error; throwing
        // makes the run fail rather than report it as a count.
        const int pages = renderReportToPdf(*r, folder->filePath(QStringLiteral("calendar.pdf")), &error);
        if (pages < 0)
            throw std::runtime_error(error.toStdString());
        return qint64(pages);
    };
    op.bare = [db = ctx.db, year] {
        // The range is half-open, from the year's first day up to the day after its last, so
        // orders starting at any time of the last day are included.
        return bareRows(db, SqlStatement("SELECT * FROM base_workorders WHERE PMTarStartDate >= :from AND "
                                         "PMTarStartDate < :toNext")
                                .bind(QStringLiteral(":from"), DbTime::value(QDate(year, 1, 1)))
                                .bind(QStringLiteral(":toNext"), DbTime::dayAfter(QDate(year, 12, 31)))) +
               bareRows(db, SqlStatement("SELECT * FROM pm_PMSchedule WHERE PMActive = -1"));
    };
    ops << op;
}
