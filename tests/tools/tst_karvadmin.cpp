/*
 * Runs the karv-admin tool as a child process against files in a temporary folder and, when
 * KARV_TEST_PG is set, against a PostgreSQL test server, then opens what it wrote to check the
 * result. The tests cover creating a database with its administrator, refusing existing, newer or
 * unfinished databases, the leftovers of a killed run, owner-only file modes, the demo plant's
 * contents, the encode and decode password commands, and non-ASCII passwords. Small helpers open
 * SQLite files under new names, read single values, check that an error is one prefixed line,
 * check file modes, and kill the tool half way. Each slot uses its own file names inside the one
 * folder that init checks before each slot.
 */
#include "data/Cipher.h"
#include "data/PasswordHash.h"
#include "data/Settings.h"
#include "data/schema/NewDatabase.h"
#include "support/AdminTool.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>
#include <csignal>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using AdminTool::admin;
using AdminTool::Run;

QSqlDatabase openFile(const QString &path)
{
    // A new UUID for every call, so repeated opens of the same file never collide.
    const QString name = QUuid::createUuid().toString();
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
    db.setDatabaseName(path);
    db.open();
    return db;
}

QVariant scalar(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    // A null QVariant when the query fails or gives no row, which toInt() reads as 0.
    return q.exec(sql) && q.next() ? q.value(0) : QVariant();
}

bool oneLine(const QByteArray &err)
{
    // The error must be exactly one line with its newline, e.g. "karv-admin: x already exists\n";
    // a second line or a missing prefix fails.
    return err.startsWith("karv-admin: ") && err.count('\n') == 1;
}

bool ownerOnly(const QString &path)
{
    struct stat st {
    };
    // Only the permission bits count: 0600 passes, while any group, other or execute bit fails,
    // and so does a missing file.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & 0777) == 0600;
}

// Starts the tool and kills it (as kill -9 or a power cut would, without a chance to clean
// up) once `begun` says its work is under way. False when it ended before that.
bool killHalfWay(const QStringList &args, const QByteArray &input, const QProcessEnvironment &env,
                 const std::function<bool()> &begun)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KARV_ADMIN), args);
    if (!p.waitForStarted())
        return false;
    // Closing the write channel lets the tool see the end of its input once the password is read.
    p.write(input);
    p.closeWriteChannel();
    QElapsedTimer t;
    t.start();
    // begun is polled about every 5 ms for up to 60 s. waitForFinished(5) serves as a short sleep
    // that also returns early once the tool exits.
    while (p.state() == QProcess::Running && t.elapsed() < 60000) {
        if (begun()) {
            ::kill(pid_t(p.processId()), SIGKILL);
            p.waitForFinished();
            return true;
        }
        p.waitForFinished(5);
    }
    // Reached when the tool exited or the minute ran out before begun said yes; this waits for the
    // exit before returning false.
    p.waitForFinished();
    return false;
}

// A login role of the test server with the given password, dropped again (after the schema it worked in).
struct ServerRole {
    QSqlDatabase admin;
    // The process id in the role name keeps concurrent runs on one server apart.
    QString name = QStringLiteral("karv_pw_%1").arg(QCoreApplication::applicationPid());
    bool made = false;
    ServerRole(QSqlDatabase db, const QString &password) : admin(db)
    {
        QSqlQuery q(admin);
        // Keeps the server's notice from DROP ROLE IF EXISTS out of the output.
        q.exec(QStringLiteral("SET client_min_messages TO warning"));
        q.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(name));
        // The password is the test's own constant: no quote in it.
        made = q.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(name, password));
    }
    // The role is dropped only if this object made it, so a refused CREATE ROLE drops nothing.
    ~ServerRole()
    {
        QSqlQuery q(admin);
        if (made)
            q.exec(QStringLiteral("DROP ROLE %1").arg(name));
    }
};

// Non-ASCII letters of two scripts, so the password takes several UTF-8 bytes per character.
const char *const kWidePassword = "pässwörd密码";

} // namespace

