// The benchmark plant generator on a tiny plant: the sizes asked for, rows that hang together, and
// the refusals of a command-line tool.
#include "support/AdminTool.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

namespace
{

using AdminTool::Run;

// Every run gets "plant-admin\n" on standard input, which the tool reads as its administrator
// password.
Run admin(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    return AdminTool::admin(args, "plant-admin\n", env);
}

// These sizes are tiny so the test stays quick. checkPlant compares exact counts against these
// numbers, so a change to one must be mirrored in the other.
const QStringList kSizes{"--locations",  "20",   "--assets",         "300", "--employees", "30",
                         "--workorders", "2000", "--schedules",      "100", "--parts",     "50",
                         "--movements",  "3000", "--purchaseorders", "400", "--meters",    "80"};

// Returns -1 when the query fails or gives no row. A broken statement then fails the comparison
// instead of passing as 0.
qint64 count(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

// An empty list when the query fails, so a failure shows up as a mismatch in the caller's
// comparison.
QStringList names(QSqlDatabase db, const QString &sql)
{
    QStringList out;
    QSqlQuery q(db);
    if (q.exec(sql))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

// What any generated plant of kSizes must hold, on either engine.
void checkPlant(QSqlDatabase db)
{
    // Each count must match its size in kSizes exactly.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_location"), 20);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_assets"), 300);
    // The schema brings its own administrator, so the 30 generated employees are counted without
    // it.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_employees WHERE EmployeeNO <> 'admin'"), 30);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_workorders"), 2000);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM pm_PMSchedule"), 100);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_stockcode"), 50);
    // The 3000 movements may fall in any of the four tables; only their total is fixed.
    QCOMPARE(count(db, "SELECT (SELECT COUNT(*) FROM wo_receive) + (SELECT COUNT(*) FROM wo_issue) + "
                       "(SELECT COUNT(*) FROM wo_return) + (SELECT COUNT(*) FROM wo_adjustment)"),
             3000);

    // Hierarchies: every child has one link row, parents are assets, and no chain is deeper than four.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_assets WHERE Parent IS NOT NULL"),
             count(db, "SELECT COUNT(*) FROM dict_assetsibling"));
    // The recursion starts at every root with depth 1 and follows one link row per step.
    // MAX(depth) is the longest chain: 3 means a great-grandchild was never made, and 5 would be
    // too deep.
    const qint64 depth = count(db, "WITH RECURSIVE chain(asset, depth) AS ("
                                   " SELECT AssetNumber, 1 FROM base_assets WHERE Parent IS NULL"
                                   " UNION ALL SELECT s.Sibling, c.depth + 1 FROM dict_assetsibling s"
                                   " INNER JOIN chain c ON s.AssetNo = c.asset)"
                                   " SELECT MAX(depth) FROM chain");
    // On failure the message shows the depth that was found.
    QVERIFY2(depth >= 3 && depth <= 4, qPrintable(QString::number(depth)));
    // Each child has exactly one link row, so the roots are 300 minus the links. With the check
    // above, this ties the Parent column to the link table.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_assets WHERE Parent IS NULL"),
             300 - count(db, "SELECT COUNT(*) FROM dict_assetsibling"));

    // Work orders: every one has its status history; open ones remain; cancelled ones are recorded.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_workorders w WHERE NOT EXISTS "
                       "(SELECT 1 FROM wo_WOStatusAudit a WHERE a.WONo = w.WorkorderNo)"),
             0);
    // At least one order is in a status other than 2 or 3, which the following checks treat as
    // closed and cancelled.
    QVERIFY(count(db, "SELECT COUNT(*) FROM base_workorders WHERE WorkStatus NOT IN (2, 3)") > 0);
    // There are as many status-3 orders as wo_WOCancel rows, compared by count, not row by row.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_workorders WHERE WorkStatus = 3"),
             count(db, "SELECT COUNT(*) FROM wo_WOCancel"));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM base_workorders WHERE WorkStatus = 2 AND ActDateEnd IS NULL"),
             0);

    // Schedules of all five kinds, with tasks, task steps and extra tasks.
    QCOMPARE(count(db, "SELECT COUNT(DISTINCT TypePMgen) FROM pm_PMSchedule"), 5);
    // Tasks and extra tasks must exist at all; only their presence is checked, not their counts.
    QVERIFY(count(db, "SELECT COUNT(*) FROM pm_tasklist") > 0);
    QVERIFY(count(db, "SELECT COUNT(*) FROM pm_MultiplePM") > 0);
    // PMMultiple = -1 marks a schedule with extra tasks, and each of those needs a pm_MultiplePM
    // row keyed by its PMNo.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM pm_PMSchedule s WHERE PMMultiple = -1 AND NOT EXISTS "
                       "(SELECT 1 FROM pm_MultiplePM m WHERE m.MPMNo = s.PMNo)"),
             0);

    // The store never issues what it does not hold.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM StockbalanceQuery WHERE Balance < 0"), 0);

    // Purchase orders: numbered by the year of the order date, each with lines, in every state.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM wo_PurchaseOrder"), 400);
    // Every order has at least one line, either a stock line in po_POInv or a direct line in
    // po_PODirect.
    QCOMPARE(
        count(db,
              "SELECT COUNT(*) FROM wo_PurchaseOrder o WHERE NOT EXISTS (SELECT 1 FROM po_POInv l "
              "WHERE l.PONo = o.PONo) AND NOT EXISTS (SELECT 1 FROM po_PODirect d WHERE d.POno = o.PONo)"),
        0);
    // Characters 3 and 4 of the order date's text, which for a date written year first are the
    // year's last two digits. Each '_' in LIKE matches exactly one character, so the number is P,
    // those two digits, a dash, and exactly five more characters.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM wo_PurchaseOrder WHERE PONo NOT LIKE "
                       "'P' || SUBSTR(CAST(OrderDate AS VARCHAR(30)), 3, 2) || '-_____'"),
             0);
    // A status is stored as caption text in either language, so a match is any order whose column
    // equals the English or the Chinese caption of the message key.
    const auto withWord = [&](const char *column, const char *key) {
        return count(db,
                     QStringLiteral("SELECT COUNT(*) FROM wo_PurchaseOrder WHERE %1 IN (SELECT engCaption "
                                    "FROM sys_multiMessage WHERE MsgNO = '%2' UNION SELECT chnCaption FROM "
                                    "sys_multiMessage WHERE MsgNO = '%2')")
                         .arg(QLatin1String(column), QLatin1String(key)));
    };
    QVERIFY(withWord("OrderStatus", "MESSAGE_NOTAUTHORISED") > 0);
    // The number of orders without delivery must be strictly greater than the number not
    // authorised.
    QVERIFY(withWord("DStatus", "MESSAGE_NODELIVERY") > withWord("OrderStatus", "MESSAGE_NOTAUTHORISED"));
    QVERIFY(withWord("DStatus", "MESSAGE_PARTIALDELIVERY") > 0);
    QVERIFY(withWord("DStatus", "MESSAGE_PURCHASE_COMPLETED") > 0);
    QVERIFY(withWord("DStatus", "MESSAGE_PURCHASE_CANCELLED") > 0);
    QVERIFY(count(db, "SELECT COUNT(*) FROM po_PODirect") > 0);
    // A completed order received every line in full; an authorised one carries its lines' total.
    QCOMPARE(count(db,
                   "SELECT COUNT(*) FROM po_POInv l JOIN wo_PurchaseOrder o ON o.PONo = l.PONo WHERE "
                   "o.GRNNo IS NOT NULL AND o.DStatus NOT IN (SELECT engCaption FROM sys_multiMessage WHERE "
                   "MsgNO = 'MESSAGE_PARTIALDELIVERY' UNION SELECT chnCaption FROM sys_multiMessage WHERE "
                   "MsgNO = 'MESSAGE_PARTIALDELIVERY') AND l.Qty <> (SELECT SUM(t.Qty) FROM dict_trans t "
                   "WHERE t.PONO = l.PONo AND t.POItemId = l.POId AND t.DirectOrPart = 0)"),
             0);
    // COALESCE makes an order with lines of only one kind add 0 for the other kind. The 0.001
    // margin absorbs rounding in summed prices.
    QCOMPARE(count(db,
                   "SELECT COUNT(*) FROM wo_PurchaseOrder o WHERE o.Authorise = -1 AND ABS(o.TotalAmt - "
                   "(SELECT COALESCE(SUM(TotalPrice), 0) FROM po_POInv l WHERE l.PONo = o.PONo) - "
                   "(SELECT COALESCE(SUM(TotalPrice), 0) FROM po_PODirect d WHERE d.POno = o.PONo)) > 0.001"),
             0);
    // Meters of both types with their readings; about half of the active ones wait for generation, each
    // pending reading calling for a PM as the reading entry judges it (outside the band, at or past the
    // due reading, or due by date); an inactive meter has none.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM pm_PMMeters"), 80);
    // Exactly two meter types. Type '1' is judged by its band, Lowerlimit to UpperLimit, in the
    // check below.
    QCOMPARE(count(db, "SELECT COUNT(DISTINCT MeterType) FROM pm_PMMeters"), 2);
    QVERIFY(count(db, "SELECT COUNT(*) FROM pm_PMMeters WHERE TimeBased = -1") > 0);
    QVERIFY(count(db, "SELECT COUNT(*) FROM pm_Readings WHERE GenStatus = 'DONE'") > 0);
    // Meters, not readings, are counted: one meter with several pending readings counts once.
    const qint64 pendingMeters =
        count(db, "SELECT COUNT(DISTINCT MeterNo) FROM pm_Readings WHERE GenStatus = 'YES'");
    const qint64 activeMeters = count(db, "SELECT COUNT(*) FROM pm_PMMeters WHERE PMActive = -1");
    // Integer division, e.g. 60 active meters must give strictly between 15 and 45 pending ones.
    QVERIFY2(pendingMeters > activeMeters / 4 && pendingMeters < activeMeters * 3 / 4,
             qPrintable(QStringLiteral("%1 of %2").arg(pendingMeters).arg(activeMeters)));
    // Counts pending readings that would not call for a PM: those on an inactive meter, a type-'1'
    // reading inside its band, or a reading of another type below IncPMDue on a meter that is not
    // time-based.
    QCOMPARE(count(db,
                   "SELECT COUNT(*) FROM pm_Readings r JOIN pm_PMMeters m ON m.MeterNo = r.MeterNo "
                   "WHERE r.GenStatus = 'YES' AND NOT (m.PMActive = -1 AND CASE WHEN m.MeterType = '1' "
                   "THEN r.Reading < m.Lowerlimit OR r.Reading > m.UpperLimit ELSE r.Reading >= m.IncPMDue "
                   "OR m.TimeBased = -1 END)"),
             0);
    // Every positive reading's description starts with its meter's description and ".(Last Reading
    // :". A % or _ inside a meter's own description would act as a wildcard here.
    QCOMPARE(
        count(
            db,
            "SELECT COUNT(*) FROM pm_Readings r JOIN pm_PMMeters m ON m.MeterNo = r.MeterNo "
            "WHERE r.Reading > 0 AND r.MeterDescription NOT LIKE m.MeterDescription || '.(Last Reading :%'"),
        0);

    // The lines were given their keys: a line added afterwards gets the next one.
    QSqlQuery add(db);
    // Adds one direct line with no POId to the lowest-numbered order. If the key source were
    // behind the generated rows, the insert could fail or get a smaller key.
    QVERIFY2(add.exec("INSERT INTO po_PODirect (POno, DirectDesc, Qty, UnitPrice, TotalPrice) "
                      "SELECT MIN(PONo), 'Added after the plant', 1, 1, 1 FROM wo_PurchaseOrder"),
             qPrintable(add.lastError().text()));
    // count() here reads a single value, not a count: the new line's POId, which must equal the
    // largest POId.
    QCOMPARE(count(db, "SELECT POId FROM po_PODirect WHERE DirectDesc = 'Added after the plant'"),
             count(db, "SELECT MAX(POId) FROM po_PODirect"));
}

} // namespace

