// Printing: a grouped list of about 10,000 work orders rendered to PDF by the report engine.
#include "Bench.h"

#include "data/DbTime.h"
#include "report/Report.h"
#include "report/ReportLayouts.h"
#include "report/ReportRenderer.h"

#include <QTemporaryDir>
#include <memory>

namespace
{

// The work orders received in a period, by location, as a report of the report centre lists them.
SqlStatement ordersByLocation(const QDate &from, const QDate &to)
{
    // The upper bound is the day after to, taken as exclusive, so every order received during the
    // day to is included. Rows come ordered by LocationNo first, the field the group below breaks
    // on.
    return SqlStatement(
               "SELECT w.LocationNo, l.LocationDescription, w.WorkorderNo, w.DateReceived, w.AssetNo, "
               "w.ProblemDescription, s.WorkStatus, w.WOCost "
               "FROM base_workorders w "
               "LEFT JOIN dict_location l ON l.LocationNo = w.LocationNo "
               "LEFT JOIN dict_workstatus s ON s.WorkStatusID = w.WorkStatus "
               "WHERE w.DateReceived >= :from AND w.DateReceived < :to "
               "ORDER BY w.LocationNo, w.WorkorderNo")
        .bind(QStringLiteral(":from"), DbTime::value(from))
        .bind(QStringLiteral(":to"), DbTime::dayAfter(to));
}

// Builds a fresh layout each time it is called. The program calls it on every run, so building the
// layout is part of the timed work.
std::unique_ptr<Report> report(const QDate &from, const QDate &to)
{
    auto r = std::make_unique<Report>(QStringLiteral("qrBenchOrdersByLocation"));
    r->setOrientation(QPageLayout::Landscape);
    r->setQuery(ordersByLocation(from, to));
    addStandardHeader(
        *r, QStringLiteral("Work Orders by Location"),
        QStringLiteral("Received %1 to %2")
            .arg(from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd"))));
    addPageFooter(*r);
    // Groups on LocationNo. Its header repeats, and its footer holds the per-location totals.
    ReportGroup &loc = r->addGroup(QStringLiteral("grpLocation"), QStringLiteral("LocationNo"));
    loc.setRepeatHeader();
    loc.header()
        .value(
            QStringLiteral("fldLocation"),
            [](const ReportContext &c) {
                // Shows the location number and its description, separated by a space, in the
                // group header.
                return c.value(QStringLiteral("LocationNo")).toString() + QLatin1Char(' ') +
                       c.value(QStringLiteral("LocationDescription")).toString();
            },
            0, 1, 150, 6)
        .bold();
    // The widths before Cost add up to 12+26+36+28+110+30 = 242 and Cost is 24 wide. The footer
    // and summary sums below are placed at 242 with width 24.
    addListColumns(
        r->main(),
        {{QString(), QStringLiteral("No."), 12, {}, Qt::AlignRight},
         {QStringLiteral("WorkorderNo"), QStringLiteral("WO No"), 26},
         {QStringLiteral("DateReceived"), QStringLiteral("Received"), 36, QStringLiteral("yyyy/mm/dd hh:nn")},
         {QStringLiteral("AssetNo"), QStringLiteral("Asset"), 28},
         {QStringLiteral("ProblemDescription"),
          QStringLiteral("Problem"),
          110,
          {},
          Qt::AlignLeft,
          ReportWrap::ReportText,
          2},
         {QStringLiteral("WorkStatus"), QStringLiteral("Status"), 30},
         {QStringLiteral("WOCost"), QStringLiteral("Cost"), 24, QStringLiteral("0.00"), Qt::AlignRight}},
        0, 5, &loc);
    loc.footer()
        .label(QStringLiteral("lblLocationTotal"), QStringLiteral("Location total :"), 12, 0.5, 40, 5)
        .bold();
    // Placed at 52, the end of the label that starts at 12 and is 40 wide.
    loc.footer().count(QStringLiteral("fldLocationCount"), 52, 0.5, 20, 5).bold().align(Qt::AlignRight);
    loc.footer()
        .sum(QStringLiteral("fldLocationCost"), QStringLiteral("WOCost"), 242, 0.5, 24, 5)
        .format(QStringLiteral("0.00"))
        .bold()
        .align(Qt::AlignRight);
    // The grand totals repeat the footer's positions, at a different height.
    r->summary().label(QStringLiteral("lblGrandTotal"), QStringLiteral("Grand total :"), 12, 2, 40, 6).bold();
    r->summary().count(QStringLiteral("fldGrandCount"), 52, 2, 20, 6).bold().align(Qt::AlignRight);
    r->summary()
        .sum(QStringLiteral("fldGrandCost"), QStringLiteral("WOCost"), 242, 2, 24, 6)
        .format(QStringLiteral("0.00"))
        .bold()
        .align(Qt::AlignRight);
    return r;
}

} // namespace

void addReportOperations(QVector<Operation> &ops, BenchContext &ctx)
{
    // Work orders are numbered as they come in: the days of the orders 30,000 and 20,000 before the
    // newest frame about 10,000 of them.
    const qint64 newest = bareValue(ctx.db, SqlStatement("SELECT MAX(WorkorderNo) FROM base_workorders"))
                              .toString()
                              .toLongLong();
    // Turns a work-order number into its key, zero-padded to 10 digits and never below 1. 45000
    // becomes 0000045000. It then reads that order's received day.
    auto dayOf = [&](qint64 n) {
        const QString no = QStringLiteral("%1").arg(qMax<qint64>(1, n), 10, 10, QLatin1Char('0'));
        return DbTime::toDate(
            bareValue(ctx.db, SqlStatement("SELECT DateReceived FROM base_workorders WHERE WorkorderNo = :no")
                                  .bind(":no", no)));
    };
    // Numbers newest-30000 up to newest-20001 are 10,000 orders. Whole days are taken at both
    // ends, so the report may hold a few more.
    const QDate from = dayOf(newest - 30000);
    const QDate to = dayOf(newest - 20001);
    auto folder = std::make_shared<QTemporaryDir>();

    Operation op;
    op.name = QStringLiteral("10,000-row grouped report to PDF");
    op.targetMs = 5000;
    op.sameCount = false;
    op.note = QStringLiteral("program count: pages; bare: the report's rows read");
    // Captures the shared folder, so the temporary directory outlives the loop that built it for
    // as long as the operation exists.
    op.program = [from, to, folder] {
        const auto r = report(from, to);
        QString error;
        const int pages = renderReportToPdf(*r, folder->filePath(QStringLiteral("orders.pdf")), &error);
        if (pages < 0)
            throw std::runtime_error(error.toStdString());
        return qint64(pages);
    };
    // Reads the same statement the report runs, with the same days.
    op.bare = [db = ctx.db, from, to] { return bareRows(db, ordersByLocation(from, to)); };
    ops << op;
}