class TestKarvAdmin : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every slot.
    void init() { QVERIFY(m_dir.isValid()); }

    void createsDatabaseWithAdministrator_data();
    void createsDatabaseWithAdministrator();
    void refusesExistingFile();
    void refusesADatabaseOfANewerProgram();
    void failedCreateLeavesNoFile();
    void demoPlantIsBelievable();
    void encodeDecodeRoundTrip_data();
    void encodeDecodeRoundTrip();
    void usageErrors_data();
    void usageErrors();
    void createsOnPostgres();
    void leftoversOfAKilledRunAreClearedByTheNext();
    void filesHoldingPasswordHashesAreOwnerOnly();
    void unfinishedServerDatabaseIsRedoneOnlyWithForce();
    void widePasswordsRoundTripThroughConnectionIni_data();
    void widePasswordsRoundTripThroughConnectionIni();
    void widePasswordsReachTheServer();

private:
    QTemporaryDir m_dir;
};

void TestKarvAdmin::createsDatabaseWithAdministrator_data()
{
    QTest::addColumn<bool>("fromFile");
    QTest::newRow("password file") << true;
    QTest::newRow("standard input") << false;
}

void TestKarvAdmin::createsDatabaseWithAdministrator()
{
    QFETCH(bool, fromFile);
    const QString path = m_dir.filePath(fromFile ? "a.db" : "b.db");
    const QByteArray password = "Adm1n pass";
    Run r;
    if (fromFile) {
        QFile f(m_dir.filePath("pw.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Only the first line of the file may become the password; the second line must be
        // ignored.
        f.write(password + "\nsecond line ignored\n");
        f.close();
        r = admin({"create-db", path, "--admin-password-file", f.fileName()});
    } else {
        r = admin({"create-db", path}, password + "\n");
    }
    QVERIFY2(r.code == 0, r.err.constData());
    QVERIFY(r.out.contains("Created"));
    // The password must not show in anything the tool prints.
    QVERIFY(!r.out.contains(password) && !r.err.contains(password));
    // The build works on path + ".partial", and that file must be gone after success.
    QVERIFY(!QFile::exists(path + ".partial"));
    QSqlDatabase db = openFile(path);
    QVERIFY(scalar(db, "SELECT version FROM karv_schema").toInt() >= 1);
    const QString hash =
        scalar(db, "SELECT Password FROM base_employees WHERE EmployeeNO = 'admin'").toString();
    QVERIFY(PasswordHash::verify(hash, QString::fromUtf8(password)));
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM base_assets").toInt(), 0); // no demo unless asked
}

void TestKarvAdmin::refusesADatabaseOfANewerProgram()
{
    const QString path = m_dir.filePath("newer.db");
    QVERIFY(admin({"create-db", path}, "pw\n").code == 0);
    {
        QSqlDatabase db = openFile(path);
        // Raising the version by one makes the file look like a newer program's database.
        QSqlQuery(db).exec("UPDATE karv_schema SET version = version + 1");
    }
    const int version = scalar(openFile(path), "SELECT version FROM karv_schema").toInt();
    const Run r = admin({"upgrade-db", path});
    // Exit code 1, and the message names the version found in the file.
    QCOMPARE(r.code, 1);
    QVERIFY2(oneLine(r.err), r.err.constData());
    QVERIFY2(r.err.contains("newer than this program"), r.err.constData());
    QVERIFY2(r.err.contains(QByteArray::number(version)), r.err.constData());
    // Left as it was: a newer program's database is never "upgraded" backwards.
    QCOMPARE(scalar(openFile(path), "SELECT version FROM karv_schema").toInt(), version);
}

void TestKarvAdmin::refusesExistingFile()
{
    const QString path = m_dir.filePath("taken.db");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file's content must survive the refused create untouched.
    f.write("precious");
    f.close();
    const Run r = admin({"create-db", path}, "pw\n");
    QVERIFY(r.code != 0);
    QVERIFY2(oneLine(r.err), r.err.constData());
    QVERIFY(r.err.contains("already exists"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("precious"));

    // An empty administrator password is refused before anything is made.
    const Run empty = admin({"create-db", m_dir.filePath("new.db")}, "\n");
    QVERIFY(empty.code != 0);
    QVERIFY(oneLine(empty.err));
    QVERIFY(!QFile::exists(m_dir.filePath("new.db")));
}

void TestKarvAdmin::failedCreateLeavesNoFile()
{
    // The disk "fills up" half way through the schema.
    const QString path = m_dir.filePath("full.db");
    const Run r =
        admin({"create-db", "--demo", path}, "pw\n", QProcessEnvironment::systemEnvironment(), 96 * 1024);
    QVERIFY(r.code > 0);
    QVERIFY2(oneLine(r.err), r.err.constData());
    // The pattern also catches .partial, -wal and -shm files left behind.
    const QStringList left = QDir(m_dir.path()).entryList({"full.db*"}, QDir::Files);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
}

void TestKarvAdmin::demoPlantIsBelievable()
{
    const QString path = m_dir.filePath("demo.db");
    const Run r = admin({"create-db", path, "--demo"}, "pw\n");
    QVERIFY2(r.code == 0, r.err.constData());
    QSqlDatabase db = openFile(path);
    QVERIFY(scalar(db, "SELECT COUNT(*) FROM dict_location").toInt() >= 12);
    // Three levels: a grandchild whose parent has a parent, links matching the Parent column.
    QVERIFY(scalar(db, "SELECT COUNT(*) FROM base_assets c JOIN base_assets p ON c.Parent = p.AssetNumber "
                       "WHERE p.Parent IS NOT NULL")
                .toInt() > 0);
    // The LEFT JOIN leaves s.AssetNo NULL for any child without a matching link row, and there
    // must be none.
    QCOMPARE(scalar(db,
                    "SELECT COUNT(*) FROM base_assets a LEFT JOIN dict_assetsibling s ON s.Sibling = "
                    "a.AssetNumber AND s.AssetNo = a.Parent WHERE a.Parent IS NOT NULL AND s.AssetNo IS NULL")
                 .toInt(),
             0);
    // At least three employees in category '1' with wage and overtime rates, and at least two in
    // category '2'.
    QVERIFY(scalar(db, "SELECT COUNT(*) FROM base_employees WHERE Category = '1' AND HourlySalary > 0 "
                       "AND OverTime1 > 0")
                .toInt() >= 3);
    QVERIFY(scalar(db, "SELECT COUNT(*) FROM base_employees WHERE Category = '2'").toInt() >= 2);
    // Only the administrator has a password.
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM base_employees WHERE Password IS NOT NULL").toInt(), 1);
    // Each of the statuses 1, 2 and 3 occurs at least once.
    for (const char *status : {"1", "2", "3"})
        QVERIFY(scalar(db, QString("SELECT COUNT(*) FROM base_workorders WHERE WorkStatus = %1").arg(status))
                    .toInt() > 0);
    // Closed orders carry actual dates, and their costs are the sums of their labour and of their parts
    // issued less returned.
    QCOMPARE(
        scalar(
            db,
            "SELECT COUNT(*) FROM base_workorders WHERE WorkStatus = 2 AND (ActDateEnd IS NULL OR "
            "ABS(WOLaborCost - (SELECT SUM(TotCost) FROM base_workorderlabor l WHERE l.WorkorderNo = "
            "base_workorders.WorkorderNo)) > 0.001 OR ABS(WOPartCost - (SELECT SUM(QtyIssue * Price3) "
            "FROM wo_issue i WHERE i.WONo = base_workorders.WorkorderNo) + COALESCE((SELECT "
            "SUM(Qty * RetPrice) FROM wo_return r WHERE r.WONo = base_workorders.WorkorderNo), 0)) > 0.001)")
            .toInt(),
        0);
    // Every order has an audit row for the status it holds now.
    QCOMPARE(
        scalar(db,
               "SELECT COUNT(*) FROM base_workorders w WHERE NOT EXISTS (SELECT 1 FROM wo_wostatusaudit a "
               "WHERE a.WONo = w.WorkorderNo AND a.WOStatus = w.WorkStatus)")
            .toInt(),
        0);
    // A company of its own, and the cause found on every closed repair.
    QVERIFY(scalar(db, "SELECT CompName FROM base_companyinformation").toString() != "Your Company");
    // Closed orders of work type 1 or 3 must all carry a failure cause.
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM base_workorders WHERE WorkStatus = 2 AND WorkType IN (1, 3) "
                        "AND FailureCauseCode IS NULL")
                 .toInt(),
             0);
    // Every kind of stock movement, and no part below zero.
    for (const char *table : {"wo_receive", "wo_issue", "wo_return", "wo_adjustment"})
        QVERIFY(scalar(db, QString("SELECT COUNT(*) FROM %1").arg(table)).toInt() > 0);
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM StockbalanceQuery WHERE Balance < 0").toInt(), 0);
    // Nothing moved after today.
    const QString tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate);
    for (const char *dated : {"wo_receive WHERE Date", "wo_issue WHERE DateIssue", "wo_return WHERE Date",
                              "wo_adjustment WHERE Date"})
        QCOMPARE(scalar(db, QString("SELECT COUNT(*) FROM %1 >= '%2'").arg(dated, tomorrow)).toInt(), 0);
    // One named part must end at a balance of exactly 6.
    QCOMPARE(scalar(db, "SELECT Balance FROM StockbalanceQuery WHERE StockNo = 'BRG-6308'").toDouble(), 6.0);
    // Purchase orders of two order-date years, in every state: not authorised, authorised, received
    // against (in full, in part, in part and cancelled for the rest), cancelled before and after
    // authorisation.
    QCOMPARE(scalar(db, "SELECT COUNT(DISTINCT substr(PONo, 1, 3)) FROM wo_PurchaseOrder").toInt(), 2);
    // Each condition must match exactly that many orders; a failing row prints its condition. The
    // rows can overlap, e.g. an order received in part and then cancelled may fall under both the
    // GRNNo row and the CancelBy row.
    const std::pair<const char *, int> states[] = {
        {"Authorise = 0 AND CancelBy IS NULL", 1},
        {"Authorise = -1 AND CancelBy IS NULL AND GRNNo IS NULL", 1},
        {"Authorise = -1 AND GRNNo IS NOT NULL", 4},
        {"Authorise = 0 AND CancelBy IS NOT NULL", 1},
        {"Authorise = -1 AND CancelBy IS NOT NULL", 1},
        {"EXISTS (SELECT 1 FROM dict_trans t WHERE t.PONO = wo_PurchaseOrder.PONo AND t.Qty < 0)", 1},
    };
    for (const auto &[state, orders] : states)
        QVERIFY2(scalar(db, QString("SELECT COUNT(*) FROM wo_PurchaseOrder WHERE %1").arg(state)).toInt() ==
                     orders,
                 state);
}

