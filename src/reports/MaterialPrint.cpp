/*
 * Builds the inventory's printed reports in code: the purchase proposal of one priority, and a
 * part's history with four lists of its movements. Each report gets the same page header (company
 * name, title and a rule). Through finish, each also gets the same footer, captions from the
 * captionForm rows and a title taken from the title label. header must run before finish, because
 * finish looks the title label up by name.
 */
#include "reports/MaterialPrint.h"

#include "data/Company.h"
#include "report/Report.h"
#include "report/ReportLayouts.h"

namespace MaterialPrint
{

namespace
{
const char *kPrintTimeFormat = "yyyy-mm-dd hh:nn:ss";

// Puts the company name and the title, both bold and centred, above a rule at 15 mm. The band is
// 17 mm high, so there is room below the rule.
void header(Report &r, const QString &titleName, const QString &title)
{
    const double w = r.contentWidth();
    ReportBand &head = r.pageHeader();
    head.value(
            QStringLiteral("fldCompany"), [](const ReportContext &) { return CompanyInfo.CompName; }, 0, 0, w,
            7)
        .font(14, true)
        .align(Qt::AlignHCenter);
    head.label(titleName, title, 0, 8, w, 6).font(12, true).align(Qt::AlignHCenter);
    head.line(0, 15, w, 15);
    head.setHeight(17);
}

// Draws a rule, then the print time after its label, then the page number at the right. The page
// label ends at w − 17, leaving 1.5 mm before the 15.5 mm number.
void footer(Report &r)
{
    const double w = r.contentWidth();
    ReportBand &band = r.pageFooter();
    band.line(0, 0.5, w, 0.5);
    band.label(QStringLiteral("lblDateTime"), QStringLiteral("DateTime:"), 0, 1.5, 22, 5);
    band.value(
            QStringLiteral("fldDateTime"), [](const ReportContext &c) { return c.printTime(); }, 22, 1.5, 50,
            5)
        .format(QString::fromLatin1(kPrintTimeFormat));
    band.label(QStringLiteral("lblPage"), QStringLiteral("Page :"), w - 45, 1.5, 28, 5).align(Qt::AlignRight);
    band.pageNumber(QStringLiteral("fldPage"), w - 15.5, 1.5, 15.5, 5);
    band.setHeight(7);
}

// Captions are applied before the title is read, so the report's title is whatever text the
// captions leave on the title label. The element must exist, and header creates it under
// titleName.
void finish(Report &r, const QString &titleName)
{
    footer(r);
    applyCaptions(r, QString::fromLatin1(captionForm()));
    r.setTitle(r.element(titleName)->text());
}
} // namespace

std::unique_ptr<Report> proposalReport(StockCodeRules::Priority priority, const QDateTime &printTime)
{
    const bool high = priority == StockCodeRules::Priority::High;
    auto r = std::make_unique<Report>(QStringLiteral("qrPurchaseProposal"));
    r->setOrientation(QPageLayout::Landscape);
    r->setQuery(StockCodeRules::proposal(priority));
    // An invalid time leaves the report's own print time in place. A valid one fixes the time the
    // footer shows.
    if (printTime.isValid())
        r->setPrintTime(printTime);
    // Each priority has its own title label name, so the caption rows can give the two proposals
    // different titles.
    const QString titleName = high ? QStringLiteral("lblTitleHigh") : QStringLiteral("lblTitleNormal");
    header(*r, titleName,
           high ? QStringLiteral("Purchase Proposal Report (High Priority)")
                : QStringLiteral("Purchase Proposal Report (Normal Priority)"));
    const Qt::Alignment right = Qt::AlignRight;
    const QString money = QStringLiteral("0.00");
    // The fourth column depends on the priority: the high proposal shows MinLevel, and the normal
    // one shows Minimun under Reorder Level. Amounts use 0.00; PO Pending has no format and keeps
    // the default alignment.
    addListColumns(
        r->main(),
        {{QStringLiteral("StockNo"), QStringLiteral("Stock No"), 40},
         {QStringLiteral("StockDescription"),
          QStringLiteral("Stock Description"),
          90,
          {},
          Qt::AlignLeft,
          ReportWrap::ReportText,
          3},
         {QStringLiteral("Balance"), QStringLiteral("Balance"), 25, money, right},
         high ? ReportColumn(QStringLiteral("MinLevel"), QStringLiteral("Min Level"), 25, money, right)
              : ReportColumn(QStringLiteral("Minimun"), QStringLiteral("Reorder Level"), 25, money, right),
         {QStringLiteral("MaxLevel"), QStringLiteral("Max Level"), 25, money, right},
         {QStringLiteral("Reorder"), QStringLiteral("Advised Reorder Level"), 35, money, right},
         {QStringLiteral("PendingPo"), QStringLiteral("PO Pending"), 25}});
    finish(*r, titleName);
    return r;
}

std::unique_ptr<Report> partHistoryReport(const QString &stockNo, const QDateTime &printTime)
{
    using StockCodeRules::Movement;
    auto r = std::make_unique<Report>(QStringLiteral("qrPartHistory"));
    r->setOrientation(QPageLayout::Landscape);
    // The main query yields the stock code row of that number. The part details and the four lists
    // are built on its detail band.
    r->setQuery(SqlStatement("SELECT * FROM base_stockcode WHERE StockNo = :no")
                    .bind(QStringLiteral(":no"), stockNo));
    if (printTime.isValid())
        r->setPrintTime(printTime);
    const QString titleName = QStringLiteral("lblTitleHistory");
    header(*r, titleName, QStringLiteral("Part Transaction History"));
    const double w = r->contentWidth();

    // The part's details in two columns of label and value.
    ReportBand &detail = r->detail();
    const struct {
        const char *name, *text, *column, *format;
    } fields[] = {{"PartNo", "Part No", "StockNo", ""},
                  {"PartDescription", "Part Description ", "StockDescription", ""},
                  {"Location", "Location", "Location", ""},
                  {"Notes", "Notes", "Notes", ""},
                  {"Status", "Status of Part", "Status", ""},
                  {"UOM", "UOM", "UOM", ""},
                  {"AttrGroup", "Attributte Group", "AttrGroup", ""},
                  {"Minimun", "Reorder Level", "Minimun", "0.00"},
                  {"Price2", "Standard Price", "Price2", "0.00"},
                  {"AvgPrice", "Average Price", "AvgPrice", "0.00"}};
    const double half = w / 2;
    int i = 0;
    // Fields fill two columns, left then right: field i goes in column i % 2 and row i / 2, with
    // rows 12 mm apart. For example, Notes, the fourth field, lands at x = half and y = 12. Each
    // value is 11 mm high and ends 4 mm before its column's end.
    for (const auto &f : fields) {
        const double x = (i % 2) * half;
        const double y = (i / 2) * 12.0;
        detail.label(QStringLiteral("lblPart") + QLatin1String(f.name), QLatin1String(f.text), x, y, 38, 5)
            .bold();
        ReportElement &value = detail.field(QStringLiteral("fldPart") + QLatin1String(f.name),
                                            QLatin1String(f.column), x + 40, y, half - 44, 11);
        value.format(QLatin1String(f.format)).align(Qt::AlignLeft | Qt::AlignTop);
        // Only the description and the notes wrap, to two lines, which fits in the 11 mm value
        // height.
        if (QLatin1String(f.name) == QLatin1String("PartDescription") ||
            QLatin1String(f.name) == QLatin1String("Notes"))
            value.wrapReportText(2);
        ++i;
    }
    // Rounds up to whole rows: ten fields give (10 + 1) / 2 = 5 rows, which is 60 mm, plus 2 mm.
    detail.setHeight(((i + 1) / 2) * 12.0 + 2);

    const Qt::Alignment right = Qt::AlignRight;
    const QString money = QStringLiteral("0.00");
    const QString day = QStringLiteral("yyyy-mm-dd");
    // This shared first column names no data column; only its title, width and alignment are
    // given.
    const ReportColumn number(QString(), QStringLiteral("Item #"), 14, {}, right);
    // Each movement list has its own columns. The Return list narrows the department to 50 mm to
    // make room for Comment, giving 250 mm in all against 220 mm for receipts and issues.
    const struct List {
        const char *name, *title;
        Movement kind;
        QVector<ReportColumn> columns;
    } lists[] = {
        {"Receive",
         "Part Receive",
         Movement::Receive,
         {number,
          {QStringLiteral("Date"), QStringLiteral("Date"), 26, day},
          {QStringLiteral("PONo"), QStringLiteral("PO No"), 30},
          {QStringLiteral("VendorName"), QStringLiteral("Vendor"), 70},
          {QStringLiteral("QtyRec"), QStringLiteral("Quantity"), 25, money, right},
          {QStringLiteral("UnitPrice"), QStringLiteral("Unit Price"), 25, money, right},
          {QStringLiteral("TtlReceive"), QStringLiteral("Total"), 30, money, right}}},
        {"Issue",
         "Part Issue",
         Movement::Issue,
         {number,
          {QStringLiteral("DateIssue"), QStringLiteral("Date"), 26, day},
          {QStringLiteral("WONo"), QStringLiteral("WO No."), 30},
          {QStringLiteral("DeptName"), QStringLiteral("Department"), 70},
          {QStringLiteral("QtyIssue"), QStringLiteral("Quantity"), 25, money, right},
          {QStringLiteral("Price3"), QStringLiteral("Avg U Price"), 25, money, right},
          {QStringLiteral("TtlIssue"), QStringLiteral("Total"), 30, money, right}}},
        {"Return",
         "Part Return",
         Movement::Return,
         {number,
          {QStringLiteral("Date"), QStringLiteral("Date"), 26, day},
          {QStringLiteral("WONo"), QStringLiteral("WO No."), 30},
          {QStringLiteral("DepartmentDescription"), QStringLiteral("Department"), 50},
          {QStringLiteral("Qty"), QStringLiteral("Quantity"), 25, money, right},
          {QStringLiteral("Price"), QStringLiteral("Avg U Price"), 25, money, right},
          {QStringLiteral("TtlReturn"), QStringLiteral("Total"), 30, money, right},
          {QStringLiteral("Comment"), QStringLiteral("Comment"), 50}}},
        {"Adjustment",
         "Part Adjustment",
         Movement::Adjustment,
         {number,
          {QStringLiteral("Date"), QStringLiteral("Date"), 26, day},
          {QStringLiteral("Person"), QStringLiteral("Authorised person"), 50},
          {QStringLiteral("QtyAdj"), QStringLiteral("Quantity"), 25, money, right},
          {QStringLiteral("Price"), QStringLiteral("Avg U Price"), 25, money, right},
          {QStringLiteral("TtlPrice"), QStringLiteral("Total"), 30, money, right},
          {QStringLiteral("Comment"), QStringLiteral("Comment"), 70}}},
    };
    // Each list becomes a sub-report on the detail band. It has its own statement for its movement
    // kind and the stock number, a bold title in a 10 mm header, and its columns.
    for (const List &l : lists) {
        ReportSection &sub = detail.addSubReport(QStringLiteral("sub") + QLatin1String(l.name));
        sub.setQuery(StockCodeRules::movements(l.kind, stockNo));
        sub.header()
            .label(QStringLiteral("lblList") + QLatin1String(l.name), QLatin1String(l.title), 0, 3, w, 6)
            .font(11, true);
        sub.header().setHeight(10);
        addListColumns(sub, l.columns);
    }
    finish(*r, titleName);
    return r;
}

} // namespace MaterialPrint
