#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/Dialect.h"
#include "data/SqlExec.h"
#include "reports/Analyses.h"
#include "reports/ReportCentre.h"
#include "support/AdminTool.h"
#include "support/TestDb.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>
#include <sys/stat.h>

namespace
{

using W = ReportCentre::Written::Verdict;

// One part of a workbook, as the unzip tool gives it.
QByteArray part(const QString &file, const QString &name)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, name});
    unzip.waitForFinished(30000);
    return unzip.readAllStandardOutput();
}

// The cells of the workbook's first sheet by reference ("B6"), text resolved from the shared strings.
QMap<QString, QString> cells(const QString &file)
{
    QStringList shared;
    QXmlStreamReader s(part(file, QStringLiteral("xl/sharedStrings.xml")));
    while (!s.atEnd())
        if (s.readNext() == QXmlStreamReader::StartElement && s.name() == QLatin1String("t"))
            shared << s.readElementText();
    QMap<QString, QString> out;
    QXmlStreamReader x(part(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref, type;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == QLatin1String("c")) {
            ref = x.attributes().value(QLatin1String("r")).toString();
            type = x.attributes().value(QLatin1String("t")).toString();
        } else if (x.name() == QLatin1String("v")) {
            const QString v = x.readElementText();
            out[ref] = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
        }
    }
    return out;
}

// The row of the data sheet whose first cell is `label`; 0 when there is none.
int rowOf(const QMap<QString, QString> &c, const QString &label)
{
    for (auto it = c.constBegin(); it != c.constEnd(); ++it)
        if (it.key().startsWith(QLatin1Char('A')) && it.value() == label)
            return it.key().mid(1).toInt();
    return 0;
}

double number(const QMap<QString, QString> &c, const QString &column, int row)
{
    return c.value(column + QString::number(row)).toDouble();
}

QVariant at(const char *when)
{
    return DbTime::value(QDateTime::fromString(QLatin1String(when), QStringLiteral("yyyy-MM-dd HH:mm")));
}

void order(QSqlDatabase db, const char *no, const char *asset, const char *received, int type, int status,
           const char *start = nullptr, const char *end = nullptr, QVariantMap more = {})
{
    more.insert("WorkorderNo", no);
    more.insert("AssetNo", asset ? QVariant(asset) : QVariant());
    more.insert("DateReceived", at(received));
    more.insert("WorkType", type ? QVariant(type) : QVariant());
    more.insert("WorkStatus", status);
    more.insert("ActDateStart", start ? at(start) : QVariant());
    more.insert("ActDateEnd", end ? at(end) : QVariant());
    TestDb::insert(db, "base_workorders", more);
}

ReportParameters range(int reportNo, const QDate &from, const QDate &to)
{
    ReportParameters p;
    p.reportNo = reportNo;
    p.from = from;
    p.to = to;
    return p;
}

const QDate kFrom(2030, 1, 1), kTo(2030, 1, 10);

} // namespace

class TestAnalyses : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        ::umask(022);
    }
    void overlappingRepairsAndAnAssetWithoutFailuresGiveTheKnownMtbfAndMttr_data() { TestDb::engineData(); }
    void overlappingRepairsAndAnAssetWithoutFailuresGiveTheKnownMtbfAndMttr();
    void distributionComplianceAndCausesCountWhatTheOldSheetsLost_data() { TestDb::engineData(); }
    void distributionComplianceAndCausesCountWhatTheOldSheetsLost();
    void meterUsageCountsFromTheLastReadingBeforeTheStart_data() { TestDb::engineData(); }
    void meterUsageCountsFromTheLastReadingBeforeTheStart();
    void refusalsLeaveNoFile_data() { TestDb::engineData(); }
    void refusalsLeaveNoFile();
    void nightlyCommandWritesTheWorkbookAndRefusesAsTheCentreDoes();
    void downTimeIsCountedOnceAndOnlyWithinThePeriod();

private:
    QString write(QSqlDatabase db, const ReportParameters &p, const QString &name, W expected = W::Written);
    QTemporaryDir m_dir;
};

