// The report centre's work-order reports written to PDF as "Preview" and karv-admin report write them: a
// month of orders for each kind of layout, a year of the list by trade, the statistics over ten years.
#include "Bench.h"

#include "report/Report.h"
#include "report/ReportRenderer.h"
#include "reports/ReportCentre.h"

#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

namespace
{

// One report run: which report, its label, the length of its range in months, and the time it
// should take in milliseconds.
struct Case {
    int reportNo;
    const char *what;
    int months; // the range ends on the newest order's day
    double targetMs;
};

// Reports 11 and 83 appear twice. The later entries span 12 and 120 months and have their own
// targets. A range of 0 months gives a one-day range on the newest order's day.
const Case kCases[] = {
    {11, "work orders by trade (all trades)", 1, 3000},
    {12, "work orders of one trade", 1, 3000},
    {13, "work-order details", 1, 3000},
    {16, "completed work orders", 1, 3000},
    {18, "open work orders", 1, 3000},
    {24, "aging over 5 days", 0, 3000},
    {32, "work orders by employee", 1, 3000},
    {33, "work orders by requester", 1, 3000},
    {82, "aging list, 5 days or more", 1, 3000},
    {83, "statistics", 1, 3000},
    {11, "work orders by trade (all trades)", 12, 15000},
    {83, "statistics", 120, 1000},
};

// Names 0, 1 and 12 months directly and any other count in whole years. 120 gives "10 years".
QString rangeName(int months)
{
    return months == 0    ? QStringLiteral("open orders")
           : months == 1  ? QStringLiteral("one month")
           : months == 12 ? QStringLiteral("one year")
                          : QStringLiteral("%1 years").arg(months / 12);
}

} // namespace

// Shared with the stock reports. The program throws when prepare is not Ready or the render fails,
// so a failure shows as an error rather than as a page count.
void setReportCentreRun(Operation &op, QSqlDatabase db, const ReportParameters &p, const QString &pdf)
{
    op.note = QStringLiteral("program: the report centre's prepare (checks, count, layout) and the PDF "
                             "written, count: pages; bare: the report's rows read");
    op.program = [db, p, pdf] {
        ReportCentre::Prepared prepared = ReportCentre::prepare(db, p);
        if (prepared.verdict != ReportCentre::Prepared::Verdict::Ready)
            throw std::runtime_error(QStringLiteral("report %1 not ready: %2")
                                         .arg(p.reportNo)
                                         .arg(prepared.messageKey)
                                         .toStdString());
        QString error;
        // The page count comes back from the render. A negative count means failure, with the
        // reason in error.
        const int pages = renderReportToPdf(*prepared.report, pdf, &error);
        if (pages < 0)
            throw std::runtime_error(error.toStdString());
        return qint64(pages);
    };
    op.bare = [db, p] {
        // The bare side reads the rows the report's entry gives for the same parameters, without
        // layout or PDF.
        const ReportEntry *e = ReportCentre::entry(p.reportNo);
        return bareRows(db, e->rows(db, p));
    };
}

void addReportCentreOperations(QVector<Operation> &ops, BenchContext &ctx)
{
    const QDate last = newestOrderDay(ctx.db);
    // The trade with the most orders, for the reports of one trade.
    const QString trade =
        bareValue(ctx.db, SqlStatement("SELECT WOTrade FROM base_workorders WHERE WOTrade IS "
                                       "NOT NULL GROUP BY WOTrade ORDER BY COUNT(*) DESC, "
                                       "WOTrade LIMIT 1"))
            .toString();
    // One temporary folder for all cases. Every case writes centre.pdf in it, each run overwriting
    // the last, and the folder lives as long as the lambdas that hold it.
    auto folder = std::make_shared<QTemporaryDir>();
    for (const Case &c : kCases) {
        ReportParameters p;
        p.reportNo = c.reportNo;
        p.language = 2;
        p.to = last;
        // The range is inclusive of both ends. With months 1 and the newest day on the 15th, from
        // is the 16th of the month before. With months 0, from equals to.
        p.from = c.months > 0 ? last.addMonths(-c.months).addDays(1) : last;
        p.trade = trade;
        p.agingDays = 5;
        Operation op;
        op.name = QStringLiteral("report %1 %2, %3, to PDF")
                      .arg(c.reportNo)
                      .arg(QLatin1String(c.what), rangeName(c.months));
        op.targetMs = c.targetMs;
        op.sameCount = false;
        // Year-long, ten-year and open-order cases run once. Every other case keeps the default
        // run count.
        if (c.months >= 12 || c.months == 0) // a year, or every open order: long, timed once
            op.runs = 1;
        setReportCentreRun(op, ctx.db, p, folder->filePath(QStringLiteral("centre.pdf")));
        ops << op;
    }
}
