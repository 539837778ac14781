// Renders label sheets to PDF and checks them by rasterising each page with pdftoppm and reading
// the QR codes back with ZXing. Records come from LabelSheet's reads of assets, parts and
// locations; LabelSheet::build lays them out with a LabelLayout, and slotOf gives each label's
// page and rectangle in millimetres for the read-back. Other tests cover layout choice from a
// settings file under KARV_HOME, and the admin tool writing the labels of a range, or refusing bad
// options, on demo databases per engine.
#define ZX_USE_UTF8 1

#include "data/LabelLayout.h"
#include "report/Report.h"
#include "report/ReportRenderer.h"
#include "reports/LabelSheet.h"
#include "support/DemoTargets.h"
#include "support/PdfText.h"
#include "support/TestDb.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <ZXing/ReadBarcode.h>

namespace
{

// Used both for pdftoppm and for the millimetre-to-pixel factor, so the two always agree.
constexpr int kDpi = 200;

// The pages of the PDF drawn at 200 dpi, in grey.
QVector<QImage> pagesOf(const QString &pdf, const QString &folder)
{
    QProcess p;
    // The prefix folder + "/page" makes pdftoppm write page-1.png, page-2.png and so on into the
    // folder.
    p.start(QStringLiteral("pdftoppm"), {"-r", QString::number(kDpi), "-png", pdf, folder + "/page"});
    // On timeout or failure an empty list is returned, which fails the caller's page-count
    // comparison.
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    // pdftoppm numbers the pages with as many digits as the last one needs, so name order is page order.
    QVector<QImage> pages;
    for (const QString &file : QDir(folder).entryList({"page-*.png"}, QDir::Files, QDir::Name))
        pages << QImage(folder + QLatin1Char('/') + file).convertToFormat(QImage::Format_Grayscale8);
    return pages;
}

struct Decoded {
    QString text;     // empty: no code found
    QPointF centreMm; // from the top left corner of the area read
};

// The one QR code inside an area of a page (millimetres from the page's top left corner).
Decoded decodeIn(const QImage &page, const QRectF &mm)
{
    // Pixels per millimetre: 200 / 25.4 is about 7.87, so a 70 mm wide label becomes about 551 px.
    const double px = kDpi / 25.4;
    const QImage area = page.copy(QRectF(mm.topLeft() * px, mm.size() * px).toRect());
    const ZXing::ImageView view(area.constBits(), area.width(), area.height(), ZXing::ImageFormat::Lum,
                                int(area.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    // No readable code gives an empty text, which is what an empty label must read as.
    if (!r.isValid())
        return {};
    const auto &q = r.position();
    // The centre is the mean of the four corners, in pixels of the cropped area; dividing by px
    // turns it into millimetres from the area's corner.
    const double x = (q.topLeft().x + q.topRight().x + q.bottomLeft().x + q.bottomRight().x) / 4.0;
    const double y = (q.topLeft().y + q.topRight().y + q.bottomLeft().y + q.bottomRight().y) / 4.0;
    return {QString::fromStdString(r.text()), QPointF(x, y) / px};
}

void location(QSqlDatabase db, const QString &no, const QString &description)
{
    TestDb::insert(db, "dict_location", {{"LocationNo", no}, {"LocationDescription", description}});
}

void asset(QSqlDatabase db, const QString &no, const QString &description, const QString &location)
{
    TestDb::insert(
        db, "base_assets",
        {{"AssetNumber", no}, {"AssetDescription", description}, {"LocationNo", location}, {"Status", 1}});
}

void part(QSqlDatabase db, const QString &no, const QString &description, const QString &bin)
{
    TestDb::insert(db, "base_stockcode",
                   {{"StockNo", no}, {"StockDescription", description}, {"Location", bin}});
}

} // namespace

class TestLabels : public QObject
{
    Q_OBJECT
private slots:
    void everyCodeReadsBackAsItsNumberInItsPlace_data();
    void everyCodeReadsBackAsItsNumberInItsPlace();
    void recordsAndTextsOfEachKind_data();
    void recordsAndTextsOfEachKind();
    void layoutsFromSettings();
    void adminWritesTheLabelsOfARange_data();
    void adminWritesTheLabelsOfARange();

private:
    DemoTargets m_demo{QStringLiteral("labels")};
};

void TestLabels::everyCodeReadsBackAsItsNumberInItsPlace_data()
{
    TestDb::engineData([] { QTest::addColumn<QString>("layout"); },
                       [](const TestDb::EngineRow &row) {
                           row("3x8") << "3x8";
                           row("2x7") << "2x7";
                           row("single") << "single";
                       });
}

// Each sheet layout carries its labels onto a second page; the codes must read back as their numbers
// inside their own labels, a long number (a larger code) included.
void TestLabels::everyCodeReadsBackAsItsNumberInItsPlace()
{
    QFETCH(QString, engine);
    QFETCH(QString, layout);
    QSqlDatabase db = TestDb::create(engine);
    location(db, "BH", QStringLiteral("锅炉房"));
    const LabelLayout sheet = LabelLayout::byName(layout);
    // For a sheet the count overflows one page by two, e.g. 3x8 gives 24 + 2 = 26 records; the
    // single layout gets 3.
    const int n = layout == QLatin1String("single") ? 3 : sheet.perPage() + 2;
    // Numbers run from 1 to n - 1, zero-padded to three digits; the long number added next makes
    // n.
    for (int i = 1; i < n; ++i)
        asset(db, QStringLiteral("P-%1").arg(i, 3, 10, QLatin1Char('0')),
              QStringLiteral("Feed pump %1").arg(i), "BH");
    asset(db, "PUMP-BOILER-FEED-WATER-STAGE-2-0001", QStringLiteral("给水泵"), "BH");

    // Empty bounds read every asset.
    const QVector<LabelSheet::Record> records = LabelSheet::readRange(db, LabelSheet::Kind::Assets, {}, {});
    QCOMPARE(records.size(), n);
    auto report = LabelSheet::build(records, sheet);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("labels.pdf");
    QString error;
    const int pages = renderReportToPdf(*report, pdf, &error);
    QVERIFY2(pages > 0, qPrintable(error));
    // Rounds up, e.g. 26 records at 24 per page give (26 + 23) / 24 = 2 pages.
    QCOMPARE(pages, (n + sheet.perPage() - 1) / sheet.perPage());

    const QVector<QImage> images = pagesOf(pdf, dir.path());
    QCOMPARE(images.size(), pages);
    // Every label of every page read on its own: a filled one holds its record's code at its left, an
    // empty one at the end of the last sheet holds none.
    for (int i = 0; i < pages * sheet.perPage(); ++i) {
        const LabelSheet::Slot slot = LabelSheet::slotOf(sheet, i);
        const QRectF label(slot.x, slot.y, slot.width, slot.height);
        const Decoded d = decodeIn(images.at(slot.page), label);
        const QString expected = i < records.size() ? records.at(i).number : QString();
        QCOMPARE(d.text, expected);
        if (!expected.isEmpty())
            QVERIFY2(d.centreMm.x() < slot.width / 2,
                     qPrintable(QStringLiteral("%1 at %2 mm").arg(d.text).arg(d.centreMm.x())));
    }
}

void TestLabels::recordsAndTextsOfEachKind_data()
{
    TestDb::engineData();
}

// The texts come from one read per kind: numbers in the order asked (case as the column compares,
// unknown ones left out), an asset's location, a part's bin; Chinese text extracts from the PDF.
void TestLabels::recordsAndTextsOfEachKind()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    location(db, "BH", QStringLiteral("锅炉房"));
    location(db, "WS", QStringLiteral("Workshop"));
    asset(db, "P-1", QStringLiteral("离心泵 feed pump"), "BH");
    asset(db, "P-2", QStringLiteral("Air compressor"), "WS");
    part(db, "SEAL-40", QStringLiteral("机械密封 40 mm"), "A-01-3");
    part(db, "BRG-6204", QStringLiteral("Bearing 6204"), QString());

    using LabelSheet::Kind;
    const QVector<LabelSheet::Record> assets =
        LabelSheet::readNumbers(db, Kind::Assets, {"p-2", " NOPE ", "P-1", "P-2"});
    QCOMPARE(assets.size(), 2);
    QCOMPARE(assets.at(0).number, QStringLiteral("P-2"));
    // An asset's place is its location number and the location description, joined by a space.
    QCOMPARE(assets.at(0).place, QStringLiteral("WS Workshop"));
    QCOMPARE(assets.at(1).number, QStringLiteral("P-1"));
    QCOMPARE(assets.at(1).place, QStringLiteral("BH 锅炉房"));

    // The range is taken on part numbers, so BRG-6204 and SEAL-40 both fall between A and SEAL-40.
    const QVector<LabelSheet::Record> parts = LabelSheet::readRange(db, Kind::Parts, "A", "SEAL-40");
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts.at(0).number, QStringLiteral("BRG-6204"));
    // A part's place is its bin text.
    QCOMPARE(parts.at(1).place, QStringLiteral("A-01-3"));
    QCOMPARE(LabelSheet::readRange(db, Kind::Parts, "C", "D").size(), 0);
    // An empty upper bound leaves the range open, so both BH and WS are read.
    const QVector<LabelSheet::Record> locations = LabelSheet::readRange(db, Kind::Locations, "BH", {});
    QCOMPARE(locations.size(), 2);
    QCOMPARE(locations.at(0).description, QStringLiteral("锅炉房"));