QString TestAnalyses::write(QSqlDatabase db, const ReportParameters &p, const QString &name, W expected)
{
    const QString path = m_dir.filePath(name);
    QFile::remove(path);
    ReportCentre::Written w;
    try {
        w = ReportCentre::writeWorkbook(db, p, path);
    } catch (const DbError &e) {
        qWarning("%s", qPrintable(e.text()));
    }
    if (int(w.verdict) != int(expected))
        qWarning("report %d: verdict %d (%s) %s", p.reportNo, int(w.verdict), qPrintable(w.messageKey),
                 qPrintable(w.error));
    // A workbook is the user's file like any other, not private to the owner as its temporary file was.
    if (w.verdict == W::Written &&
        QFileInfo(path).permissions() !=
            (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
             QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther))
        qWarning("report %d: permissions %x", p.reportNo, unsigned(QFileInfo(path).permissions()));
    else if (int(w.verdict) == int(expected))
        return path;
    return QString();
}

void TestAnalyses::overlappingRepairsAndAnAssetWithoutFailuresGiveTheKnownMtbfAndMttr()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    for (const auto &[no, acquired] :
         {std::pair{"A-OVL", "2020-01-01 00:00"}, std::pair{"B-NOFAIL", "2020-01-01 00:00"},
          std::pair{"C-NEW", "2030-01-06 09:00"}})
        TestDb::insert(db, "base_assets",
                       {{"AssetNumber", no},
                        {"AssetDescription", QStringLiteral("Asset %1").arg(no)},
                        {"DateAcquired", at(acquired)}});
    // A-OVL over the ten days: a repair from the day before the range (half a day inside it), two
    // repairs overlapping by half a day (a day and a half down in all), an open order and a closed one
    // without actual dates (failures without repair time), a cancelled one and one of a type not ticked.
    order(db, "W1", "A-OVL", "2030-01-02 08:00", 1, 2, "2030-01-02 08:00", "2030-01-03 08:00");
    order(db, "W2", "A-OVL", "2030-01-02 20:00", 1, 2, "2030-01-02 20:00", "2030-01-03 20:00");
    order(db, "W3", "A-OVL", "2029-12-31 10:00", 1, 2, "2029-12-31 12:00", "2030-01-01 12:00");
    order(db, "W4", "A-OVL", "2030-01-09 10:00", 1, 1);
    order(db, "W5", "A-OVL", "2030-01-10 10:00", 1, 3, "2030-01-10 10:00", "2030-01-10 20:00");
    order(db, "W6", "A-OVL", "2030-01-05 10:00", 1, 2);
    order(db, "W7", "A-OVL", "2030-01-06 10:00", 4, 2, "2030-01-06 10:00", "2030-01-08 10:00"); // not ticked
    // B-NOFAIL: work before the range only. C-NEW: acquired on the sixth, half a day down on the eighth.
    order(db, "W8", "B-NOFAIL", "2029-06-01 10:00", 1, 2, "2029-06-01 10:00", "2029-06-01 11:00");
    order(db, "W9", "C-NEW", "2030-01-08 00:00", 1, 2, "2030-01-08 00:00", "2030-01-08 12:00");
    order(db, "W10", "C-NEW", "2030-01-03 00:00", 1, 1); // before it was acquired: not its failure

    ReportParameters p = range(75, kFrom, kTo);
    p.workTypes = QStringList{"1", "3"};
    const QString mtbf = write(db, p, engine + "-75.xlsx");
    QVERIFY(!mtbf.isEmpty());
    QMap<QString, QString> c = cells(mtbf);
    // Worst first, the asset without failures last and empty: (10 - 2) / 4 and (5 - 0.5) / 1.
    const int first = rowOf(c, "A-OVL Asset A-OVL");
    QVERIFY(first > 0);
    QCOMPARE(rowOf(c, "C-NEW Asset C-NEW"), first + 1);
    QCOMPARE(rowOf(c, "B-NOFAIL Asset B-NOFAIL"), first + 2);
    QCOMPARE(number(c, "B", first), 2.0);
    QCOMPARE(number(c, "C", first), 4.0);
    QCOMPARE(number(c, "D", first), 10.0);
    QCOMPARE(number(c, "E", first), 2.0);
    QCOMPARE(number(c, "B", first + 1), 4.5);
    QCOMPARE(number(c, "D", first + 1), 5.0);
    QVERIFY(!c.contains(QStringLiteral("B%1").arg(first + 2)));
    QCOMPARE(number(c, "C", first + 2), 0.0);
    QVERIFY(c.value("A1").startsWith("Mean Time Between Failures"));
    QVERIFY(c.value("A2").contains("2030-01-01 ~ 2030-01-10"));
    // The failures are the orders of the ticked types received in the period, not cancelled.
    QCOMPARE(
        number(c, "C", first),
        double(TestDb::count(db,
                             "SELECT COUNT(*) FROM base_workorders WHERE AssetNo = 'A-OVL' AND WorkType IN "
                             "(1, 3) AND WorkStatus <> 3 AND DateReceived >= :a AND DateReceived < :b",
                             {{":a", DbTime::text(kFrom)}, {":b", DbTime::text(kTo.addDays(1))}})));
    // The chart: a bar chart of the two assets with an MTBF, over the data sheet's cells.
    const QByteArray chart = part(mtbf, "xl/charts/chart1.xml");
    QVERIFY(chart.contains("<c:barChart>"));
    QVERIFY2(chart.contains(QStringLiteral("$B$%1:$B$%2").arg(first).arg(first + 1).toUtf8()),
             chart.constData());
    QVERIFY(chart.contains("Mean Time Between Failures"));

    p.reportNo = 76;
    const QString mttr = write(db, p, engine + "-76.xlsx");
    QVERIFY(!mttr.isEmpty());
    c = cells(mttr);
    // Closed orders received in the range with both actual dates: W1 and W2 (24 h each), W9 (12 h); W6
    // has none and is counted in the header.
    const int a = rowOf(c, "A-OVL Asset A-OVL"), n = rowOf(c, "C-NEW Asset C-NEW");
    QVERIFY(a > 0 && n > 0);
    QCOMPARE(a, n - 1); // the longest repairs first
    QCOMPARE(number(c, "B", a), 24.0);
    QCOMPARE(number(c, "C", a), 2.0);
    QCOMPARE(number(c, "B", n), 12.0);
    QCOMPARE(rowOf(c, "B-NOFAIL Asset B-NOFAIL"), 0);
    QVERIFY(c.value("A1").contains("(Hours)"));
    bool leftOut = false;
    for (const QString &v : c)
        leftOut = leftOut || v.endsWith("left out for want of actual dates: 1");
    QVERIFY(leftOut);
}

