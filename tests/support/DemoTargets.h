#pragma once

#include "data/Dialect.h"
#include "support/AdminTool.h"
#include "support/PdfText.h"

#include <QCoreApplication>
#include <QMap>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlError>
#include <QTemporaryDir>
#include <functional>

// A demo database made by karv-admin, as a site makes one, on each engine a test asks for, and a
// connection of the test to it; for tests that run the tool's commands against it.
struct DemoTarget {
    QStringList where; // the tool's arguments that name the database
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QSqlDatabase db;
};

class DemoTargets
{
public:
    // name: a short word for this test's connections and its schema on the test server; fill: rows the
    // test adds to each demo database once it is made.
    explicit DemoTargets(const QString &name, std::function<void(QSqlDatabase)> fill = {})
        : m_name(name), m_fill(std::move(fill))
    {
    }
    ~DemoTargets()
    {
        if (m_targets.contains(QStringLiteral("postgres")))
            QSqlQuery(m_targets[QStringLiteral("postgres")].db)
                .exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_schema));
    }

    // The engine's demo database, made on first use.
    DemoTarget &target(const QString &engine)
    {
        if (m_targets.contains(engine))
            return m_targets[engine];
        DemoTarget t;
        if (engine == QLatin1String("postgres")) {
            m_schema = QStringLiteral("t_%1_%2").arg(m_name).arg(QCoreApplication::applicationPid());
            t.db = AdminTool::server(m_name + QStringLiteral("_pg"));
            if (!t.db.open() || !AdminTool::freshSchema(t.db, m_schema))
                qFatal("the test server refused: %s", qPrintable(t.db.lastError().text()));
            t.env = AdminTool::serverEnvironment(m_schema);
            t.where = AdminTool::serverArguments();
            if (AdminTool::admin(QStringList{"create-db", "--demo"} + t.where, "pw\n", t.env).code != 0)
                qFatal("create-db --demo failed on the server");
            QSqlQuery(t.db).exec(QStringLiteral("SET search_path TO %1, public").arg(m_schema));
        } else {
            const QString path = m_dir.filePath(QStringLiteral("demo.db"));
            if (AdminTool::admin({"create-db", path, "--demo"}, "pw\n").code != 0)
                qFatal("create-db --demo failed");
            t.where = QStringList{path};
            t.db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name + QStringLiteral("_sqlite"));
            t.db.setDatabaseName(path);
            if (!t.db.open())
                qFatal("cannot open %s", qPrintable(path));
        }
        Dialect::forDatabase(t.db)->prepareConnection(t.db);
        if (m_fill)
            m_fill(t.db);
        return m_targets[engine] = t;
    }

    // Runs "karv-admin report NO …" (args: the number, then its options) into a PDF of the test's folder;
    // the PDF's text, or an empty text when the tool failed. rows: the rows the tool says it wrote.
    QString report(const DemoTarget &t, const QString &engine, const QStringList &args,
                   qint64 *rows = nullptr)
    {
        static int n = 0;
        const QString out = m_dir.filePath(QStringLiteral("%1-%2-%3.pdf").arg(engine, args.first()).arg(++n));
        const AdminTool::Run r = AdminTool::admin(QStringList{"report", args.first()} + t.where +
                                                      args.mid(1) + QStringList{"--out", out},
                                                  {}, t.env);
        if (r.code != 0) {
            qWarning("%s", r.err.constData());
            return QString();
        }
        if (rows) {
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(\\d+) rows")).match(r.err);
            *rows = m.hasMatch() ? m.captured(1).toLongLong() : -1;
        }
        return pdfText(out);
    }

    QString folder() const { return m_dir.path(); }

private:
    QString m_name;
    std::function<void(QSqlDatabase)> m_fill;
    QTemporaryDir m_dir;
    QMap<QString, DemoTarget> m_targets;
    QString m_schema;
};
