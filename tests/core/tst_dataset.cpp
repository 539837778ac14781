/*
 * Tests Dataset, the row buffer over one table, on each engine: reading a select that may join
 * other tables, appending and editing between the Browse and Insert states, writing only the own
 * table's columns by the stored key, reading back autonumbers, storing values by column kind
 * through DbTime, rounding money to four decimals, cancelling, refusing bad text, stopping a post
 * from a hook, and master/detail rows held as cached updates until the parent posts. A dataset
 * given no connection uses the one set by setSharedConnection, which cleanup clears after each
 * test.
 */
#include "data/Dataset.h"
#include "data/DbTime.h"
#include "data/SharedConnection.h"
#include "data/TransactionGuard.h"
#include "support/TestDb.h"

#include <QSignalSpy>
#include <QtTest>

// The row buffer and its writer, without a window: they link the data library alone.
class TestDataset : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { setSharedConnection(QSqlDatabase()); }

    void postWritesOwnColumnsAndReadsBackAutonumber_data() { TestDb::engineData(); }
    void postWritesOwnColumnsAndReadsBackAutonumber();
    void updateWritesChangedColumnsByTheStoredKey_data() { TestDb::engineData(); }
    void updateWritesChangedColumnsByTheStoredKey();
    void valuesAreStoredByKind_data() { TestDb::engineData(); }
    void valuesAreStoredByKind();
    void moneyAndQuantitiesKeepFourDecimals_data();
    void moneyAndQuantitiesKeepFourDecimals();
    void cancelRestoresEditAndDropsNewRecord_data() { TestDb::engineData(); }
    void cancelRestoresEditAndDropsNewRecord();
    void textThatIsNotAValueIsRefused_data() { TestDb::engineData(); }
    void textThatIsNotAValueIsRefused();
    void beforePostCanStopNamingAField_data() { TestDb::engineData(); }
    void beforePostCanStopNamingAField();
    void pendingChildRowsAreWrittenWithTheParent_data() { TestDb::engineData(); }
    void pendingChildRowsAreWrittenWithTheParent();
    void failedParentWritesNoChildAndKeepsThemPending_data() { TestDb::engineData(); }
    void failedParentWritesNoChildAndKeepsThemPending();
    void postInsideATransactionSurvivesAFailedReRead_data() { TestDb::engineData(); }
    void postInsideATransactionSurvivesAFailedReRead();

private:
    // Runs a scalar query and returns it as an int; used to count stored rows.
    static int count(QSqlDatabase db, const QString &sql, const QVariantMap &b = {})
    {
        return TestDb::scalar(db, sql, b).toInt();
    }
};

void TestDataset::postWritesOwnColumnsAndReadsBackAutonumber()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    // Joined column of another table: shown, never written.
    Dataset ds(QStringLiteral("adoEmployees"), db);
    // setTable names the table that is written; the select may also show columns from other
    // tables.
    ds.setTable(QStringLiteral("base_employees"));
    ds.setSelect(
        SqlStatement("SELECT e.EmployeeNO, e.FirstName, e.DepartmentNo, e.POAuth, d.DepartmentDescription "
                     "FROM base_employees e LEFT JOIN dict_department d ON e.DepartmentNo = d.DepartmentNo "
                     "ORDER BY e.EmployeeNO"));
    TestDb::insert(db, QStringLiteral("dict_department"),
                   {{"DepartmentNo", "D1"}, {"DepartmentDescription", "Mech"}});
    ds.open();
    // EmployeeNO is found as the only key.
    QCOMPARE(ds.keyFields(), QStringList{QStringLiteral("EmployeeNO")});
    QVERIFY(ds.field(QStringLiteral("EmployeeNO"))->isWritable());
    QVERIFY(!ds.field(QStringLiteral("DepartmentDescription"))->isWritable());

    ds.append();
    QCOMPARE(ds.state(), Dataset::Insert);
    ds.setValue(QStringLiteral("EmployeeNO"), QStringLiteral("E7"));
    ds.setValue(QStringLiteral("DepartmentNo"), QStringLiteral("D1"));
    ds.setValue(QStringLiteral("POAuth"), true);
    QVERIFY(ds.post());
    QCOMPARE(ds.state(), Dataset::Browse);
    // FirstName was never set, so it is written as NULL; true is stored as -1.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_employees WHERE EmployeeNO = 'E7' AND FirstName IS NULL "
                       "AND DepartmentNo = 'D1' AND POAuth = -1"),
             1);
    // The joined description is read back after the post.
    QCOMPARE(ds.asString(QStringLiteral("DepartmentDescription")), QStringLiteral("Mech"));

    // WorkPriorityID is an autonumber, filled into the buffer after post.
    Dataset pri(QStringLiteral("adoPriority"), db);
    pri.setTable(QStringLiteral("dict_workpriority"));
    pri.open();
    const int before = pri.recordCount();
    pri.append();
    pri.setValue(QStringLiteral("WorkPriority"), QStringLiteral("Urgent"));
    QVERIFY(pri.post());
    const qlonglong id = pri.field(QStringLiteral("WorkPriorityID"))->asInteger();
    QVERIFY(id > 0);
    QCOMPARE(pri.recordCount(), before + 1);
    QCOMPARE(TestDb::scalar(db, "SELECT WorkPriority FROM dict_workpriority WHERE WorkPriorityID = :i",
                            {{":i", id}})
                 .toString(),
             QStringLiteral("Urgent"));
}