void TestAnalyses::distributionComplianceAndCausesCountWhatTheOldSheetsLost()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    const auto dialect = Dialect::forDatabase(db);
    dialect->pinNow(db, QDateTime(QDate(2030, 1, 6), QTime(12, 0)));
    TestDb::insert(db, "base_employees", {{"EmployeeNO", "E1"}, {"FirstName", "Ann"}});
    TestDb::insert(db, "dict_failurecause",
                   {{"FailureCauseCode", "WEAR"}, {"FailureCauseDescription", "Wear"}});
    // Corrective orders by receipt, one without a type, one cancelled; preventive by target start, one
    // without a target start.
    order(db, "D1", nullptr, "2030-01-02 10:00", 3, 2, nullptr, nullptr,
          {{"FailureCauseCode", "WEAR"}, {"DownTime", 0.1}});
    order(db, "D2", nullptr, "2030-01-03 10:00", 3, 2, nullptr, nullptr,
          {{"FailureCauseCode", "WEAR"}, {"DownTime", 0.2}});
    order(db, "D3", nullptr, "2030-01-03 11:00", 0, 2, nullptr, nullptr, {{"DownTime", 1.5}});
    order(db, "D4", nullptr, "2030-01-04 10:00", 3, 3);
    order(db, "D5", nullptr, "2029-11-01 10:00", 2, 2, nullptr, "2030-01-02 10:00",
          {{"PMTarStartDate", at("2030-01-02 00:00")}, {"PMTarCompDate", at("2030-01-03 00:00")}});
    order(db, "D6", nullptr, "2030-01-05 10:00", 2, 1);
    order(db, "D7", nullptr, "2029-11-01 10:00", 2, 7, nullptr, nullptr,
          {{"PMTarStartDate", at("2030-01-04 00:00")}, {"PMTarCompDate", at("2030-01-05 00:00")}});
    order(db, "D8", nullptr, "2029-11-01 10:00", 2, 1, nullptr, nullptr,
          {{"PMTarStartDate", at("2030-01-08 00:00")}, {"PMTarCompDate", at("2030-01-09 00:00")}});
    order(db, "D9", nullptr, "2029-11-01 10:00", 2, 2, nullptr, "2030-01-06 10:00",
          {{"PMTarStartDate", at("2030-01-03 00:00")}, {"PMTarCompDate", at("2030-01-04 00:00")}});
    for (const auto &[no, hours] : {std::pair{"D1", 1.25}, std::pair{"D1", 0.1}, std::pair{"D5", 2.2}})
        TestDb::insert(db, "base_workorderlabor",
                       {{"WorkorderNo", no},
                        {"EmployeeNo", "E1"},
                        {"StartDate", at("2030-01-02 10:00")},
                        {"TotHour", hours}});

    // 81: two corrective, one without a type, three preventive by target start, one without one.
    QMap<QString, QString> c = cells(write(db, range(81, kFrom, kTo), engine + "-81.xlsx"));
    QCOMPARE(number(c, "B", rowOf(c, "Corrective")), 2.0);
    QCOMPARE(number(c, "B", rowOf(c, "Preventive")), 4.0);
    QCOMPARE(number(c, "B", rowOf(c, "No Work Type")), 1.0);
    QCOMPARE(number(c, "B", rowOf(c, "Preventive, No Target Start")), 1.0);
    QVERIFY(part(m_dir.filePath(engine + "-81.xlsx"), "xl/charts/chart1.xml").contains("<c:pieChart>"));

    // 84 and 85: hours in fixed point, 1.25 + 0.1 exactly.
    c = cells(write(db, range(84, kFrom, kTo), engine + "-84.xlsx"));
    QCOMPARE(c.value(QStringLiteral("B%1").arg(rowOf(c, "Corrective"))), QStringLiteral("1.35"));
    QCOMPARE(number(c, "B", rowOf(c, "Preventive")), 2.2);
    c = cells(write(db, range(85, kFrom, kTo), engine + "-85.xlsx"));
    const int ann = rowOf(c, "E1 Ann");
    QVERIFY(ann > 0);
    QCOMPARE(number(c, "B", ann), 2.2);
    QCOMPARE(c.value(QStringLiteral("C%1").arg(ann)), QStringLiteral("1.35"));
    QCOMPARE(number(c, "D", ann), 3.55);

    // 86: on time D5, late D9 (ended after its target), in progress D7, open not yet due D8 (its
    // target is after the pinned today).
    c = cells(write(db, range(86, kFrom, kTo), engine + "-86.xlsx"));
    QCOMPARE(number(c, "B", rowOf(c, "Completed on Time")), 1.0);
    QCOMPARE(number(c, "B", rowOf(c, "Completed Late")), 1.0);
    QCOMPARE(number(c, "B", rowOf(c, "In Progress")), 1.0);
    QCOMPARE(number(c, "B", rowOf(c, "Open, Not Yet Due")), 1.0);
    QCOMPARE(number(c, "B", rowOf(c, "Open, Overdue")), 0.0);
    QCOMPARE(number(c, "B", rowOf(c, "Scheduled (Not Cancelled)")), 4.0);
    QCOMPARE(number(c, "B", rowOf(c, "Compliance (%)")), 25.0);

    // 80: closed orders by cause, down time summed exactly, the orders without a cause as "Unknown".
    c = cells(write(db, range(80, kFrom, kTo), engine + "-80.xlsx"));
    QCOMPARE(c.value(QStringLiteral("B%1").arg(rowOf(c, "WEAR Wear"))), QStringLiteral("0.3"));
    QCOMPARE(number(c, "C", rowOf(c, "WEAR Wear")), 2.0);
    QCOMPARE(number(c, "C", rowOf(c, "Unknown")), 1.0);

    // 48: the count per status equals the orders of the view received in the range.
    c = cells(write(db, range(48, kFrom, kTo), engine + "-48.xlsx"));
    QSqlQuery q = execStatement(
        db, SqlStatement("SELECT WorkStatus, COUNT(*) FROM WorkOrderStatusChart WHERE DateReceived >= :a AND "
                         "DateReceived < :b GROUP BY WorkStatus")
                .bind(":a", DbTime::text(kFrom))
                .bind(":b", DbTime::text(kTo.addDays(1))));
    int statuses = 0;
    while (q.next()) {
        ++statuses;
        QCOMPARE(number(c, "B", rowOf(c, q.value(0).toString())), q.value(1).toDouble());
    }
    QCOMPARE(statuses, 2);
    dialect->pinNow(db, QDateTime());
}

