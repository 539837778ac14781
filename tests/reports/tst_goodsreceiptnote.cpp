/*
 * Builds a goods receipt note for one purchase order in each language on each engine, renders it
 * to PDF and compares every extracted text line with the whole expected page. The fixture creates
 * and authorises an order with a part line and a direct line, plus a second order for the same
 * part. It then writes receipt and cancellation rows into dict_trans using the other language's
 * status texts, and the delivery status too. The note must print its own language's texts, only
 * its own order's rows, sorted by date and time, with long descriptions and remarks wrapped and
 * cut to four lines.
 */
#include "data/Company.h"
#include "purchasing/PurchasingFixture.h"
#include "report/Report.h"
#include "report/ReportRenderer.h"
#include "reports/GoodsReceiptNote.h"
#include "support/PdfText.h"
#include "support/TestDb.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace PurchaseOrderRules;

namespace
{

// The lines of the PDF's text, each trimmed and with its runs of blanks made one space.
QStringList lines(const QString &text)
{
    QStringList out;
    for (QString l : text.split(QLatin1Char('\n'))) {
        // Blank and whitespace-only lines are dropped, so spacing between blocks in the PDF does
        // not affect the comparison.
        l = l.simplified();
        if (!l.isEmpty())
            out << l;
    }
    return out;
}

} // namespace

class TestGoodsReceiptNote : public QObject
{
    Q_OBJECT
private slots:
    void noteListsReceiptsAndCancellationsOfBothKinds_data();
    void noteListsReceiptsAndCancellationsOfBothKinds();

private:
    // Kept for the whole test object; each PDF name carries the engine and language, so the data
    // rows never overwrite one another.
    QTemporaryDir m_dir;
};

void TestGoodsReceiptNote::noteListsReceiptsAndCancellationsOfBothKinds_data()
{
    // Adds a language column and splits each engine row in two: 1 for Chinese and 2 for English.
    TestDb::engineData([] { QTest::addColumn<int>("language"); },
                       [](const TestDb::EngineRow &row) {
                           row("chinese") << 1;
                           row("english") << 2;
                       });
}