void TestDataset::updateWritesChangedColumnsByTheStoredKey()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    TestDb::insert(db, QStringLiteral("dict_department"),
                   {{"DepartmentNo", "D1"}, {"DepartmentDescription", "Mech"}});
    TestDb::insert(db, QStringLiteral("dict_department"),
                   {{"DepartmentNo", "D2"}, {"DepartmentDescription", "Elec"}});
    Dataset ds(QStringLiteral("adoDepartments"), db);
    ds.setTable(QStringLiteral("dict_department"));
    ds.setSelect(SqlStatement("SELECT * FROM dict_department ORDER BY DepartmentNo"));
    ds.open();
    QVERIFY(ds.locate(QStringLiteral("DepartmentNo"), QStringLiteral("d2"))); // without regard to case
    ds.edit();
    // Changing the key writes an update found by the stored key D2, so D2 is renamed to D9 rather
    // than a new row added; the empty QString is written as NULL.
    ds.setValue(QStringLiteral("DepartmentNo"), QStringLiteral("D9"));
    ds.setValue(QStringLiteral("DepartmentDescription"), QString());
    QVERIFY(ds.post());
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_department WHERE DepartmentNo = 'D2'"), 0);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_department WHERE DepartmentNo = 'D9' AND "
                       "DepartmentDescription IS NULL"),
             1);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_department WHERE DepartmentNo = 'D1' AND "
                       "DepartmentDescription = 'Mech'"),
             1);

    // Delete by the stored key; refresh keeps the position by key.
    ds.refresh();
    QVERIFY(ds.locate(QStringLiteral("DepartmentNo"), QStringLiteral("D9")));
    // The delete goes by key D9 and leaves D1.
    ds.deleteRecord();
    QCOMPARE(ds.recordCount(), 1);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_department WHERE DepartmentNo IN ('D1','D2','D9')"), 1);
}

