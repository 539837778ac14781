/*
 * Builds the printed purchase order for one PO number. The order's header row is read once into a
 * hash keyed by lower-cased column names. Its values become fixed texts in the page and
 * report-title bands. The lines come from a query joining inventory lines and direct lines. The
 * totals combine PurchaseOrderRules::orderTotal with the delivery charges from the header.
 * Captions come from the form name the caller passes.
 */
#include "reports/PurchaseOrderReport.h"

#include "data/Company.h"
#include "data/DbTime.h"
#include "data/Money.h"
#include "data/SqlExec.h"
#include "purchasing/rules/PurchaseOrderRules.h"
#include "report/Report.h"
#include "report/ReportLayouts.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace PurchaseOrderReport
{

namespace
{

// The delivery and invoice contacts come from the same table twice, with their columns aliased
// Del* and Inv*. block() finds them by that prefix.
const char *const kHeader =
    "SELECT PODMain.PONo, PODMain.OrderStatus, PODMain.OrderDate, PODMain.ExpDate, PODMain.Date, "
    "PODMain.FirstName, PODMain.ReqByName, PODMain.CostCenter, PODMain.SupplierName, PODMain.ContactName, "
    "PODMain.PhoneNumber, PODMain.FaxNumber, PODMain.PaymentDescription, PODMain.DCharges, PODMain.Notes, "
    "employees.FirstName AS Authby, "
    "del.FirstName AS DelName, del.WorkPhone AS DelPhone, del.HandPhone AS DelHandPhone, del.Fax AS DelFax, "
    "del.Address AS DelAddress, "
    "inv.FirstName AS InvName, inv.WorkPhone AS InvPhone, inv.HandPhone AS InvHandPhone, inv.Fax AS InvFax, "
    "inv.Address AS InvAddress "
    "FROM PODMain "
    "LEFT JOIN dict_invdelmaster del ON PODMain.DelTo = del.EmpNO "
    "LEFT JOIN dict_invdelmaster inv ON PODMain.InvTo = inv.EmpNO "
    "LEFT JOIN base_employees employees ON PODMain.Authby = employees.EmployeeNO "
    "WHERE PODMain.PONo = :no";

// Returns an empty text when the stored value is not a valid date.
QString dayText(const QVariant &stored)
{
    const QDate d = DbTime::toDate(stored);
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace

std::unique_ptr<Report> build(QSqlDatabase db, const QString &poNo, const QString &formName,
                              const QDateTime &printTime)
{
    // The header is one row: read once, its values printed as fixed texts.
    QHash<QString, QVariant> h;
    {
        // Only the first row is read. When there is no such order the hash stays empty, and every
        // text prints empty.
        QSqlQuery q = execStatement(db, SqlStatement(kHeader).bind(QStringLiteral(":no"), poNo));
        if (q.next()) {
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                h.insert(r.fieldName(i).toLower(), q.value(i));
        }
    }
    // Lower-cases the asked name to match the keys. A column not found gives an empty string.
    auto text = [&h](const char *column) {
        return h.value(QString::fromLatin1(column).toLower()).toString();
    };
    // The line total comes from the purchase rules, not from adding up the printed rows.
    const Money lineTotal = PurchaseOrderRules::orderTotal(db, poNo);
    const Money charges = Money::fromVariant(h.value(QStringLiteral("dcharges")));

    auto report = std::make_unique<Report>(QStringLiteral("qrPurchaseOrder"));
    report->setTitle(QStringLiteral("Purchase Order"));
    if (printTime.isValid())
        report->setPrintTime(printTime);
    // Inventory lines carry Kind 0 and direct lines Kind 1. Ordering by column 9 (Kind) and then
    // 10 (POId) prints all inventory lines first. Direct lines have no part number. The same PO
    // number is bound under two names, once for each half of the union.
    report->setQuery(
        SqlStatement(
            "SELECT PONo, PartNo, PartDesc, Qty, UnitPrice, Disc, TotalPrice, tax, 0 AS Kind, POId "
            "FROM po_POInv WHERE PONo = :no "
            "UNION ALL SELECT POno, NULL, DirectDesc, Qty, UnitPrice, Disc, TotalPrice, tax, 1, POId "
            "FROM po_PODirect WHERE POno = :no2 ORDER BY 9, 10")
            .bind(QStringLiteral(":no"), poNo)
            .bind(QStringLiteral(":no2"), poNo),
        db);

    const double w = report->contentWidth();
    ReportBand &head = report->pageHeader();
    head.value(
            QStringLiteral("fldCompany"), [](const ReportContext &) { return CompanyInfo.CompName; }, 0, 0, w,
            7)
        .font(14, true)
        .align(Qt::AlignHCenter);
    // Parts with no non-space character are dropped before joining. An empty city leaves no
    // doubled ", ".
    const QString address =
        QStringList{CompanyInfo.CompAddr, CompanyInfo.CompCity, CompanyInfo.CompZip, CompanyInfo.CompCountry}
            .filter(QRegularExpression(QStringLiteral("\\S")))
            .join(QStringLiteral(", "));
    head.value(
            QStringLiteral("fldCompanyAddress"), [address](const ReportContext &) { return address; }, 0, 7,
            w, 5)
        .align(Qt::AlignHCenter);
    head.label(QStringLiteral("qlblTitle"), QStringLiteral("Purchase Order"), 0, 13, w, 7)
        .font(13, true)
        .align(Qt::AlignHCenter);
    head.line(0, 21, w, 21);
    head.setHeight(23);

    // The order's particulars in two columns of caption and value, then the two addresses.
    ReportBand &top = report->reportTitle();
    // Each half holds a 36-wide caption and a value that stops 3 short of the next half. With w of
    // 190, half is 95 and valueW is 56.
    const double rowH = 5.5, labelW = 36, half = w / 2, valueW = half - labelW - 3;
    struct Pair {
        const char *label, *caption;
        QString value;
    };
    const Pair left[] = {
        {"qlblPONo", "Purchase Order No :", text("PONo")},
        {"qlblOrderStatus", "Order Status", text("OrderStatus")},
        {"qlblOrderDate", "Date Ordered", dayText(h.value(QStringLiteral("orderdate")))},
        {"qlblExpDate", "Expected Delivery", dayText(h.value(QStringLiteral("expdate")))},
        {"qlblOrderBy", "Ordered By", text("FirstName")},
        {"qlblReqBy", "Request By", text("ReqByName")},
        {"qlblAuthby", "Authorised By", text("Authby")},
    };
    const Pair right[] = {
        {"qlblSupplier", "Supplier", text("SupplierName")},
        {"qlblContact", "Contact", text("ContactName")},
        {"qlblPhone", "Phone", text("PhoneNumber")},
        {"qlblFax", "Fax", text("FaxNumber")},
        {"qlblPayTerms", "Payment Terms", text("PaymentDescription")},
        {"qlblCostCenter", "Cost Code", text("CostCenter")},
        {"qlblAuthDate", "Authorised On", dayText(h.value(QStringLiteral("date")))},
    };
    double y = 0;
    // Seven rows, each pairing left[i] with right[i]; both arrays hold seven entries.
    for (int i = 0; i < 7; ++i, y += rowH) {
        for (const Pair *p : {&left[i], &right[i]}) {
            // The column is chosen by comparing addresses: the left entry goes at 0, the right at
            // half.
            const double x = p == &left[i] ? 0 : half;
            top.label(QLatin1String(p->label), QLatin1String(p->caption), x, y, labelW, 5).bold();
            const QString v = p->value;
            // Dropping the four-letter "qlbl" prefix names the value after its label: "qlblPONo"
            // gives "fldPONo".
            top.value(
                   QStringLiteral("fld") + QLatin1String(p->label).mid(4),
                   [v](const ReportContext &) { return v; }, x + labelW, y, valueW, 5)
                .frame(ReportElement::Bottom);
        }
    }
    // After the seven rows y is 7×5.5 = 38.5, so the addresses start at 40.5.
    y += 2;
    // The caption, name, contact line and address stack at y, y+5.5, y+10.5 and y+15.5. The
    // lower-cased prefix picks the header's del* or inv* columns.
    auto block = [&](const char *label, const char *caption, const char *prefix, double x) {
        top.label(QLatin1String(label), QLatin1String(caption), x, y, half - 3, 5).bold();
        const QString tag = QLatin1String(prefix);
        const QString p = tag.toLower(); // the header's columns, lower-cased
        const QString name = h.value(p + QStringLiteral("name")).toString();
        QStringList phones;
        // Empty phone numbers are skipped. Two numbers and a fax read "phone / handphone  Fax:
        // fax"; with no fax, the part after them is left off.
        for (const char *c : {"phone", "handphone"})
            if (!h.value(p + QLatin1String(c)).toString().isEmpty())
                phones << h.value(p + QLatin1String(c)).toString();
        const QString fax = h.value(p + QStringLiteral("fax")).toString();
        const QString contact = phones.join(QStringLiteral(" / ")) +
                                (fax.isEmpty() ? QString() : QStringLiteral("  Fax: ") + fax);
        const QString addressText = h.value(p + QStringLiteral("address")).toString();
        top.value(
               QStringLiteral("fld") + tag + QStringLiteral("Name"),
               [name](const ReportContext &) { return name; }, x, y + 5.5, half - 3, 5)
            .bold();
        top.value(
            QStringLiteral("fld") + tag + QStringLiteral("Contact"),
            [contact](const ReportContext &) { return contact; }, x, y + 10.5, half - 3, 5);
        top.value(
               QStringLiteral("fld") + tag + QStringLiteral("Address"),
               [addressText](const ReportContext &) { return addressText; }, x, y + 15.5, half - 3, 14)
            .wrapReportText(3)
            .align(Qt::AlignLeft | Qt::AlignTop);
    };
    block("qlblDelTo", "Deliver To", "Del", 0);
    block("qlblInvTo", "Invoice To", "Inv", half);
    // The address block ends at y+15.5+14 = y+29.5, and the band leaves a little room under it.
    top.setHeight(y + 32);

    const Qt::Alignment right_ = Qt::AlignRight;
    const QString money = QStringLiteral("0.00");
    addListColumns(report->main(),
                   {{QStringLiteral("PartNo"), QStringLiteral("Part No"), 30},
                    {QStringLiteral("PartDesc"), QStringLiteral("Description"), 64},
                    {QStringLiteral("Qty"), QStringLiteral("Qty"), 17, money, right_},
                    {QStringLiteral("UnitPrice"), QStringLiteral("Unit Price"), 22, money, right_},
                    {QStringLiteral("Disc"), QStringLiteral("%Disc"), 13, QStringLiteral("0"), right_},
                    {QStringLiteral("tax"), QStringLiteral("%Tax"), 13, QStringLiteral("0"), right_},
                    {QStringLiteral("TotalPrice"), QStringLiteral("Total Price"), 31, money, right_}});

    ReportBand &sum = report->summary();
    const QString notes = text("Notes");
    sum.label(QStringLiteral("qlblNotes"), QStringLiteral("Order Notes"), 0, 2, 100, 5).bold();
    sum.value(
           QStringLiteral("fldNotes"), [notes](const ReportContext &) { return notes; }, 0, 7, 110, 24)
        .wrapReportText(5)
        .align(Qt::AlignLeft | Qt::AlignTop);
    // The grand total is the line total plus the delivery charges, each printed as text.
    const QString totals[][3] = {
        {QStringLiteral("qlblLineTotal"), QStringLiteral("Line Total"), lineTotal.toString()},
        {QStringLiteral("qlblDCharges"), QStringLiteral("Delivery Charges"), charges.toString()},
        {QStringLiteral("qlblTotal"), QStringLiteral("Total"), (lineTotal + charges).toString()},
    };
    double ty = 2;
    for (const auto &t : totals) {
        // "qlblLineTotal" yields "fldLineTotal". The three totals stack 6 apart, from 2 down to
        // 14.
        sum.label(t[0], t[1], w - 80, ty, 45, 5).bold().align(Qt::AlignRight);
        const QString v = t[2];
        sum.value(
               QStringLiteral("fld") + t[0].mid(4), [v](const ReportContext &) { return v; }, w - 33, ty, 33,
               5)
            .align(Qt::AlignRight)
            .frame(ReportElement::Bottom);
        ty += 6;
    }
    // 33 fits the notes box, which spans 7 to 31.
    sum.setHeight(33);

    ReportBand &foot = report->pageFooter();
    foot.line(0, 0.5, w, 0.5);
    foot.label(QStringLiteral("lblReportDate"), QStringLiteral("Report Date: "), 0, 1.5, 30, 5);
    foot.value(
            QStringLiteral("fldReportDate"), [](const ReportContext &c) { return c.printTime(); }, 30, 1.5,
            50, 5)
        .format(QStringLiteral("yyyy-mm-dd hh:nn:ss"));
    foot.label(QStringLiteral("lblPage"), QStringLiteral("Page :"), w - 45, 1.5, 28, 5).align(Qt::AlignRight);
    foot.pageNumber(QStringLiteral("fldPage"), w - 15.5, 1.5, 15.5, 5);
    foot.setHeight(7);

    // The labels take their captions from the caller's form; the title set above stays as given.
    applyCaptions(*report, formName);
    return report;
}

} // namespace PurchaseOrderReport
