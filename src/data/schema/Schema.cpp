/*
 * Builds a karv schema from TableCatalogue and the bundled views, and keeps an existing one
 * current. tableStatements turns each table definition into CREATE TABLE and CREATE INDEX text in
 * the dialect's types. createDatabase runs the dialect's prologue and then, in one transaction,
 * the tables, the views, the version row, the seed, the counter adjustment, the reference data and
 * the administrator. ensureCurrent compares the stored version and reference digest with this
 * program's; only on a difference does it take the karv_schema lock, read them again and apply
 * upgrades and refresh before committing.
 */
#include "data/schema/Schema.h"

#include "data/DbError.h"
#include "data/Dialect.h"
#include "data/PasswordHash.h"
#include "data/TableCatalogue.h"
#include "data/TransactionGuard.h"
#include "data/schema/ReferenceData.h"
#include "data/schema/Upgrades.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTextStream>

namespace
{

QString readResource(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Missing schema resource %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

QString constraintName(const QString &prefix, const QString &table, const QString &column)
{
    QString n = prefix + QLatin1Char('_') + table + QLatin1Char('_') + column;
    // E.g. a 70-character name keeps its first 50 characters, then '_' and 8 hex digits of its
    // MD5: 59 in all. The hash keeps apart two long names that share their first 50 characters.
    if (n.size() > 60) {
        const QByteArray h = QCryptographicHash::hash(n.toUtf8(), QCryptographicHash::Md5).toHex().left(8);
        n = n.left(50) + QLatin1Char('_') + QString::fromLatin1(h);
    }
    return n.toLower();
}

QStringList statementsOf(const QString &resource)
{
    // Statements are separated by a line holding only ";". "--" lines are comments.
    QStringList out;
    QString current;
    // Splits like ReferenceData::seedFixed, except that each statement is trimmed; a last
    // statement without a ";" line is kept as well.
    for (const QString &line : readResource(resource).split(QLatin1Char('\n'))) {
        if (line.trimmed() == QLatin1String(";")) {
            if (!current.trimmed().isEmpty())
                out << current.trimmed();
            current.clear();
        } else if (!line.trimmed().startsWith(QLatin1String("--"))) {
            current += line + QLatin1Char('\n');
        }
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

void exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DbError(DbError::errorText(q.lastError()) + QStringLiteral("\n") + sql.left(300),
                      q.lastError());
}

const char *const kVersionTable = "karv_schema";

int storedVersion(QSqlDatabase &db)
{
    QSqlQuery q(db);
    // -1 when the table is missing or unreadable or has no row; ensureCurrent treats that as a
    // database karv did not make.
    if (!q.exec(QStringLiteral("SELECT version FROM karv_schema")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

} // namespace

namespace Schema
{

int currentVersion()
{
    return Upgrades::latestVersion();
}

QStringList tableStatements(const Dialect &dialect)
{
    QStringList out;
    for (const TableCatalogue::TableDef &t : TableCatalogue::tables()) {
        QStringList parts;
        for (const TableCatalogue::ColumnDef &c : t.columns) {
            QString d = TableCatalogue::sqlName(c.name) + QLatin1Char(' ') + dialect.columnType(c.type);
            // An AutoNumber key gets no PRIMARY KEY clause here; what its column type carries is
            // left to dialect.columnType.
            if (c.primaryKey && c.type != ColumnType::AutoNumber)
                d += QStringLiteral(" PRIMARY KEY");
            if (c.unique)
                d += QStringLiteral(" UNIQUE");
            if (c.notNull)
                d += QStringLiteral(" NOT NULL");
            // Yes/no columns default to 0 unless a default is given, and accept only -1 and 0, the
            // values yesNoValue writes.
            if (c.type == ColumnType::YesNo)
                d += QStringLiteral(" DEFAULT %1 CONSTRAINT %2 CHECK (%3 IN (-1, 0))")
                         .arg(c.defaultValue.isEmpty() ? QStringLiteral("0") : c.defaultValue,
                              constraintName(QStringLiteral("yn"), t.name, c.name),
                              TableCatalogue::sqlName(c.name));
            else if (!c.defaultValue.isEmpty())
                d += QStringLiteral(" DEFAULT ") + c.defaultValue;
            // E.g. length 40 gives CHECK (length(col) <= 40) under a named constraint; a length of
            // 0 adds no check.
            if (c.type == ColumnType::Text && c.length > 0)
                d += QStringLiteral(" CONSTRAINT %1 CHECK (length(%2) <= %3)")
                         .arg(constraintName(QStringLiteral("len"), t.name, c.name),
                              TableCatalogue::sqlName(c.name))
                         .arg(c.length);
            if (!c.references.isEmpty())
                d += QStringLiteral(" REFERENCES ") + c.references;
            // Deferred references are checked at commit, so a row may go in before the row it
            // points to within one transaction.
            if (c.deferred)
                d += QStringLiteral(" DEFERRABLE INITIALLY DEFERRED");
            parts << d;
        }
        parts += t.tableConstraints;
        out << QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(t.name, parts.join(QStringLiteral(",\n  ")));
        QVector<QStringList> indexes = t.indexes;
        // A column that leads a composite index or key is served by it; a second index would only
        // slow down inserts.
        auto leads = [&t](const QString &column) {
            // Looks only at the table's own composite indexes and constraint columns, not at the
            // single-column indexes added below.
            for (const QStringList &cols : t.indexes + t.constraintColumns)
                if (cols.first().compare(column, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        for (const TableCatalogue::ColumnDef &c : t.columns)
            if (c.indexed && !c.primaryKey && !c.unique && !leads(TableCatalogue::sqlName(c.name)))
                indexes.append({TableCatalogue::sqlName(c.name)});
        QStringList seen;
        for (const QStringList &cols : indexes) {
            // Duplicates are dropped by their lower-cased column list, so "A,B" and "a,b" give one
            // index.
            const QString key = cols.join(QLatin1Char(',')).toLower();
            if (seen.contains(key))
                continue;
            seen << key;
            // Quotes leave the index name, e.g. columns "a" and b on table t give ix_t_a_b.
            QString colNames = cols.join(QLatin1Char('_'));
            colNames.remove(QLatin1Char('"'));
            out << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                       .arg(constraintName(QStringLiteral("ix"), t.name, colNames), t.name,
                            cols.join(QStringLiteral(", ")));
        }
    }
    return out;
}

QStringList viewStatements()
{
    return statementsOf(QStringLiteral(":/schema/views.sql"));
}

QStringList viewNames()
{
    // Only statements that begin with CREATE VIEW and a plain word name count; the names come back
    // lower-cased.
    static const QRegularExpression re(QStringLiteral("^CREATE\\s+VIEW\\s+(\\w+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (const QString &s : viewStatements()) {
        const auto m = re.match(s);
        if (m.hasMatch())
            names << m.captured(1).toLower();
    }
    return names;
}

void createDatabase(QSqlDatabase db, const Dialect &dialect, const QString &adminPassword)
{
    if (!dialect.existingTables(db).isEmpty())
        throw DbError(QStringLiteral("The database is not empty; a new database needs an empty one."));
    // The prologue runs before and outside the transaction, so it stays in place if a later step
    // fails.
    for (const QString &s : dialect.schemaPrologue())
        exec(db, s);
    // Everything up to commit is one transaction; a throw leaves the guard to roll it back on
    // destruction.
    TransactionGuard tx(db);
    for (const QString &s : tableStatements(dialect))
        exec(db, s);
    for (const QString &s : viewStatements())
        exec(db, s);
    exec(db, QStringLiteral("CREATE TABLE %1 (version INTEGER NOT NULL, reference_hash VARCHAR(64))")
                 .arg(QLatin1String(kVersionTable)));
    {
        QSqlQuery q(db);
        // reference_hash starts NULL, which never equals a digest; refresh below fills it in.
        q.prepare(QStringLiteral("INSERT INTO karv_schema (version, reference_hash) VALUES (:v, NULL)"));
        q.bindValue(QStringLiteral(":v"), currentVersion());
        if (!q.exec())
            throw DbError(q.lastError());
    }
    ReferenceData::seedFixed(db);
    // The seed gives dictionaries their fixed codes; new rows must number on after them.
    for (const TableCatalogue::TableDef &t : TableCatalogue::tables())
        for (const TableCatalogue::ColumnDef &c : t.columns)
            if (c.type == ColumnType::AutoNumber)
                dialect.afterExplicitIds(db, t.name, c.name);
    ReferenceData::refresh(db);
    // The plain password is hashed here; only the hash goes to the table.
    ReferenceData::createAdministrator(db, PasswordHash::hash(adminPassword));
    tx.commit();
    // No ANALYZE here: statistics of nearly empty tables (one employee, eight statuses) would
    // keep telling SQLite to scan them long after they have grown. Without statistics it
    // assumes large tables and uses the indexes; bulk loads run ANALYZE when they finish.
}

void ensureCurrent(QSqlDatabase db, const Dialect &dialect)
{
    // Applied twice: to the unlocked read and to the read under the lock, as another seat may
    // change the version between them.
    auto check = [&dialect, &db](int version) {
        if (version < 0) {
            // Tell a wrong file from an unreadable one: the engine's own error comes first.
            dialect.existingTables(db);
            throw DbError(QStringLiteral("This database was not made by karv (it has no schema version)."));
        }
        if (version > currentVersion())
            throw DbError(
                QStringLiteral("This database (version %1) is newer than this program (version %2): "
                               "open it with a newer karv.")
                    .arg(version)
                    .arg(currentVersion()));
    };
    const int version = storedVersion(db);
    check(version);
    // Fast path without lock or transaction, e.g. version 7 stored, 7 current and an equal digest.
    if (version == currentVersion() && ReferenceData::isCurrent(db))
        return;

    // Seats that start together after a new program was installed: the first takes the schema's lock
    // and does the work, the others wait for it and then find it done.
    TransactionGuard tx(db);
    // karv_schema's own name serves as the counter, taken alone, so one seat at a time runs the
    // steps below.
    tx.lockCounter(QLatin1String(kVersionTable));
    // With two seats on version 5 and current 6, the second waits for the lock, reads 6 here and
    // skips the upgrade.
    const int locked = storedVersion(db);
    check(locked);
    if (locked < currentVersion()) {
        // Upgrades start from the version read under the lock, and the new number is written in
        // the same transaction.
        Upgrades::apply(db, dialect, locked);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE karv_schema SET version = :v"));
        q.bindValue(QStringLiteral(":v"), currentVersion());
        if (!q.exec())
            throw DbError(q.lastError());
    }
    // Runs even when no upgrade was due, since a changed digest alone also passes the fast path.
    ReferenceData::refreshIfChanged(tx, db);
    tx.commit();
}

} // namespace Schema