void TestAnalyses::meterUsageCountsFromTheLastReadingBeforeTheStart()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    TestDb::insert(db, "pm_PMMeters", {{"MeterNo", "M1"}, {"MeterDescription", "Hours"}});
    // The meter was replaced in December: the last reading before the range (400) is the base, not the
    // highest one (500).
    for (const auto &[when, reading] :
         {std::pair{"2029-12-20 08:00", 500.0}, std::pair{"2029-12-25 08:00", 400.0},
          std::pair{"2030-01-02 08:00", 450.5}, std::pair{"2030-01-10 23:00", 480.0},
          std::pair{"2030-01-11 00:00", 490.0}})
        TestDb::insert(db, "pm_Readings", {{"MeterNo", "M1"}, {"Date", at(when)}, {"Reading", reading}});
    ReportParameters p = range(79, kFrom, kTo);
    p.meter = "M1";
    const QString file = write(db, p, engine + "-79.xlsx");
    QVERIFY(!file.isEmpty());
    const QMap<QString, QString> c = cells(file);
    const int heading = rowOf(c, "Date");
    QVERIFY(heading > 0);
    QCOMPARE(number(c, "B", heading + 1), 450.5);
    QCOMPARE(number(c, "C", heading + 1), 50.5);
    QCOMPARE(number(c, "C", heading + 2), 80.0);
    QVERIFY(!c.contains(QStringLiteral("B%1").arg(heading + 3)));
    // The date as a spreadsheet date (days since 1899-12-30).
    QCOMPARE(int(number(c, "A", heading + 1)), int(QDate(1899, 12, 30).daysTo(QDate(2030, 1, 2))));
    QVERIFY(part(file, "xl/charts/chart1.xml").contains("<c:lineChart>"));
}