void TestDataset::valuesAreStoredByKind()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    Dataset ds(QStringLiteral("adoAssets"), db);
    ds.setTable(QStringLiteral("base_assets"));
    ds.open();
    ds.append();
    ds.setValue(QStringLiteral("AssetNumber"), QStringLiteral("A-1"));
    ds.field(QStringLiteral("DateAcquired"))->setAsString(QStringLiteral("2024-03-15"));
    // Besides the invalid date, the empty description is also written as NULL (see the NULL count
    // below).
    ds.setValue(QStringLiteral("DateSold"), QDate()); // an invalid date is NULL
    const QDateTime disposed(QDate(2024, 12, 31), QTime(23, 59, 58));
    ds.setValue(QStringLiteral("DataDisposed"), disposed);
    ds.field(QStringLiteral("NextSchedMaint"))->setAsString(QStringLiteral("2025-01-02 07:30"));
    // Five decimals are rounded to four: 12.34567 is stored as 12.3457.
    ds.field(QStringLiteral("PurchasePrice"))->setAsString(QStringLiteral("12.34567"));
    ds.setValue(QStringLiteral("AssetDescription"), QString());
    QVERIFY(ds.post());

    auto stored = [&db](const char *column) {
        return TestDb::scalar(db, QStringLiteral("SELECT %1 FROM base_assets WHERE AssetNumber = 'A-1'")
                                      .arg(QLatin1String(column)));
    };
    // Stored values are read through DbTime, which turns them into QDate or QDateTime for
    // comparison.
    QCOMPARE(DbTime::toDate(stored("DateAcquired")), QDate(2024, 3, 15));
    QCOMPARE(DbTime::toDateTime(stored("DataDisposed")), disposed);
    QCOMPARE(DbTime::toDateTime(stored("NextSchedMaint")), QDateTime(QDate(2025, 1, 2), QTime(7, 30)));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_assets WHERE AssetNumber = 'A-1' AND DateSold IS NULL AND "
                       "AssetDescription IS NULL"),
             1);
    QCOMPARE(stored("PurchasePrice").toDouble(), 12.3457);
    // Day ranges find the stored dates on both engines, the last second of a day within its day.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_assets WHERE DateAcquired >= :f AND DateAcquired < :t",
                   {{":f", DbTime::value(QDate(2024, 3, 15))}, {":t", DbTime::dayAfter(QDate(2024, 3, 15))}}),
             1);
    QCOMPARE(
        count(db, "SELECT COUNT(*) FROM base_assets WHERE DataDisposed >= :f AND DataDisposed < :t",
              {{":f", DbTime::value(QDate(2024, 12, 31))}, {":t", DbTime::dayAfter(QDate(2024, 12, 31))}}),
        1);

    ds.refresh();
    QVERIFY(ds.locate(QStringLiteral("AssetNumber"), QStringLiteral("A-1")));
    QCOMPARE(ds.field(QStringLiteral("DateAcquired"))->asDate(), QDate(2024, 3, 15));
    QCOMPARE(ds.asString(QStringLiteral("DateAcquired")), QStringLiteral("2024-03-15"));
    QCOMPARE(ds.field(QStringLiteral("DataDisposed"))->asDateTime(), disposed);
    // Date-times are shown as "yyyy-MM-dd HH:mm:ss".
    QCOMPARE(ds.asString(QStringLiteral("DataDisposed")), QStringLiteral("2024-12-31 23:59:58"));
    QVERIFY(ds.field(QStringLiteral("DateSold"))->isNull());
    QCOMPARE(ds.asString(QStringLiteral("PurchasePrice")), QStringLiteral("12.3457"));

    // A stored row is found again by its key after its dates change.
    ds.edit();
    // A QDate set into a date-time column is stored as midnight of that day.
    ds.setValue(QStringLiteral("DataDisposed"), QDate(2025, 2, 3));
    QVERIFY(ds.post());
    QCOMPARE(DbTime::toDateTime(stored("DataDisposed")), QDateTime(QDate(2025, 2, 3), QTime(0, 0)));
}

void TestDataset::moneyAndQuantitiesKeepFourDecimals_data()
{
    TestDb::engineData(
        [] {
            QTest::addColumn<QString>("typed");
            QTest::addColumn<double>("stored");
            QTest::addColumn<QString>("shown");
        },
        [](const TestDb::EngineRow &row) {
            // Rows cover rounding at the fifth decimal: -0.00005 rounds away from zero to -0.0001,
            // while -0.00004 becomes 0 and is shown as "0". Trailing zeros are dropped, so 2.0
            // shows as "2".
            row("fifth decimal rounds up") << "12.34567" << 12.3457 << "12.3457";
            row("fifth decimal rounds down") << "2.00004" << 2.0 << "2";
            row("half away from zero") << "-0.00005" << -0.0001 << "-0.0001";
            row("negative below a unit is zero") << "-0.00004" << 0.0 << "0";
            row("large amount") << "98765432.1" << 98765432.1 << "98765432.1";
        });
}