void TestKarvAdmin::encodeDecodeRoundTrip_data()
{
    QTest::addColumn<QByteArray>("clear");
    QTest::addColumn<QStringList>("keyArgs");
    // The three rows are the default key, a key given with --key, and empty input.
    QTest::newRow("default key") << QByteArray("karv") << QStringList();
    QTest::newRow("own key") << QByteArray("it's a long server password") << QStringList{"--key", "k3y"};
    QTest::newRow("empty") << QByteArray() << QStringList();
}

void TestKarvAdmin::encodeDecodeRoundTrip()
{
    QFETCH(QByteArray, clear);
    QFETCH(QStringList, keyArgs);
    const Run enc = admin(QStringList{"encode-password"} + keyArgs, clear + "\n");
    QCOMPARE(enc.code, 0);
    const QByteArray hex = enc.out.trimmed();
    // The tool's hex must equal the library's encoding with the default key when none is given, or
    // otherwise with the value after --key.
    QCOMPARE(hex, CipherEncodeHex(clear, keyArgs.isEmpty() ? QByteArray("48260") : keyArgs.last().toUtf8()));
    const Run dec = admin(QStringList{"decode-password"} + keyArgs, hex + "\n");
    QCOMPARE(dec.code, 0);
    // For empty input the decoded output is just "\n".
    QCOMPARE(dec.out, clear + "\n");
}