void TestAnalyses::refusalsLeaveNoFile()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    TestDb::insert(db, "pm_PMMeters", {{"MeterNo", "M1"}, {"MeterDescription", "Hours"}});
    const struct {
        int report;
        QDate from, to;
        QStringList workTypes;
        QString meter;
        W verdict;
        const char *key;
    } cases[] = {
        {48, kTo, kFrom, {}, {}, W::BadParameters, "MESSAGE_BEGINDATEBIGGERNDDATE"},
        {75, kFrom, kTo, {}, {}, W::BadParameters, "MESSAGE_ANALYSIS_NOWORKTYPETICKED"},
        {76, kFrom, kTo, {"1"}, {}, W::NoData, "MESSAGE_THEREARENODATACANNOTPREVIEW"},
        {79, kFrom, kTo, {}, {}, W::NoData, "MESSAGE_THEREARENODATACANNOTPREVIEW"},
        {79, kFrom, kTo, {}, "M1", W::NoData, "MESSAGE_THEREARENODATACANNOTPREVIEW"},
        {81, kFrom, kTo, {}, {}, W::NoData, "MESSAGE_THEREARENODATACANNOTPREVIEW"},
        {86, kFrom, kTo, {}, {}, W::NoData, "MESSAGE_THEREARENODATACANNOTPREVIEW"},
    };
    for (const auto &k : cases) {
        ReportParameters p = range(k.report, k.from, k.to);
        p.workTypes = k.workTypes;
        p.meter = k.meter;
        const QString path = m_dir.filePath(engine + "-refused.xlsx");
        const ReportCentre::Written w = ReportCentre::writeWorkbook(db, p, path);
        QCOMPARE(int(w.verdict), int(k.verdict));
        QCOMPARE(w.messageKey, QLatin1String(k.key));
        QVERIFY(!QFile::exists(path));
    }
    QCOMPARE(QDir(m_dir.path()).entryList({".karv-analysis-*"}, QDir::Files | QDir::Hidden).size(), 0);
}