void TestDataset::moneyAndQuantitiesKeepFourDecimals()
{
    QFETCH(QString, engine);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    QSqlDatabase db = TestDb::create(engine);
    // A price and a quantity: both money columns.
    Dataset ds(QStringLiteral("adoIssue"), db);
    ds.setTable(QStringLiteral("wo_issue"));
    ds.open();
    ds.append();
    ds.field(QStringLiteral("QtyIssue"))->setAsString(typed);
    // The same text goes into a quantity and a price, so both must round alike.
    ds.field(QStringLiteral("Price3"))->setAsString(typed);
    QVERIFY(ds.post());
    // IssueID is the autonumber filled by the post and is used to find the row.
    const QVariantMap id{{":i", ds.field(QStringLiteral("IssueID"))->asInteger()}};
    QCOMPARE(TestDb::scalar(db, "SELECT QtyIssue FROM wo_issue WHERE IssueID = :i", id).toDouble(), stored);
    QCOMPARE(TestDb::scalar(db, "SELECT Price3 FROM wo_issue WHERE IssueID = :i", id).toDouble(), stored);
    ds.refresh();
    // After refresh the shown text is rebuilt from the stored value.
    QCOMPARE(ds.asString(QStringLiteral("QtyIssue")), shown);
    QCOMPARE(ds.field(QStringLiteral("Price3"))->asFloat(), stored);
}

void TestDataset::cancelRestoresEditAndDropsNewRecord()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    TestDb::insert(db, QStringLiteral("dict_department"),
                   {{"DepartmentNo", "D1"}, {"DepartmentDescription", "Mech"}});
    Dataset ds(QStringLiteral("adoDepartments"), db);
    ds.setTable(QStringLiteral("dict_department"));
    ds.open();
    // The newRecord handler fills a default during append, before any value is typed.
    QSignalSpy defaults(&ds, &Dataset::newRecord);
    connect(&ds, &Dataset::newRecord, &ds, [](Dataset *d) {
        d->setValue(QStringLiteral("DepartmentDescription"), QStringLiteral("(new)"));
    });

    ds.edit();
    ds.setValue(QStringLiteral("DepartmentDescription"), QStringLiteral("changed"));
    // Cancel in edit state brings back the value read from the table.
    ds.cancel();
    QCOMPARE(ds.asString(QStringLiteral("DepartmentDescription")), QStringLiteral("Mech"));

    ds.append();
    QCOMPARE(defaults.count(), 1);
    QCOMPARE(ds.asString(QStringLiteral("DepartmentDescription")), QStringLiteral("(new)"));
    // The appended record counts before it is posted; cancel removes it and returns to D1.
    QCOMPARE(ds.recordCount(), 2);
    ds.cancel();
    QCOMPARE(ds.recordCount(), 1);
    QCOMPARE(ds.asString(QStringLiteral("DepartmentNo")), QStringLiteral("D1"));
    // Neither the edit nor the append reached the table.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_department"), 1);

    // Setting a value outside edit state is refused.
    QVERIFY_THROWS_EXCEPTION(DbError,
                             ds.setValue(QStringLiteral("DepartmentDescription"), QStringLiteral("x")));
}

void TestDataset::textThatIsNotAValueIsRefused()
{
    QFETCH(QString, engine);
    // Without a connection of its own the dataset works on the shared one.
    setSharedConnection(TestDb::create(engine));
    Dataset ds(QStringLiteral("adoAssets"));
    ds.setTable(QStringLiteral("base_assets"));
    ds.open();
    ds.append();
    // An impossible day, the wrong order and hour 25 each throw DbError and leave the field NULL.
    for (const char *notADate : {"2024-02-30", "15.03.2024", "2024-03-15 25:00"})
        QVERIFY_THROWS_EXCEPTION(
            DbError, ds.field(QStringLiteral("DateAcquired"))->setAsString(QLatin1String(notADate)));
    QVERIFY(ds.field(QStringLiteral("DateAcquired"))->isNull());
    QVERIFY_THROWS_EXCEPTION(DbError,
                             ds.field(QStringLiteral("PurchasePrice"))->setAsString(QStringLiteral("abc")));
    QVERIFY(ds.field(QStringLiteral("PurchasePrice"))->isNull());
    // Asking for a field that does not exist throws as well.
    QVERIFY_THROWS_EXCEPTION(DbError, ds.field(QStringLiteral("NoSuchField")));
}

