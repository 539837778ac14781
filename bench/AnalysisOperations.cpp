// The spreadsheet analyses of the report centre over ten years, written as the "Excel" button and
// karv-admin report write them: figures, sheets and charts.
#include "Bench.h"

#include "reports/ReportCentre.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

namespace
{

// Pairs a report-centre number with the words that go into the operation's name; nothing else
// reads the words.
struct Case {
    int reportNo;
    const char *what;
};

const Case kCases[] = {
    {48, "work-order status chart"}, {49, "PM work-order status chart"},    {75, "MTBF of every asset"},
    {76, "MTTR of every asset"},     {79, "readings of the busiest meter"}, {80, "failure types"},
    {81, "work-order distribution"}, {84, "distribution by man-hours"},     {85, "employee man-hours"},
    {86, "PM compliance"},
};

} // namespace

void addAnalysisOperations(QVector<Operation> &ops, BenchContext &ctx)
{
    // Every range ends on the newest order day, so the ten years cover the plant's data even when
    // its orders stop before today.
    const QDate last = newestOrderDay(ctx.db);
    // The meter with the most readings; ties go to the lowest MeterNo, and an empty table gives an
    // empty string.
    const QString meter =
        bareValue(ctx.db, SqlStatement("SELECT MeterNo FROM pm_Readings GROUP BY MeterNo ORDER BY "
                                       "COUNT(*) DESC, MeterNo LIMIT 1"))
            .toString();
    QStringList workTypes;
    {
        QSqlQuery q(ctx.db);
        q.exec(QStringLiteral("SELECT WorkTypeID FROM dict_worktype WHERE WorkTypeID NOT IN (2, 7)"));
        while (q.next())
            workTypes << q.value(0).toString();
    }
    // One temporary folder, held by every program through the shared pointer so it lives as long
    // as any operation; each report writes analysis.xlsx in it, over the one before.
    auto folder = std::make_shared<QTemporaryDir>();
    for (const Case &c : kCases) {
        ReportParameters p;
        p.reportNo = c.reportNo;
        p.language = 2;
        p.to = last;
        // Ten years back plus one day, so with both ends counted the range is exactly ten years of
        // days.
        p.from = last.addYears(-10).addDays(1);
        p.workTypes = workTypes;
        p.meter = meter;
        Operation op;
        op.name = QStringLiteral("report %1 %2, ten years, to a workbook")
                      .arg(c.reportNo)
                      .arg(QLatin1String(c.what));
        op.note = QStringLiteral("program: the analysis computed and its workbook written with its charts; "
                                 "count: rows on the data sheet");
        op.targetMs = 3000;
        // Counts are not compared: no bare side is set, and the program's count is the rows of the
        // data sheet.
        op.sameCount = false;
        op.runs = 3;
        const QString path = folder->filePath(QStringLiteral("analysis.xlsx"));
        QSqlDatabase db = ctx.db;
        op.program = [db, p, path, folder] {
            const ReportCentre::Written w = ReportCentre::writeWorkbook(db, p, path);
            // Any verdict but Written fails the run with the report number, the message key and
            // the error.
            if (w.verdict != ReportCentre::Written::Verdict::Written)
                throw std::runtime_error(QStringLiteral("report %1: %2 %3")
                                             .arg(p.reportNo)
                                             .arg(w.messageKey, w.error)
                                             .toStdString());
            return qint64(w.rows);
        };
        ops << op;
    }
}