void TestKarvAdmin::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("non-hex") << QStringList{"decode-password"} << QByteArray("12zz\n")
                             << QByteArray("Error: not a Hex String");
    QTest::newRow("password argument")
        << QStringList{"create-db", "--postgres", "--database", "d", "--password", "x"} << QByteArray()
        << QByteArray("never taken from the command line");
    QTest::newRow("unknown command") << QStringList{"drop-db"} << QByteArray()
                                     << QByteArray("unknown command");
    QTest::newRow("no path") << QStringList{"create-db"} << QByteArray("pw\n")
                             << QByteArray("needs one database file");
    QTest::newRow("bad port") << QStringList{"upgrade-db", "--postgres", "--database", "d", "--port", "http"}
                              << QByteArray() << QByteArray("--port");
    QTest::newRow("upgrade of a missing file")
        << QStringList{"upgrade-db", "/nonexistent/karv.db"} << QByteArray() << QByteArray("does not exist");
}

void TestKarvAdmin::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    const Run r = admin(args, input);
    // Every row must exit nonzero with one prefixed line and print nothing on standard output.
    QVERIFY(r.code > 0);
    QVERIFY2(oneLine(r.err), r.err.constData());
    QVERIFY2(r.err.contains(expected), r.err.constData());
    QVERIFY(r.out.isEmpty());
    // The upgrade of a missing file must not create it.
    QVERIFY(!QFile::exists("/nonexistent/karv.db"));

    // Run again for every row: --help exits 0 and names both create-db and --force.
    const Run help = admin({"--help"});
    QCOMPARE(help.code, 0);
    QVERIFY(help.out.contains("create-db"));
    QVERIFY(help.out.contains("--force"));
}