void TestDataset::beforePostCanStopNamingAField()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    Dataset ds(QStringLiteral("adoDepartments"), db);
    ds.setTable(QStringLiteral("dict_department"));
    ds.open();
    // The hook refuses any number starting with X and names the field to focus; post then emits
    // postStopped with that field.
    ds.setBeforePost([](Dataset &d, QString *focus) {
        if (d.asString(QStringLiteral("DepartmentNo")).startsWith(QLatin1Char('X'))) {
            *focus = QStringLiteral("DepartmentNo");
            return false;
        }
        return true;
    });
    QSignalSpy stopped(&ds, &Dataset::postStopped);
    QSignalSpy scrolled(&ds, &Dataset::afterScroll);
    ds.append();
    ds.setValue(QStringLiteral("DepartmentNo"), QStringLiteral("X1"));
    QVERIFY(!ds.post());
    // The record stays in Insert so it can be corrected and posted again.
    QCOMPARE(ds.state(), Dataset::Insert);
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(stopped.at(0).at(0).value<DatasetField *>(), ds.field(QStringLiteral("DepartmentNo")));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_department"), 0);
    ds.setValue(QStringLiteral("DepartmentNo"), QStringLiteral("A1"));
    QVERIFY(ds.post());
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_department WHERE DepartmentNo = 'A1'"), 1);
    // A successful post moves the cursor, so afterScroll fires at least once.
    QVERIFY(scrolled.count() >= 1);
    // An untouched new record is dropped, not saved, when the user moves on.
    ds.append();
    QVERIFY(ds.first());
    // Only A1 remains after the untouched append is dropped.
    QCOMPARE(ds.recordCount(), 1);
    QCOMPARE(ds.state(), Dataset::Browse);
}

void TestDataset::pendingChildRowsAreWrittenWithTheParent()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    Dataset header(QStringLiteral("adoDepartment"), db);
    header.setTable(QStringLiteral("dict_department"));
    // Both selects bind "-1", which matches no row in the fresh tables, so header and lines start
    // empty.
    header.setSelect(SqlStatement("SELECT * FROM dict_department WHERE DepartmentNo = :no")
                         .bind(QStringLiteral(":no"), QStringLiteral("-1")));
    header.open();
    Dataset lines(QStringLiteral("adoStaff"), db);
    lines.setTable(QStringLiteral("base_employees"));
    lines.setSelect(
        SqlStatement(
            "SELECT EmployeeNO, FirstName, DepartmentNo FROM base_employees WHERE DepartmentNo = :no")
            .bind(QStringLiteral(":no"), QStringLiteral("-1")));
    lines.open();
    // Linking to a master by DepartmentNo turns on cached updates for the lines.
    lines.setMaster(&header, {{QStringLiteral("DepartmentNo"), QStringLiteral("DepartmentNo")}});
    QVERIFY(lines.cachedUpdates());

    header.append();
    header.setValue(QStringLiteral("DepartmentNo"), QStringLiteral("QA"));
    // Each line post only stores the line as pending; nothing is written yet.
    for (const char *no : {"Q1", "Q2", "Q3"}) {
        lines.append();
        lines.setValue(QStringLiteral("EmployeeNO"), QString::fromLatin1(no));
        QVERIFY(lines.post());
    }
    // A pending line deleted again never reaches the table; the others stay pending.
    lines.deleteRecord();
    QCOMPARE(lines.recordCount(), 2);
    QVERIFY(lines.hasPendingUpdates());
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_employees WHERE EmployeeNO IN ('Q1','Q2','Q3')"), 0);

    // Posting the header writes it, then the pending lines with DepartmentNo copied from the
    // header as QA.
    QVERIFY(header.post());
    QVERIFY(!lines.hasPendingUpdates());
    QCOMPARE(
        count(db,
              "SELECT COUNT(*) FROM base_employees WHERE EmployeeNO IN ('Q1','Q2') AND DepartmentNo = 'QA'"),
        2);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_employees WHERE EmployeeNO = 'Q3'"), 0);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_department WHERE DepartmentNo = 'QA'"), 1);
}