class TestGeneratePlant : public QObject
{
    Q_OBJECT
private slots:
    void generatesTinyPlantOnSqlite();
    void generatesTinyPlantOnPostgres();
    void refusesBadArguments_data();
    void refusesBadArguments();
};

void TestGeneratePlant::generatesTinyPlantOnSqlite()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plant.db");
    // The database file is the last argument after the sizes.
    const Run r = admin(QStringList{"generate-plant"} + kSizes + QStringList{path});
    QVERIFY2(r.code == 0, r.err.constData());
    QVERIFY(r.out.contains("work orders"));
    // No working file ".plant" may be left beside the finished database.
    QVERIFY(!QFile::exists(path + ".plant"));
    {
        // The scope ends before removeDatabase, because Qt needs every QSqlDatabase copy of a
        // connection gone before it can remove that connection.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "plant");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        checkPlant(db);
        // Every reference holds, although the generator writes parents and children in batches.
        QSqlQuery fk(db);
        // Each row returned is one broken reference, and its first column names the table that
        // holds it.
        QVERIFY(fk.exec("PRAGMA foreign_key_check"));
        if (fk.next())
            QFAIL(qPrintable(QStringLiteral("a reference of %1 does not hold").arg(fk.value(0).toString())));
        // The planner has its statistics.
        QVERIFY(count(db, "SELECT COUNT(*) FROM sqlite_stat1") > 0);
    }
    QSqlDatabase::removeDatabase("plant");

    // The indexes set aside for the load are all back: the same as in a new database.
    const QString fresh = dir.filePath("fresh.db");
    // A new database made by create-db is the yardstick for which indexes there should be.
    QCOMPARE(admin({"create-db", fresh}).code, 0);
    {
        // Each index's name together with its SQL. Automatic indexes have no SQL, hence the
        // COALESCE.
        const QString indexes(
            "SELECT name || ' ' || COALESCE(sql, '') FROM sqlite_master WHERE type = 'index' "
            "ORDER BY name");
        QSqlDatabase a = QSqlDatabase::addDatabase("QSQLITE", "a");
        a.setDatabaseName(path);
        QSqlDatabase b = QSqlDatabase::addDatabase("QSQLITE", "b");
        b.setDatabaseName(fresh);
        QVERIFY(a.open() && b.open());
        // Guards against both lists coming back empty, which would compare equal.
        QVERIFY(names(b, indexes).size() > 50);
        QCOMPARE(names(a, indexes), names(b, indexes));
    }
    QSqlDatabase::removeDatabase("a");
    QSqlDatabase::removeDatabase("b");

    // A plant is never written over an existing database.
    const Run again = admin(QStringList{"generate-plant"} + kSizes + QStringList{path});
    QVERIFY(again.code != 0);
    QVERIFY(again.err.contains("already exists"));
}