void TestKarvAdmin::createsOnPostgres()
{
    if (qEnvironmentVariableIsEmpty("KARV_TEST_PG"))
        QSKIP("KARV_TEST_PG is not set");
    const QString schema = QStringLiteral("t_admin_%1").arg(QCoreApplication::applicationPid());
    QSqlDatabase db = AdminTool::server("pg");
    QVERIFY(db.open());
    QSqlQuery q(db);
    QVERIFY(AdminTool::freshSchema(db, schema));

    // The server password travels in the environment; the tool works in the fresh schema.
    QProcessEnvironment env = AdminTool::serverEnvironment(schema);
    const QStringList server = AdminTool::serverArguments();
    const Run r = admin(QStringList{"create-db", "--demo"} + server, "pw\n", env);
    QVERIFY2(r.code == 0, r.err.constData());
    QVERIFY(q.exec(QString("SELECT COUNT(*) FROM %1.base_assets").arg(schema)) && q.next());
    QVERIFY(q.value(0).toInt() > 0);
    QVERIFY(q.exec(QString("SELECT COUNT(*) FROM %1.StockbalanceQuery WHERE Balance < 0").arg(schema)) &&
            q.next());
    QCOMPARE(q.value(0).toInt(), 0);

    // A second create is refused; an upgrade finds nothing to do.
    const Run again = admin(QStringList{"create-db"} + server, "pw\n", env);
    QVERIFY(again.code > 0);
    QVERIFY(oneLine(again.err));
    const Run upgrade = admin(QStringList{"upgrade-db"} + server, QByteArray(), env);
    QVERIFY2(upgrade.code == 0, upgrade.err.constData());
    QVERIFY(upgrade.out.contains("up to date"));
    // A wrong server password is one clear line.
    env.insert("PGPASSWORD", "certainly-wrong");
    const Run wrong = admin(QStringList{"upgrade-db"} + server, QByteArray(), env);
    QVERIFY(wrong.code > 0);
    QVERIFY2(oneLine(wrong.err) && wrong.err.contains("password"), wrong.err.constData());
    // The wrong password must not be echoed into the error.
    QVERIFY(!wrong.err.contains("certainly-wrong"));

    QVERIFY(q.exec(QString("DROP SCHEMA %1 CASCADE").arg(schema)));
}