void TestDataset::failedParentWritesNoChildAndKeepsThemPending()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    // QA and Q2 exist beforehand so the header and a line can each collide.
    TestDb::insert(db, QStringLiteral("dict_department"), {{"DepartmentNo", "QA"}});
    TestDb::insert(db, QStringLiteral("base_employees"), {{"EmployeeNO", "Q2"}});
    Dataset header(QStringLiteral("adoDepartment"), db);
    header.setTable(QStringLiteral("dict_department"));
    header.setSelect(SqlStatement("SELECT * FROM dict_department WHERE 1 = 0"));
    header.open();
    Dataset lines(QStringLiteral("adoStaff"), db);
    lines.setTable(QStringLiteral("base_employees"));
    lines.setSelect(SqlStatement("SELECT EmployeeNO, DepartmentNo FROM base_employees WHERE 1 = 0"));
    lines.open();
    lines.setMaster(&header, {{QStringLiteral("DepartmentNo"), QStringLiteral("DepartmentNo")}});
    int errors = 0;
    // Each failed post is counted and aborted, so post returns false.
    header.setPostErrorHandler([&errors](Dataset &, const DbError &, Dataset::PostAction &a) {
        ++errors;
        a = Dataset::PostAction::Abort;
    });

    // The header is a duplicate: nothing at all is written.
    header.append();
    // The lowercase qa collides with the stored QA as a duplicate, as the expected error count
    // shows.
    header.setValue(QStringLiteral("DepartmentNo"), QStringLiteral("qa"));
    lines.append();
    lines.setValue(QStringLiteral("EmployeeNO"), QStringLiteral("Q1"));
    QVERIFY(lines.post());
    // The header fails first, so Q1 stays pending and is never written.
    QVERIFY(!header.post());
    QCOMPARE(errors, 1);
    QCOMPARE(header.state(), Dataset::Insert);
    QVERIFY(lines.hasPendingUpdates());
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_employees WHERE EmployeeNO = 'Q1'"), 0);

    // The header is new but a line fails: the header is rolled back with it.
    header.setValue(QStringLiteral("DepartmentNo"), QStringLiteral("QB"));
    lines.append();
    lines.setValue(QStringLiteral("EmployeeNO"), QStringLiteral("Q2")); // exists already
    QVERIFY(lines.post());
    // The header itself can be written, but line Q2 fails, and the whole post fails with it.
    QVERIFY(!header.post());
    QCOMPARE(errors, 2);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_department WHERE DepartmentNo = 'QB'"), 0);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_employees WHERE EmployeeNO = 'Q1'"), 0);
    // Both pending lines, Q1 and Q2, are kept for a retry.
    QCOMPARE(lines.recordCount(), 2);

    // Corrected, all of it goes in.
    lines.deleteRecord(); // the pending Q2 line
    // With Q2 gone, the header and Q1 go in together.
    QVERIFY(header.post());
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_employees WHERE EmployeeNO = 'Q1' AND DepartmentNo = 'QB'"),
             1);
}

void TestDataset::postInsideATransactionSurvivesAFailedReRead()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    TestDb::insert(db, QStringLiteral("dict_department"),
                   {{"DepartmentNo", "D1"}, {"DepartmentDescription", "Mech"}});
    Dataset ds(QStringLiteral("adoDepartments"), db);
    ds.setTable(QStringLiteral("dict_department"));
    // A shown column that fails to compute (an integer overflow on both engines) once the row says
    // "boom": the re-read after the save fails, the save itself does not.
    ds.setSelect(SqlStatement("SELECT d.*, CASE WHEN d.DepartmentDescription = 'boom' "
                              "THEN abs(-9223372036854775807 + length(d.DepartmentDescription) - 5) "
                              "ELSE 0 END AS shown FROM dict_department d"));
    ds.open();
    {
        // The post runs inside an open transaction that is committed afterwards.
        TransactionGuard tx(db);
        ds.edit();
        ds.setValue(QStringLiteral("DepartmentDescription"), QStringLiteral("boom"));
        // The post must succeed even though reading the row back fails.
        QVERIFY(ds.post());
        tx.commit();
    }
    // The saved text is in the table after the commit.
    QCOMPARE(TestDb::scalar(db, "SELECT DepartmentDescription FROM dict_department").toString(),
             QStringLiteral("boom"));
}

QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
