#pragma once

#include "support/TestDb.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <csignal>
#include <sys/resource.h>

// Running the built karv-admin (its path is KARV_ADMIN, set by the tools tests' build) as a user does,
// and the PostgreSQL schema of the test server that a run of it is pointed at.
namespace AdminTool
{

struct Run {
    int code = -1; // -1: did not start or did not end normally
    QByteArray out, err;
};

// Runs the tool with the arguments and standard input. A positive file size limit makes writes past it
// fail (EFBIG) instead of killing the tool.
inline Run admin(const QStringList &args, const QByteArray &input = QByteArray(),
                 const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                 qint64 fileSizeLimit = 0)
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (fileSizeLimit > 0)
        p.setChildProcessModifier([fileSizeLimit] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    p.start(QStringLiteral(KARV_ADMIN), args);
    if (!p.waitForStarted())
        return {};
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(300000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// A connection to the test server (KARV_TEST_PG), not yet opened.
inline QSqlDatabase server(const QString &connectionName)
{
    const auto o = TestDb::pgOptions();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(o.value(QStringLiteral("host")));
    db.setPort(o.value(QStringLiteral("port")).toInt());
    db.setDatabaseName(o.value(QStringLiteral("dbname")));
    db.setUserName(o.value(QStringLiteral("user")));
    db.setPassword(o.value(QStringLiteral("password")));
    return db;
}

// Drops the schema if it is there and makes it again, empty. False when the server refused.
inline bool freshSchema(QSqlDatabase db, const QString &schema)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SET client_min_messages TO warning")) &&
           q.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema)) &&
           q.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema));
}

// The tool's options that name the test server; its password travels in the environment.
inline QStringList serverArguments()
{
    const auto o = TestDb::pgOptions();
    return {
        QStringLiteral("--postgres"),      QStringLiteral("--host"),        o.value(QStringLiteral("host")),
        QStringLiteral("--port"),          o.value(QStringLiteral("port")), QStringLiteral("--database"),
        o.value(QStringLiteral("dbname")), QStringLiteral("--user"),        o.value(QStringLiteral("user"))};
}

// The environment of a run of the tool that works in the schema of the test server.
inline QProcessEnvironment serverEnvironment(const QString &schema)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), TestDb::pgOptions().value(QStringLiteral("password")));
    env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c search_path=%1,public").arg(schema));
    return env;
}

} // namespace AdminTool
