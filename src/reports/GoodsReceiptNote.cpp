/*
 * Builds the goods receipt note of one purchase order as a landscape Report. build first reads the
 * order's GRN number and delivery status and translates the status through statusWords. It then
 * binds the row statement and lays out a page header, a title block of three label and value
 * pairs, a ruled list of the rows and a page footer. caption then relabels each captioned element
 * from the form's caption rows; it runs last, once every label exists. The word map is also
 * captured by value in the Status cell, so each row's stored word prints in the note's language.
 */
#include "reports/GoodsReceiptNote.h"

#include "data/Company.h"
#include "data/SqlExec.h"
#include "purchasing/rules/PurchaseOrderRules.h"
#include "report/Report.h"
#include "report/ReportLayouts.h"
#include "reports/ReportCentre.h"

#include <QSqlQuery>

namespace GoodsReceiptNote
{

namespace
{

// The form name under which sys_NormalControlLanguage keeps this note's captions.
const char *const kFormName = "FrmGoodsReceiptNote";

// The order's rows, in the order they were written, each with its line: the order's own lines or,
// for an order made from a purchase request, the request's (PODR).
const char *const kRows =
    "SELECT t.PONO, CASE WHEN t.DirectOrPart = -1 THEN :direct ELSE u.PartNo END AS PartNo, "
    "u.Descr, t.Status, t.Qty, t.UnitPrice, t.RecDate, t.InvoiceNo, t.DoNo, t.InvoiceDate, t.Remark "
    "FROM dict_trans t "
    "INNER JOIN GRNUnion u ON u.POId = t.POItemId AND u.POType = t.DirectOrPart AND u.PONo = t.PONO "
    "AND u.PODR = COALESCE(t.PODR, 0) "
    "INNER JOIN wo_PurchaseOrder o ON o.PONo = t.PONO "
    "WHERE t.PONO = :no "
    "ORDER BY t.RecDate, t.RecTime, t.DirectOrPart DESC, t.POItemId";

// Captions the labels from the caption rows of the form in the language asked for, whatever language
// the program runs in.
void caption(QSqlDatabase db, Report &report, int language)
{
    // Keyed by the upper-cased control name, so a caption row matches its element whatever the
    // case of either name.
    QHash<QString, QString> rows;
    // Language 1 reads CN_Caption and any other value reads EN_Caption. "index" is quoted because
    // INDEX is an SQL keyword.
    QSqlQuery q = execStatement(
        db,
        SqlStatement(QStringLiteral("SELECT ControlName, %1 FROM sys_NormalControlLanguage "
                                    "WHERE FromName = :form AND \"index\" = 0")
                         .arg(language == 1 ? QStringLiteral("CN_Caption") : QStringLiteral("EN_Caption")))
            .bind(QStringLiteral(":form"), QLatin1String(kFormName)));
    while (q.next())
        rows.insert(q.value(0).toString().toUpper(), q.value(1).toString());
    for (const QString &key : report.captionKeys()) {
        const auto row = rows.constFind(key.toUpper());
        // A missing or empty caption leaves the element's built-in English text.
        if (row != rows.constEnd() && !row->isEmpty())
            report.setCaptionFor(key, *row);
    }
}

// Status words are stored in the language of the seat that wrote them: each is printed in the note's.
QHash<QString, QString> statusWords(QSqlDatabase db, int language)
{
    using PurchaseOrderRules::StatusTexts;
    // Example: language 1 stores W1 for completed, language 2 stores W2, and language 2 is asked
    // for. Then both W1 and W2 map to W2, so a row written by either seat prints W2.
    const StatusTexts to = StatusTexts::read(db, language);
    QHash<QString, QString> words;
    for (int from : {1, 2}) {
        const StatusTexts t = StatusTexts::read(db, from);
        // A source text that is empty is skipped, so an empty stored status is never mapped. If
        // one word stands for different statuses in the two languages, language 2's pass wins
        // because it inserts last.
        for (const auto &[source, target] : {std::pair{t.noDelivery, to.noDelivery},
                                             {t.partialDelivery, to.partialDelivery},
                                             {t.completed, to.completed},
                                             {t.cancelled, to.cancelled},
                                             {t.received, to.received}})
            if (!source.isEmpty())
                words.insert(source, target);
    }
    return words;
}

} // namespace

std::unique_ptr<Report> build(QSqlDatabase db, const QString &poNo, int language, const QDateTime &printTime)
{
    QString grnNo, deliveryStatus;
    {
        // An unknown order leaves both values empty. The note still prints its header, with those
        // fields blank.
        QSqlQuery q =
            execStatement(db, SqlStatement("SELECT GRNNo, DStatus FROM wo_PurchaseOrder WHERE PONo = :no")
                                  .bind(QStringLiteral(":no"), poNo));
        if (q.next()) {
            grnNo = q.value(0).toString();
            deliveryStatus = q.value(1).toString();
        }
    }
    // This text is bound to :direct, so the CASE in kRows shows it as the part number of every
    // direct line (DirectOrPart = -1).
    const QString directKind =
        ReportCentre::message(db, QStringLiteral("MESSAGE_MATERIALDIRECTISSUE"), language);
    const QHash<QString, QString> words = statusWords(db, language);
    // A word missing from the map prints as stored.
    deliveryStatus = words.value(deliveryStatus, deliveryStatus);

    auto report = std::make_unique<Report>(QStringLiteral("qrGoodsReceiptNote"));
    report->setTitle(QStringLiteral("Goods Receipt Note"));
    report->setOrientation(QPageLayout::Landscape);
    if (printTime.isValid())
        report->setPrintTime(printTime);
    report->setQuery(
        SqlStatement(kRows).bind(QStringLiteral(":direct"), directKind).bind(QStringLiteral(":no"), poNo),
        db);

    // The page header, title block and footer all span the full content width.
    const double w = report->contentWidth();
    ReportBand &head = report->pageHeader();
    head.value(
            QStringLiteral("fldCompany"), [](const ReportContext &) { return CompanyInfo.CompName; }, 0, 0, w,
            7)
        .font(14, true)
        .align(Qt::AlignHCenter);
    head.label(QStringLiteral("qlblTitle"), QStringLiteral("Goods Receipt Note"), 0, 8, w, 7)
        .font(13, true)
        .align(Qt::AlignHCenter);
    head.line(0, 16, w, 16);
    head.setHeight(18);

    ReportBand &top = report->reportTitle();
    // Each pair is 5 high on a 5.5 pitch. Three pairs end at y 16.5, and the band is 19.5 high,
    // leaving 3 below the last pair.
    const double labelW = 38, valueW = 60, rowH = 5.5;
    const struct {
        const char *label, *caption, *field;
        QString value;
    } header[] = {
        {"qlblGRNNo", "Good Receipt No :", "fldGRNNo", grnNo},
        {"qlblDStatus", "Delivery Status :", "fldDStatus", deliveryStatus},
        {"qlblPONo", "Purchase Order :", "fldPONo", poNo},
    };
    double y = 0;
    for (const auto &h : header) {
        top.label(QLatin1String(h.label), QLatin1String(h.caption), 0, y, labelW, 5).bold();
        const QString v = h.value;
        // The value is copied into the lambda because the lambda is called at print time, long
        // after this loop has ended.
        top.value(
               QLatin1String(h.field), [v](const ReportContext &) { return v; }, labelW, y, valueW, 5)
            .frame(ReportElement::Bottom);
        y += rowH;
    }
    top.setHeight(y + 3);

    // Cells align at the top: a row grows with its wrapped description or remark.
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignTop, right = Qt::AlignRight | Qt::AlignTop;
    const QString money = QStringLiteral("0.00"), day = QStringLiteral("yyyy-mm-dd"), none;
    const ReportWrap cut = ReportWrap::ReportText;
    // The fixed widths add up to 225, so Remark takes whatever is left of the content width. Descr
    // and Remark wrap to at most 4 lines.
    const QVector<ReportColumn> columns = {
        {QStringLiteral("PartNo"), QStringLiteral("Part No"), 27, none, left},
        {QStringLiteral("Descr"), QStringLiteral("Stock Description"), 52, none, left, cut, 4},
        {QStringLiteral("Status"), QStringLiteral("Status"), 20, none, left},
        {QStringLiteral("Qty"), QStringLiteral("Qty"), 16, money, right},
        {QStringLiteral("UnitPrice"), QStringLiteral("Unit Price"), 20, money, right},
        {QStringLiteral("RecDate"), QStringLiteral("Date Rec."), 21, day, left},
        {QStringLiteral("InvoiceNo"), QStringLiteral("Inv No"), 24, none, left},
        {QStringLiteral("DoNo"), QStringLiteral("DO No"), 24, none, left},
        {QStringLiteral("InvoiceDate"), QStringLiteral("Inv. Date"), 21, day, left},
        {QStringLiteral("Remark"), QStringLiteral("Remarks/Cancel Reason"), w - 225, none, left, cut, 4}};
    // The list names each detail cell "fld" + column, which both the alignment loop and the Status
    // override below rely on.
    addListColumns(report->main(), columns);
    // The list centres its cells; these keep to the top.
    for (const ReportColumn &c : columns)
        report->detail().element(QStringLiteral("fld") + c.column)->align(c.align);
    // Status prints through the same word map as the header, so a row written by a seat in the
    // other language shows in the note's.
    report->detail().element(QStringLiteral("fldStatus"))->setValue([words](const ReportContext &c) {
        const QString stored = c.value(QStringLiteral("Status")).toString();
        return QVariant(words.value(stored, stored));
    });

    ReportBand &foot = report->pageFooter();
    foot.line(0, 0.5, w, 0.5);
    foot.label(QStringLiteral("lblReportDate"), QStringLiteral("Report Date: "), 0, 1.5, 30, 5);
    foot.value(
            QStringLiteral("fldReportDate"), [](const ReportContext &c) { return c.printTime(); }, 30, 1.5,
            50, 5)
        .format(QStringLiteral("yyyy-mm-dd hh:nn:ss"));
    foot.label(QStringLiteral("lblPage"), QStringLiteral("Page :"), w - 45, 1.5, 28, 5).align(Qt::AlignRight);
    // The page number ends flush with the right edge, at w, with its "Page :" label just before
    // it.
    foot.pageNumber(QStringLiteral("fldPage"), w - 15.5, 1.5, 15.5, 5);
    foot.setHeight(7);

    // This must come after every label is placed, since captionKeys can only list elements that
    // already exist.
    caption(db, *report, language);
    return report;
}

} // namespace GoodsReceiptNote