// The command's argument checks and exit statuses do not depend on the engine: SQLite only.
void TestAnalyses::nightlyCommandWritesTheWorkbookAndRefusesAsTheCentreDoes()
{
    QSqlDatabase db = TestDb::createShared(QStringLiteral("sqlite"));
    order(db, "N1", nullptr, "2030-01-02 10:00", 3, 2);
    const QString dbPath = db.databaseName();
    const QString out = m_dir.filePath("nightly.xlsx");
    const QStringList range{"--from", "2030-01-01", "--to", "2030-01-10"};
    AdminTool::Run r =
        AdminTool::admin(QStringList{"report", "48", dbPath} + range + QStringList{"--out", out});
    QVERIFY2(r.code == 0, r.err.constData());
    QCOMPARE(number(cells(out), "B", rowOf(cells(out), "Closed")), 1.0);

    const struct {
        QStringList args;
        int code;
        const char *says;
    } refusals[] = {
        {{"48", "--from", "2030-01-10", "--to", "2030-01-01"}, 2, "start date cannot be later"},
        {{"48", "--from", "2001-01-01", "--to", "2001-01-31"}, 3, "No data matches"},
        {QStringList{"75"} + range, 2, "needs --work-types"},
        {QStringList{"48"} + range + QStringList{"--meter", "M1"}, 2, "takes no --meter"},
    };
    const QString refused = m_dir.filePath("refused.xlsx");
    for (const auto &k : refusals) {
        QStringList args = k.args;
        r = AdminTool::admin(QStringList{"report", args.takeFirst(), dbPath} + args +
                             QStringList{"--out", refused});
        QCOMPARE(r.code, k.code);
        QVERIFY2(r.err.contains(k.says), r.err.constData());
        QVERIFY(!QFile::exists(refused));
    }
    r = AdminTool::admin(QStringList{"report", "48", dbPath} + range +
                         QStringList{"--out", m_dir.filePath("x.pdf")});
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains(".xlsx"));
}

// Pure: no database.
void TestAnalyses::downTimeIsCountedOnceAndOnlyWithinThePeriod()
{
    using Analyses::downSeconds;
    // Nested, overlapping, touching and outside repairs, unsorted; the period is [100, 1000).
    QCOMPARE(downSeconds({{500, 600}, {50, 150}, {520, 550}, {580, 700}, {700, 710}, {990, 2000}, {10, 90}},
                         100, 1000),
             qint64(50 + 210 + 10));
    QCOMPARE(downSeconds({}, 0, 10), qint64(0));
    QVERIFY(!Analyses::meanTimeBetweenFailures(10, 0, 0));
    QCOMPARE(*Analyses::meanTimeBetweenFailures(10, 2, 3), 8.0 / 3.0);
    // Down the whole period: no time between failures, never less.
    QCOMPARE(*Analyses::meanTimeBetweenFailures(10, 10, 2), 0.0);
}

QTEST_MAIN(TestAnalyses)
#include "tst_analyses.moc"
