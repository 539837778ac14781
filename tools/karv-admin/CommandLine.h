#pragma once

#include "data/Settings.h"

#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What the report and import commands of karv-admin share: their options, the database they work on (a
// file, or --postgres with --host --port --database --user --password-file) and its connection.

// A usage error: its line goes to stderr and the command exits 2.
struct Usage {
    QString text;
};

struct CommandLine {
    QSet<QString> flags; // the options without a value that were given
    QStringList positional;
    QMap<QString, QString> values;
    bool flag(const char *name) const { return flags.contains(QLatin1String(name)); }
};

// Reads the arguments after "karv-admin COMMAND". flagNames are the options without a value, valueNames
// those with one; --postgres and the server's options are known to every command. Throws Usage for an
// unknown option, a missing or repeated value, and a password given on the command line.
CommandLine parseCommandLine(const QStringList &args, const QString &command, const QStringList &flagNames,
                             const QStringList &valueNames);

// The database named by the command line: the one file among `files`, or the server of --postgres (its
// password from --password-file or PGPASSWORD). Throws Usage.
ConnectionOptions connectionOf(const CommandLine &c, const QStringList &files, const QString &command);

class Report;
// Writes the report as a PDF beside out and moves it into place when complete, so a failed run leaves
// no half file: the pages written, or -1 with *error set.
int writePdfInPlace(const Report &report, const QString &out, QString *error);

// A connection to the database brought up to the program's schema, closed and forgotten on every way out.
class AdminConnection
{
public:
    AdminConnection(const ConnectionOptions &o, const QString &purpose);
    ~AdminConnection();
    AdminConnection(const AdminConnection &) = delete;
    AdminConnection &operator=(const AdminConnection &) = delete;
    QSqlDatabase db() const { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};
