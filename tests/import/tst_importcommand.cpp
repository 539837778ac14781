// karv-admin import as a user runs it: templates, exit statuses and the refusal report. SQLite only:
// the command differs between engines only in the connection, and the import itself runs on both
// engines in tst_import.
#include "support/AdminTool.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

AdminTool::Run admin(const QStringList &args)
{
    return AdminTool::admin(args, "import-admin\n");
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

int count(const QString &dbPath, const QString &sql)
{
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(dbPath);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                n = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return n;
}

} // namespace

class TestImportCommand : public QObject
{
    Q_OBJECT

private slots:
    void importsRefusesAndReportsByExitStatus();
};

void TestImportCommand::importsRefusesAndReportsByExitStatus()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("plant.db"));
    QCOMPARE(admin({"create-db", db}).code, 0);

    const QString templ = dir.filePath(QStringLiteral("locations.xlsx"));
    QCOMPARE(admin({"import", "--template", "locations", templ}).code, 0);
    // The template's example row is a location that can be imported as it stands; a dry run keeps nothing.
    AdminTool::Run dry = admin({"import", "locations", templ, db, "--dry-run"});
    QCOMPARE(dry.code, 0);
    QVERIFY(dry.out.isEmpty());
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_location"), 0);
    QCOMPARE(admin({"import", "locations", templ, db}).code, 0);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_location"), 1);

    // One good row among refused ones: exit 4, one line per refusal, nothing written.
    const QString bad = dir.filePath(QStringLiteral("bad.csv"));
    write(bad,
          "LocationNo;LocationDescription;DeptNo\r\nL-200;Fine;\r\nl-100;Taken;\r\nL-300;No dept;XX\r\n");
    const AdminTool::Run refused = admin({"import", "locations", bad, db});
    QCOMPARE(refused.code, 4);
    const QList<QByteArray> lines = refused.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0).startsWith("3\tLocationNo\tMESSAGE_DATAHASEXISTS\tl-100\t"), lines.at(0));
    QVERIFY2(lines.at(1).startsWith("4\tDeptNo\tMESSAGE_ERROR_DATAHASMAIN\tXX\t"), lines.at(1));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_location"), 1);

    // Usage: an unknown kind, no database, an option of workbooks on a CSV file.
    QCOMPARE(admin({"import", "rockets", bad, db}).code, 2);
    QCOMPARE(admin({"import", "locations", bad}).code, 2);
    QCOMPARE(admin({"import", "locations", bad, db, "--sheet", "x"}).code, 2);
    // A file that is no workbook cannot be read.
    write(dir.filePath(QStringLiteral("fake.xlsx")), "not a zip");
    QCOMPARE(admin({"import", "locations", dir.filePath(QStringLiteral("fake.xlsx")), db}).code, 1);
}

QTEST_GUILESS_MAIN(TestImportCommand)
#include "tst_importcommand.moc"