void TestKarvAdmin::leftoversOfAKilledRunAreClearedByTheNext()
{
    const QString path = m_dir.filePath("killed.db");
    const QString partial = path + ".partial";
    // A run stopped half way: its file (and the administrator's password hash in it) stays behind.
    QVERIFY(killHalfWay({"create-db", "--demo", path}, "pw\n", QProcessEnvironment::systemEnvironment(),
                        [&] { return QFileInfo(partial).size() > 0; }));
    QVERIFY(QFile::exists(partial));
    QVERIFY(!QFile::exists(path));
    // And litter of any age beside it.
    for (const char *suffix : {"-wal", "-shm"}) {
        QFile f(partial + suffix);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("stale");
    }

    const Run r = admin({"create-db", path}, "pw2\n");
    QVERIFY2(r.code == 0, r.err.constData());
    // Only the finished database remains.
    QCOMPARE(QDir(m_dir.path()).entryList({"killed.db*"}, QDir::Files), QStringList{"killed.db"});
    // The administrator's hash comes from the second run's password, so nothing of the killed run
    // survived.
    QVERIFY(PasswordHash::verify(
        scalar(openFile(path), "SELECT Password FROM base_employees WHERE EmployeeNO = 'admin'").toString(),
        "pw2"));

    // A partial file that a run still works on is not litter: refused, and left to that run.
    const QString busy = m_dir.filePath("busy.db");
    QFile held(busy + ".partial");
    QVERIFY(held.open(QIODevice::WriteOnly));
    held.write("being built");
    held.flush();
    // An exclusive flock on the partial file stands in for a run that is still building it. The
    // tool must exit with code 3, mention another run, and make no database.
    QCOMPARE(::flock(held.handle(), LOCK_EX), 0);
    const Run refused = admin({"create-db", busy}, "pw\n");
    QCOMPARE(refused.code, 3);
    QVERIFY2(oneLine(refused.err) && refused.err.contains("another run"), refused.err.constData());
    QVERIFY(!QFile::exists(busy));
    // Closing the file releases the lock; the file's content must still be what this test wrote.
    held.close();
    QFile left(busy + ".partial");
    QVERIFY(left.open(QIODevice::ReadOnly));
    QCOMPARE(left.readAll(), QByteArray("being built"));
}

void TestKarvAdmin::filesHoldingPasswordHashesAreOwnerOnly()
{
    // With umask 022 a new file would normally be 0644, so 0600 shows the tool sets the mode
    // itself.
    const mode_t before = ::umask(022);
    // The tool's file.
    const QString made = m_dir.filePath("made.db");
    const Run r = admin({"create-db", made}, "pw\n");
    QVERIFY2(r.code == 0, r.err.constData());
    QVERIFY(ownerOnly(made));

    // The file while it is built, and its journal, also when a stale one was readable by all.
    const QString path = m_dir.filePath("built.db");
    QFile stale(path + ".partial");
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    // The stale partial file starts as 0644, to show the build tightens a file it finds.
    QVERIFY(stale.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                 QFileDevice::ReadOther));
    QStringList whileBuilt;
    // The callback runs while the database is being built. databaseName() is then the file under
    // construction, and it and its -wal are checked from inside.
    NewDatabase::createSqlite(path, "pw", [&](QSqlDatabase db) {
        QSqlQuery(db).exec("CREATE TABLE scratch (x)"); // so that the journal exists
        for (const char *suffix : {"", "-wal"})
            if (!ownerOnly(db.databaseName() + suffix))
                whileBuilt << db.databaseName() + suffix;
    });
    ::umask(before);
    // These checks run after the umask has been restored.
    QVERIFY2(whileBuilt.isEmpty(), qPrintable(whileBuilt.join(", ")));
    QVERIFY(ownerOnly(path));
}