void TestGoodsReceiptNote::noteListsReceiptsAndCancellationsOfBothKinds()
{
    QFETCH(QString, engine);
    QFETCH(int, language);
    QSqlDatabase db = TestDb::create(engine);
    PurchasingFixture::fill(db);
    // Sets the company name printed as the note's first line.
    CompanyInfo.CompName = QStringLiteral("Ningbo Paper Mill");
    // Status texts in the note's own language; the expected lines are built from these.
    const StatusTexts t = StatusTexts::read(db, language);
    Line motor = PurchasingFixture::service(QStringLiteral("Rewind motor"), 2, 30);
    motor.workOrderNo = QStringLiteral("0000000001");
    Line seal = PurchasingFixture::part("SEAL-40", 10, 3);
    seal.description = QStringLiteral("Shaft seal 40 mm, double lip, nitrile rubber, for the pulper gearbox "
                                      "output shaft, as drawing 4471 sheet 2 revision C, packed by twos");
    // The seal line is a stock part and the motor line a service line tied to a work order; the
    // returned number identifies the order.
    const QString po = CreateOrder(db, PurchasingFixture::header(), {seal, motor}, t);
    Authorise(db, po, "BOSS", "pw", t);
    const QString other =
        CreateOrder(db, PurchasingFixture::header(), {PurchasingFixture::part("SEAL-40", 5, 3)}, t);
    // Part lines sit in po_POInv and direct lines in po_PODirect, so each line id is looked up in
    // its own table.
    const QVariant partLine = TestDb::scalar(db, "SELECT POId FROM po_POInv WHERE PONo = :no", {{":no", po}});
    const QVariant directLine =
        TestDb::scalar(db, "SELECT POId FROM po_PODirect WHERE POno = :no", {{":no", po}});
    const QVariant otherLine =
        TestDb::scalar(db, "SELECT POId FROM po_POInv WHERE PONo = :no", {{":no", other}});
    // The rows and the delivery status were written by a seat of the other language; the note prints
    // them in its own.
    const StatusTexts seat = StatusTexts::read(db, 3 - language);
    // scalar is used here only to run the update; it sets the receipt number and a delivery status
    // in the other language.
    TestDb::scalar(db, "UPDATE wo_PurchaseOrder SET GRNNo = '0000000007', DStatus = :s WHERE PONo = :no",
                   {{":s", seat.completed}, {":no", po}});

    // Writes one dict_trans row; DirectOrPart is -1 for a direct line and 0 for a part, and the
    // entries in more are inserted over the defaults.
    auto row = [&](const QString &poNo, const QVariant &line, int direct, const QString &status, double qty,
                   double price, const QDate &day, const char *time, const QVariantMap &more) {
        QVariantMap r{{"PONO", poNo},
                      {"POItemId", line},
                      {"DirectOrPart", direct},
                      {"Status", status},
                      {"Qty", qty},
                      {"UnitPrice", price},
                      {"RecDate", DbTime::value(day)},
                      {"RecTime", QLatin1String(time)},
                      {"PODR", 0}};
        r.insert(more);
        TestDb::insert(db, "dict_trans", r);
    };
    // Written out of order: the note lists them by date and time.
    row(po, directLine, -1, seat.received, 1, 30, QDate(2026, 3, 14), "09:00:00",
        {{"InvoiceNo", "INV-77"},
         {"DoNo", "DO-9"},
         {"InvoiceDate", DbTime::value(QDate(2026, 3, 15))},
         {"Remark", "Rewound"}});
    row(po, partLine, 0, seat.received, 4, 2.7, QDate(2026, 3, 12), "10:30:00",
        {{"InvoiceNo", "INV-71"},
         {"DoNo", "DO-4"},
         {"InvoiceDate", DbTime::value(QDate(2026, 3, 12))},
         {"Remark", "Boxes opened at the gate and counted twice by the store keeper, who found two seals "
                    "with torn lips and set them apart to go back to the supplier with the next delivery, "
                    "together with the packing note and the photographs taken at the gate"}});
    // A cancellation carries a negative quantity and a zero price, which the note prints as -6.00
    // and 0.00.
    row(po, partLine, 0, seat.cancelled, -6, 0, QDate(2026, 3, 13), "08:00:00", {{"Remark", "Not needed"}});
    row(po, directLine, -1, seat.cancelled, -1, 0, QDate(2026, 3, 16), "08:00:00",
        {{"Remark", "Second unit"}});
    // A receipt of the second order on the same day as one of this order's receipts; the note must
    // leave it out.
    row(other, otherLine, 0, seat.received, 5, 3, QDate(2026, 3, 12), "11:00:00",
        {{"InvoiceNo", "INV-OTHER"}});

    // A fixed print time makes the footer line exact.
    std::unique_ptr<Report> report =
        GoodsReceiptNote::build(db, po, language, QDateTime(QDate(2026, 3, 20), QTime(16, 45, 2)));
    const QString file = m_dir.filePath(QStringLiteral("grn-%1-%2.pdf").arg(engine).arg(language));
    // The returned page count must be 1, so the whole note fits on one page.
    QCOMPARE(renderReportToPdf(*report, file), 1);
    const QStringList text = lines(pdfText(file));
    const bool zh = language == 1;
    auto words = [zh](const char *chinese, const char *english) {
        return zh ? QString::fromUtf8(chinese) : QString::fromLatin1(english);
    };
    // A part line shows its stock number in both languages, while a direct line shows a translated
    // label.
    const QString part = words("SEAL-40", "SEAL-40"), direct = words("直接采购", "Direct Issue");
    // Status texts come from t, the note's language, not from seat, in which the rows were
    // written.
    const QString in = t.received, out = t.cancelled;
    // Every row of the order and nothing of the other order; rows by date; description and remark cut
    // to four lines.
    const QStringList expected = {
        QStringLiteral("Ningbo Paper Mill"),
        words("收货单", "Goods Receipt Note"),
        words("收货单号： 0000000007", "Good Receipt No : 0000000007"),
        words("交货状态： ", "Delivery Status : ") + t.completed,
        words("采购订单： ", "Purchase Order : ") + po,
        words("零件编号 库存描述 状态 数量 单价 收货日期 发票号 送货单号 发票日期 备注/取消原因",
              "Part No Stock Description Status Qty Unit Price Date Rec. Inv No DO No Inv. Date "
              "Remarks/Cancel Reason"),
        part + " Shaft seal 40 mm, double " + in +
            " 4.00 2.70 2026-03-12 INV-71 DO-4 2026-03-12 Boxes "
            "opened at the gate",
        QStringLiteral("lip, nitrile rubber, for and counted twice by the"),
        QStringLiteral("the pulper gearbox store keeper, who found"),
        QStringLiteral("output shaft, as drawing two seals with torn lips"),
        part + " Shaft seal 40 mm, double " + out + " -6.00 0.00 2026-03-13 Not needed",
        QStringLiteral("lip, nitrile rubber, for"),
        QStringLiteral("the pulper gearbox"),
        QStringLiteral("output shaft, as drawing"),
        direct + " Rewind motor " + in + " 1.00 30.00 2026-03-14 INV-77 DO-9 2026-03-15 Rewound",
        direct + " Rewind motor " + out + " -1.00 0.00 2026-03-16 Second unit",
        words("报表日期： 2026-03-20 16:45:02 页： 1", "Report Date: 2026-03-20 16:45:02 Page : 1"),
    };
    // Comparing the whole list checks content, order and the absence of extra lines at once.
    QCOMPARE(text, expected);
}

QTEST_MAIN(TestGoodsReceiptNote)
#include "tst_goodsreceiptnote.moc"
