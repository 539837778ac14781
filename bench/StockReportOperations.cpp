// The report centre's stock, purchasing and cost reports written to PDF as "Preview" and karv-admin
// report write them: the storekeeper's month of issues and stock-take list of one bin, the buyer's
// orders by delivery status, a year of turnover and of costs per trade.
#include "Bench.h"

#include "data/DbTime.h"
#include "reports/ReportCentre.h"

#include <QTemporaryDir>
#include <memory>

namespace
{

struct Case {
    int reportNo;
    const char *what;
    int months; // 0: no range
    double targetMs;
};

const Case kCases[] = {
    {52, "part issues", 1, 15000},
    {78, "part receipts by order", 1, 15000},
    {61, "stock-take list of one bin", 0, 15000},
    {59, "stock balance of one attribute group", 0, 15000},
    {69, "purchase proposal", 0, 15000},
    {88, "parts turnover", 12, 15000},
    {87, "work-order cost by trade", 12, 15000},
    {90, "orders by delivery status", 12, 15000},
    {92, "items received", 1, 15000},
};

} // namespace

void addStockReportOperations(QVector<Operation> &ops, BenchContext &ctx)
{
    const QDate newest =
        DbTime::toDate(bareValue(ctx.db, SqlStatement("SELECT MAX(DateIssue) FROM wo_issue")));
    const QDate last = newest.isValid() ? newest : QDate::currentDate();
    // The fullest bin and attribute group, and the delivery status of most open orders.
    const QString bin =
        bareValue(ctx.db, SqlStatement("SELECT Location FROM base_stockcode WHERE Location IS NOT "
                                       "NULL GROUP BY Location ORDER BY COUNT(*) DESC LIMIT 1"))
            .toString();
    const QString group =
        bareValue(ctx.db, SqlStatement("SELECT AttrGroup FROM base_stockcode WHERE AttrGroup IS NOT NULL "
                                       "GROUP BY AttrGroup ORDER BY COUNT(*) DESC LIMIT 1"))
            .toString();
    auto folder = std::make_shared<QTemporaryDir>();
    for (const Case &c : kCases) {
        ReportParameters p;
        p.reportNo = c.reportNo;
        p.language = 2;
        if (c.months > 0) {
            p.to = last;
            p.from = last.addMonths(-c.months).addDays(1);
        }
        p.partLocation = bin;
        p.attrGroup = group;
        p.status = QStringLiteral("Partial Delivery");
        Operation op;
        op.name = QStringLiteral("report %1 %2%3, to PDF")
                      .arg(c.reportNo)
                      .arg(QLatin1String(c.what), c.months == 0   ? QString()
                                                  : c.months == 1 ? QStringLiteral(", one month")
                                                                  : QStringLiteral(", one year"));
        op.targetMs = c.targetMs;
        op.sameCount = false;
        op.runs = 1;
        setReportCentreRun(op, ctx.db, p, folder->filePath(QStringLiteral("stock.pdf")));
        ops << op;
    }
}