    QVector<LabelSheet::Record> all = assets;
    all += parts;
    auto report = LabelSheet::build(all, LabelLayout::byName("2x7"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath("labels.pdf");
    // Four records on a 2x7 sheet of 14 fit on one page.
    QCOMPARE(renderReportToPdf(*report, pdf), 1);
    const QString text = pdfText(pdf);
    for (const char *expected :
         {"离心泵 feed pump", "BH 锅炉房", "机械密封 40 mm", "A-01-3", "SEAL-40", "P-2"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

void TestLabels::layoutsFromSettings()
{
    QTemporaryDir home;
    // KARV_HOME moves the settings file into the temporary folder; with no file present the layout
    // is 3x8.
    qputenv("KARV_HOME", home.path().toUtf8());
    QCOMPARE(LabelLayout::fromSettings().name, QStringLiteral("3x8"));
    {
        QFile f(LabelLayout::settingsPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The closing brace closes the file, so the next read sees the written text.
        f.write("[labels]\nlayout=single\nsingleWidth=100\nsingleHeight=50\n");
    }
    LabelLayout l = LabelLayout::fromSettings();
    QCOMPARE(l.name, QStringLiteral("single"));
    QCOMPARE(l.paper, QSizeF(100, 50));
    // The name is matched regardless of case and stored for the next fromSettings; 2 × 7 gives the
    // 14 per page checked below.
    LabelLayout::remember("2X7");
    l = LabelLayout::fromSettings();
    QCOMPARE(l.name, QStringLiteral("2x7"));
    QCOMPARE(l.perPage(), 14);
    // A size too small for a code falls back to the usual label.
    QCOMPARE(LabelLayout::byName("single", QSizeF(5, 5)).paper, LabelLayout::defaultSingleLabel());
    bool ok = true;
    // An unknown name falls back to 3x8 and sets ok to false.
    QCOMPARE(LabelLayout::byName("4x10", {}, &ok).name, QStringLiteral("3x8"));
    QVERIFY(!ok);
    // Unset so that later tests read the normal settings location.
    qunsetenv("KARV_HOME");
}

void TestLabels::adminWritesTheLabelsOfARange_data()
{
    TestDb::engineData();
}

void TestLabels::adminWritesTheLabelsOfARange()
{
    QFETCH(QString, engine);
    DemoTarget &t = m_demo.target(engine);
    const QStringList numbers =
        TestDb::column(t.db, SqlStatement("SELECT AssetNumber FROM base_assets ORDER BY AssetNumber"));
    // At least six numbers are needed for the range from index 1 to 4 and for the swapped bounds
    // below.
    QVERIFY(numbers.size() >= 6);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("assets.pdf");
    auto labels = [&](const QStringList &options) {
        // Every run passes the kind, the target's connection arguments, then the options, with the
        // target's environment.
        return AdminTool::admin(QStringList{"labels", "assets"} + t.where + options, {}, t.env);
    };

    const AdminTool::Run run =
        labels({"--from", numbers.at(1), "--to", numbers.at(4), "--layout", "2x7", "--out", pdf});
    QVERIFY2(run.code == 0, run.err.constData());
    const QVector<QImage> images = pagesOf(pdf, dir.path());
    QCOMPARE(images.size(), 1);
    const LabelLayout sheet = LabelLayout::byName("2x7");
    // Slots 0 to 3 hold numbers 1 to 4 of the sorted list, and slot 4 must stay empty.
    for (int i = 0; i < 5; ++i) {
        const LabelSheet::Slot slot = LabelSheet::slotOf(sheet, i);
        QCOMPARE(decodeIn(images.first(), QRectF(slot.x, slot.y, slot.width, slot.height)).text,
                 i < 4 ? numbers.at(i + 1) : QString());
    }

    const struct {
        QStringList options;
        int code;
    } refused[] = {
        {{"--from", numbers.at(2), "--to", numbers.at(1), "--out", dir.filePath("none.pdf")}, 3},
        {{"--layout", "4x10", "--out", dir.filePath("none.pdf")}, 2},
        {{"--layout", "2x7", "--label-size", "50x30", "--out", dir.filePath("none.pdf")}, 2},
        {{"--from", numbers.at(1)}, 2},
    };
    for (const auto &r : refused)
        QCOMPARE(labels(r.options).code, r.code);
    // None of the refused runs may leave an output file behind.
    QVERIFY(!QFile::exists(dir.filePath("none.pdf")));
    // An unknown label kind is refused with code 2.
    QCOMPARE(AdminTool::admin({"labels", "gadgets", t.where.first(), "--out", pdf}, {}, t.env).code, 2);
}

QTEST_MAIN(TestLabels)
#include "tst_labels.moc"