void TestGeneratePlant::generatesTinyPlantOnPostgres()
{
    if (qEnvironmentVariableIsEmpty("KARV_TEST_PG"))
        QSKIP("KARV_TEST_PG is not set");
    // The process id in the schema name keeps concurrent runs on one server apart.
    const QString schema = QStringLiteral("t_plant_%1").arg(QCoreApplication::applicationPid());
    {
        QSqlDatabase db = AdminTool::server("pgplant");
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(AdminTool::freshSchema(db, schema));
        // The tool gets the server through its arguments and the schema through its environment.
        const Run r = admin(QStringList{"generate-plant"} + kSizes + AdminTool::serverArguments(),
                            AdminTool::serverEnvironment(schema));
        QVERIFY2(r.code == 0, r.err.constData());
        // The test's own connection moves into that schema, so the unqualified table names in
        // checkPlant resolve there.
        QVERIFY(q.exec(QString("SET search_path TO %1, public").arg(schema)));
        checkPlant(db);

        // The references and indexes set aside for the load are all back: as in a new database.
        const QString fresh = schema + "_fresh";
        QVERIFY(AdminTool::freshSchema(db, fresh));
        const Run made = admin(QStringList{"create-db"} + AdminTool::serverArguments(),
                               AdminTool::serverEnvironment(fresh));
        QVERIFY2(made.code == 0, made.err.constData());
        // Lists foreign keys and indexes of one schema by kind and name, e.g. "index
        // base_assets_pkey", sorted so the two lists compare line for line.
        const QString catalogue("SELECT kind || ' ' || name FROM ("
                                " SELECT 'reference' AS kind, conname AS name FROM pg_constraint"
                                "  WHERE contype = 'f' AND connamespace = '%1'::regnamespace"
                                " UNION ALL SELECT 'index', relname FROM pg_class"
                                "  WHERE relkind = 'i' AND relnamespace = '%1'::regnamespace) x ORDER BY 1");
        // More than 100 entries, so two empty lists cannot pass as equal.
        QVERIFY(names(db, catalogue.arg(fresh)).size() > 100);
        QCOMPARE(names(db, catalogue.arg(schema)), names(db, catalogue.arg(fresh)));
        // The fresh schema is dropped before the plant schema.
        QVERIFY(q.exec(QString("DROP SCHEMA %1 CASCADE").arg(fresh)));
        QVERIFY(q.exec(QString("DROP SCHEMA %1 CASCADE").arg(schema)));
    }
    // Removed after the scope, once the db copy that used it is gone.
    QSqlDatabase::removeDatabase("pgplant");
}

void TestGeneratePlant::refusesBadArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("error");
    QTest::newRow("no file") << QStringList{"generate-plant", "--assets", "10"}
                             << QByteArray("one database file");
    QTest::newRow("not a count") << QStringList{"generate-plant", "--assets", "many", "x.db"}
                                 << QByteArray("--assets needs a count");
    QTest::newRow("no locations") << QStringList{"generate-plant", "--locations", "0", "x.db"}
                                  << QByteArray("at least one location");
    QTest::newRow("unknown option") << QStringList{"generate-plant", "--assetz", "1", "x.db"}
                                    << QByteArray("unknown option --assetz");
    QTest::newRow("password on the command line")
        << QStringList{"generate-plant", "--postgres", "--database", "d", "--password", "secret"}
        << QByteArray("never taken from the command line");
}

void TestGeneratePlant::refusesBadArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, error);
    const Run r = admin(args);
    // Exit code 2 on every bad argument in this table.
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(error), r.err.constData());
    // Only the last row uses "secret", and its value must never be echoed back.
    QVERIFY(!r.err.contains("secret"));
}

QTEST_GUILESS_MAIN(TestGeneratePlant)
#include "tst_generateplant.moc"