void TestKarvAdmin::unfinishedServerDatabaseIsRedoneOnlyWithForce()
{
    if (qEnvironmentVariableIsEmpty("KARV_TEST_PG"))
        QSKIP("KARV_TEST_PG is not set");
    const QString schema = QStringLiteral("t_redo_%1").arg(QCoreApplication::applicationPid());
    QSqlDatabase db = AdminTool::server("pgredo");
    QVERIFY(db.open());
    QSqlQuery q(db);
    QVERIFY(AdminTool::freshSchema(db, schema));
    const QProcessEnvironment env = AdminTool::serverEnvironment(schema);
    const QStringList server = AdminTool::serverArguments();
    // Substitutes the schema into the query and is true when the first value is above 0.
    auto has = [&](const QString &sql) {
        return q.exec(sql.arg(schema)) && q.next() && q.value(0).toInt() > 0;
    };
    const QString schemaMade("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = '%1' AND "
                             "table_name = 'karv_schema'");
    const QString plantIn("SELECT COUNT(*) FROM %1.base_workorders");

    // A plant generation stopped while its rows go in: the schema is there, the plant is not.
    QVERIFY(killHalfWay(QStringList{"generate-plant", "--scale", "0.05"} + server, "pw\n", env,
                        [&] { return has(schemaMade); }));
    QVERIFY(!has(plantIn));

    // Refused with the way out, until the server has let go of the stopped run.
    Run again;
    QElapsedTimer t;
    t.start();
    // Tries again every 100 ms for up to 10 s while the server still reports the killed run. The
    // comma expression sleeps and then yields true, so the loop goes on. The refusal that follows
    // must be exit code 3 and name --force.
    do {
        again = admin(QStringList{"create-db"} + server, "pw\n", env);
    } while (again.err.contains("another run") && t.elapsed() < 10000 && (QThread::msleep(100), true));
    QCOMPARE(again.code, 3);
    QVERIFY2(oneLine(again.err) && again.err.contains("--force"), again.err.constData());

    // --force starts over.
    const Run redone = admin(QStringList{"create-db", "--force"} + server, "pw2\n", env);
    QVERIFY2(redone.code == 0, redone.err.constData());
    // After --force the unfinished marker view is gone.
    QVERIFY(!has(QStringLiteral("SELECT COUNT(*) FROM information_schema.views WHERE table_schema = '%1' AND "
                                "table_name = 'karv_unfinished'")));
    // create-db makes no plant, so no work orders are expected.
    QVERIFY(!has(plantIn));
    const QString adminHash =
        QStringLiteral("SELECT Password FROM %1.base_employees WHERE EmployeeNO = 'admin'");
    QVERIFY(q.exec(adminHash.arg(schema)) && q.next());
    QVERIFY(PasswordHash::verify(q.value(0).toString(), "pw2"));

    // A finished database is never emptied, --force or not.
    const Run finished =
        admin(QStringList{"generate-plant", "--force", "--scale", "0.001"} + server, "pw3\n", env);
    QCOMPARE(finished.code, 3);
    QVERIFY2(finished.err.contains("already holds a karv database"), finished.err.constData());
    QVERIFY(q.exec(adminHash.arg(schema)) && q.next());
    QVERIFY(PasswordHash::verify(q.value(0).toString(), "pw2"));

    QVERIFY(q.exec(QString("DROP SCHEMA %1 CASCADE").arg(schema)));
}

void TestKarvAdmin::widePasswordsRoundTripThroughConnectionIni_data()
{
    QTest::addColumn<QByteArray>("clear"); // as typed into encode-password
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("password"); // what reaches the server
    QTest::newRow("UTF-8") << QByteArray(kWidePassword) << QString() << QString::fromUtf8(kWidePassword);
    QTest::newRow("UTF-8 with its own key")
        << QByteArray(kWidePassword) << QString::fromUtf8("schlüssel") << QString::fromUtf8(kWidePassword);
    // A password scrambled as 8-bit text elsewhere keeps working.
    QTest::newRow("8-bit text") << QByteArray("p\xe4ss") << QString() << QString::fromUtf8("päss");
}

void TestKarvAdmin::widePasswordsRoundTripThroughConnectionIni()
{
    QFETCH(QByteArray, clear);
    QFETCH(QString, key);
    QFETCH(QString, password);
    const QStringList keyArgs = key.isEmpty() ? QStringList() : QStringList{"--key", key};
    const Run enc = admin(QStringList{"encode-password"} + keyArgs, clear + "\n");
    QCOMPARE(enc.code, 0);

    QTemporaryDir home;
    // KARV_HOME points Settings at the temporary folder. It is unset again right after reading,
    // before any comparison can return early.
    qputenv("KARV_HOME", home.path().toUtf8());
    QFile ini(Settings::connectionIniPath());
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The encoded password goes under pass, and a cipherkey line is added only when the row has
    // its own key.
    ini.write("[connection]\ndriver=postgres\ndatabase=karv\npass=" + enc.out.trimmed() + "\n" +
              (key.isEmpty() ? QByteArray() : "cipherkey=" + key.toUtf8() + "\n"));
    ini.close();
    const Settings::Connection c = Settings::readConnection();
    qunsetenv("KARV_HOME");
    // The unscrambled password, passed through BuildConnectionString, must be exactly the row's
    // expected text.
    QCOMPARE(BuildConnectionString(c, Settings::unscramble(c.pass, c.cipherKey)).password, password);

    // enc.out is passed as it is, trailing newline included.
    const Run dec = admin(QStringList{"decode-password"} + keyArgs, enc.out);
    QCOMPARE(dec.out, clear + "\n");
}

void TestKarvAdmin::widePasswordsReachTheServer()
{
    if (qEnvironmentVariableIsEmpty("KARV_TEST_PG"))
        QSKIP("KARV_TEST_PG is not set");
    const QString schema = QStringLiteral("t_widepw_%1").arg(QCoreApplication::applicationPid());
    QSqlDatabase db = AdminTool::server("pgwide");
    QVERIFY(db.open());
    const QString password = QString::fromUtf8(kWidePassword);
    ServerRole role(db, password);
    // Skipped, not failed, when the server connection may not create roles.
    if (!role.made)
        QSKIP("the test server's role may not create roles (ALTER ROLE … CREATEROLE)");
    QSqlQuery q(db);
    QVERIFY(AdminTool::freshSchema(db, schema));
    // The new role needs rights on the schema to build the database there.
    QVERIFY(q.exec(QString("GRANT ALL ON SCHEMA %1 TO %2").arg(schema, role.name)));

    QStringList server = AdminTool::serverArguments();
    // Only the value after --user changes, so the tool connects as the new role.
    server[server.indexOf("--user") + 1] = role.name;
    // The password in the environment: the new database is made as that role.
    QProcessEnvironment env = AdminTool::serverEnvironment(schema);
    env.insert("PGPASSWORD", password);
    const Run made = admin(QStringList{"create-db"} + server, "pw\n", env);
    QVERIFY2(made.code == 0, made.err.constData());
    // The password in a file.
    QFile file(m_dir.filePath("server-password"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(password.toUtf8() + "\n");
    file.close();
    // With PGPASSWORD removed, the file is the only source of the password.
    env.remove("PGPASSWORD");
    const Run upgraded =
        admin(QStringList{"upgrade-db"} + server + QStringList{"--password-file", file.fileName()}, {}, env);
    QVERIFY2(upgraded.code == 0 && upgraded.out.contains("up to date"), upgraded.err.constData());

    QVERIFY(q.exec(QString("DROP SCHEMA %1 CASCADE").arg(schema)));
}

QTEST_GUILESS_MAIN(TestKarvAdmin)
#include "tst_karvadmin.moc"
