/*
 * Turns the text resource tables.schema into table definitions, parsed once per process. From them
 * it builds the CREATE TABLE and CREATE INDEX statements for a given dialect, the per-table column
 * lists and the table names. Views come unchanged from views.sql, split into single statements.
 * createDatabase fills an empty database with the prologue, tables, views, the karv_schema version
 * row, reference data and the administrator. ensureCurrent reads that version row on open, runs
 * the Upgrades steps from it and then lets ReferenceData add what changed. Both the version
 * stamped at creation and the one compared on open are Upgrades::latestVersion.
 */
#include "Schema.h"

#include "../core/DbError.h"
#include "../core/Dialect.h"
#include "../core/PasswordHash.h"
#include "../core/TransactionGuard.h"
#include "ReferenceData.h"
#include "Upgrades.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTextStream>

namespace
{

// One column line of tables.schema after parsing. Names are kept as written; quoting through ident
// happens only when SQL is generated.
struct ColumnDef {
    QString name;
    ColumnType type = ColumnType::Text;
    // Set only by a "text(n)" type. tableStatements turns a positive length into a CHECK on
    // length().
    int length = 0; // text(n); 0 = unbounded
    bool primaryKey = false;
    bool unique = false;
    bool notNull = false;
    bool indexed = false;
    QString defaultValue;
    // Already in SQL form. For example, "ref customers.id" becomes "customers(id)", and a reserved
    // column is quoted, as in orders("order").
    QString references;    // "table(column)"
    bool deferred = false; // checked at commit: a parent written later in the same transaction
};

struct TableDef {
    QString name;
    QVector<ColumnDef> columns;
    // Already SQL text. columnsOf parses the PRIMARY KEY entries back out of these strings to find
    // composite-key members.
    QStringList tableConstraints;           // "PRIMARY KEY (a, b)", "UNIQUE (a, b)"
    // Kept parallel to tableConstraints, one list per constraint, so tableStatements can tell
    // which columns lead a key without parsing SQL.
    QVector<QStringList> constraintColumns; // the columns of each table constraint
    // Explicit "index (a, b)" lines only. Single-column indexes from the "index" or "ref" options
    // are added later in tableStatements.
    QVector<QStringList> indexes;
};

QString readResource(const QString &path)
{
    QFile f(path);
    // A resource that cannot be opened throws rather than yielding an empty schema, so nothing is
    // created from a blank description.
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Missing schema resource %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

// Names that both engines only accept quoted; they are stored lower-case.
QString ident(const QString &name)
{
    static const QStringList reserved{QStringLiteral("index"), QStringLiteral("order"),
                                      QStringLiteral("group"), QStringLiteral("user"),
                                      QStringLiteral("desc")};
    // Case-insensitive match, and the quoted form is always lower-case. For example, "Order"
    // becomes "order" in double quotes, so every generated reference to it uses the same spelling.
    if (reserved.contains(name.toLower()))
        return QLatin1Char('"') + name.toLower() + QLatin1Char('"');
    return name;
}

QString constraintName(const QString &prefix, const QString &table, const QString &column)
{
    // For example, prefix "len", table "staff" and column "Name" give "len_staff_name" after the
    // final lower-casing.
    QString n = prefix + QLatin1Char('_') + table + QLatin1Char('_') + column;
    // Long names are cut to 50 characters plus "_" plus the first 8 hex digits of their MD5. The
    // result is 59 characters, and distinct long names still differ.
    if (n.size() > 60) {
        const QByteArray h = QCryptographicHash::hash(n.toUtf8(), QCryptographicHash::Md5).toHex().left(8);
        n = n.left(50) + QLatin1Char('_') + QString::fromLatin1(h);
    }
    return n.toLower();
}

ColumnType parseType(const QString &token, int *length, const QString &where)
{
    static const QRegularExpression textN(QStringLiteral("^text\\((\\d+)\\)$"));
    // Lower-cased before matching, so "TEXT(40)" and "text(40)" both give Text with length 40.
    const QString t = token.toLower();
    *length = 0;
    const auto m = textN.match(t);
    if (m.hasMatch()) {
        *length = m.captured(1).toInt();
        return ColumnType::Text;
    }
    if (t == QLatin1String("text"))
        return ColumnType::Text;
    if (t == QLatin1String("memo"))
        return ColumnType::Memo;
    if (t == QLatin1String("double"))
        return ColumnType::Double;
    if (t == QLatin1String("money"))
        return ColumnType::Money;
    if (t == QLatin1String("integer"))
        return ColumnType::Integer;
    if (t == QLatin1String("smallint"))
        return ColumnType::SmallInt;
    if (t == QLatin1String("yesno"))
        return ColumnType::YesNo;
    if (t == QLatin1String("datetime"))
        return ColumnType::DateTime;
    if (t == QLatin1String("autonumber"))
        return ColumnType::AutoNumber;
    throw DbError(QStringLiteral("Unknown column type %1 at %2").arg(token, where));
}

// Accepts "(a, b)" with or without its parentheses and drops empty items. For example, "(a, , b)"
// gives ["a", "b"] and "()" gives an empty list.
QStringList splitList(const QString &inParens)
{
    QString s = inParens.trimmed();
    if (s.startsWith(QLatin1Char('(')))
        s = s.mid(1);
    if (s.endsWith(QLatin1Char(')')))
        s.chop(1);
    QStringList out;
    for (const QString &p : s.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << p.trimmed();
    return out;
}

// tables.schema: "table NAME" lines open a table; indented lines are columns
// ("Name type [pk] [unique] [notnull] [index] [default V] [ref table.column]") or table-wide
// "pk (a, b)", "unique (a, b)", "index (a, b)". "#" starts a comment.
const QVector<TableDef> &tables()
{
    // Parsed on the first call and then shared. If the lambda throws, the static stays
    // uninitialised, so the next call reads and parses the resource again.
    static const QVector<TableDef> parsed = [] {
        QVector<TableDef> out;
        const QStringList lines =
            readResource(QStringLiteral(":/schema/tables.schema")).split(QLatin1Char('\n'));
        int lineNo = 0;
        for (QString line : lines) {
            ++lineNo;
            // Everything after "#" is dropped, including inside a default value, so a default can
            // never contain "#".
            const int hash = line.indexOf(QLatin1Char('#'));
            if (hash >= 0)
                line.truncate(hash);
            line = line.trimmed();
            if (line.isEmpty())
                continue;
            const QString where = QStringLiteral("tables.schema:%1").arg(lineNo);
            // Words are split on whitespace, so every option value ("default V", "ref t.c") must
            // be one word without spaces.
            const QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")));
            const QString first = words.first().toLower();
            if (first == QLatin1String("table")) {
                TableDef t;
                // A later "table" line with the same name opens a separate TableDef rather than
                // extending the earlier one.
                t.name = words.value(1);
                out.append(t);
                continue;
            }
            if (out.isEmpty())
                throw DbError(QStringLiteral("Column outside a table at %1").arg(where));
            TableDef &t = out.last();
            // A "pk", "unique" or "index" line counts as table-wide only when it contains "(".
            // Without one, for example "index text", it is read as a column named "index".
            if ((first == QLatin1String("pk") || first == QLatin1String("unique") ||
                 first == QLatin1String("index")) &&
                line.contains(QLatin1Char('('))) {
                QStringList cols = splitList(line.mid(line.indexOf(QLatin1Char('('))));
                for (QString &c : cols)
                    c = ident(c);
                if (first == QLatin1String("index")) {
                    t.indexes.append(cols);
                } else {
                    t.tableConstraints << (first == QLatin1String("pk") ? QStringLiteral("PRIMARY KEY (")
                                                                        : QStringLiteral("UNIQUE (")) +
                                              cols.join(QStringLiteral(", ")) + QLatin1Char(')');
                    t.constraintColumns.append(cols);
                }
                continue;
            }
            ColumnDef c;
            c.name = words.value(0);
            // A missing type word gives an empty token, which parseType rejects with this line's
            // location.
            c.type = parseType(words.value(1), &c.length, where);
            for (int i = 2; i < words.size(); ++i) {
                const QString w = words.at(i).toLower();
                if (w == QLatin1String("pk"))
                    c.primaryKey = true;
                else if (w == QLatin1String("unique"))
                    c.unique = true;
                else if (w == QLatin1String("notnull"))
                    c.notNull = true;
                else if (w == QLatin1String("index"))
                    c.indexed = true;
                else if (w == QLatin1String("default") && i + 1 < words.size())
                    c.defaultValue = words.at(++i);
                else if (w == QLatin1String("ref") && i + 1 < words.size()) {
                    const QStringList ref = words.at(++i).split(QLatin1Char('.'));
                    c.references = ref.value(0) + QLatin1Char('(') + ident(ref.value(1)) + QLatin1Char(')');
                    // A referencing column is indexed by default, so lookups from the parent side
                    // do not scan the child table.
                    c.indexed = true;
                } else if (w == QLatin1String("deferred"))
                    c.deferred = true;
                else
                    throw DbError(QStringLiteral("Unknown column option %1 at %2").arg(words.at(i), where));
            }
            t.columns.append(c);
        }
        return out;
    }();
    return parsed;
}

// Splits a SQL resource into statements for the driver, which runs one statement per exec.
QStringList statementsOf(const QString &resource)
{
    // Statements are separated by a line holding only ";". "--" lines are comments.
    QStringList out;
    QString current;
    for (const QString &line : readResource(resource).split(QLatin1Char('\n'))) {
        // Only a line holding nothing but ";" ends a statement. A ";" at the end of a SQL line
        // stays part of the text.
        if (line.trimmed() == QLatin1String(";")) {
            if (!current.trimmed().isEmpty())
                out << current.trimmed();
            current.clear();
        } else if (!line.trimmed().startsWith(QLatin1String("--"))) {
            current += line + QLatin1Char('\n');
        }
    }
    // The last statement needs no closing ";" line.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

void exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    // The error carries the engine's text plus the first 300 characters of the statement that
    // failed.
    if (!q.exec(sql))
        throw DbError(DbError::errorText(q.lastError()) + QStringLiteral("\n") + sql.left(300),
                      q.lastError());
}

const char *const kVersionTable = "karv_schema";

int storedVersion(QSqlDatabase &db)
{
    QSqlQuery q(db);
    // Both a missing table and an empty table give -1. ensureCurrent treats -1 as "not a karv
    // database".
    if (!q.exec(QStringLiteral("SELECT version FROM karv_schema")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

} // namespace

namespace Schema
{

int currentVersion()
{
    // A new database is stamped with the latest upgrade step's version, so it never runs upgrades
    // on its first open.
    return Upgrades::latestVersion();
}

QStringList tableStatements(const Dialect &dialect)
{
    QStringList out;
    for (const TableDef &t : tables()) {
        QStringList parts;
        for (const ColumnDef &c : t.columns) {
            // Tables and columns are emitted in file order, and each CREATE TABLE is followed at
            // once by its own indexes.
            QString d = ident(c.name) + QLatin1Char(' ') + dialect.columnType(c.type);
            // AutoNumber columns get no PRIMARY KEY clause here, whatever their pk flag. columnsOf
            // still reports them as key columns.
            if (c.primaryKey && c.type != ColumnType::AutoNumber)
                d += QStringLiteral(" PRIMARY KEY");
            if (c.unique)
                d += QStringLiteral(" UNIQUE");
            if (c.notNull)
                d += QStringLiteral(" NOT NULL");
            // YesNo holds -1 or 0 and defaults to 0 unless given. For example, column Active of
            // table staff gives "DEFAULT 0 CONSTRAINT yn_staff_active CHECK (Active IN (-1, 0))".
            if (c.type == ColumnType::YesNo)
                d += QStringLiteral(" DEFAULT %1 CONSTRAINT %2 CHECK (%3 IN (-1, 0))")
                         .arg(c.defaultValue.isEmpty() ? QStringLiteral("0") : c.defaultValue,
                              constraintName(QStringLiteral("yn"), t.name, c.name), ident(c.name));
            else if (!c.defaultValue.isEmpty())
                d += QStringLiteral(" DEFAULT ") + c.defaultValue;
            // For example, "Name text(40)" in staff gives "CONSTRAINT len_staff_name CHECK
            // (length(Name) <= 40)". Plain "text" gets no check.
            if (c.type == ColumnType::Text && c.length > 0)
                d += QStringLiteral(" CONSTRAINT %1 CHECK (length(%2) <= %3)")
                         .arg(constraintName(QStringLiteral("len"), t.name, c.name), ident(c.name))
                         .arg(c.length);
            if (!c.references.isEmpty())
                d += QStringLiteral(" REFERENCES ") + c.references;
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
            for (const QStringList &cols : t.indexes + t.constraintColumns)
                if (cols.first().compare(column, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        // Primary-key and unique columns are skipped because their constraint already gives them
        // an index. For example, with "index (a, b)", an indexed a gets nothing extra while an
        // indexed b gets ix_t_b.
        for (const ColumnDef &c : t.columns)
            if (c.indexed && !c.primaryKey && !c.unique && !leads(ident(c.name)))
                indexes.append({ident(c.name)});
        QStringList seen;
        for (const QStringList &cols : indexes) {
            // Duplicates are detected by the lower-cased column list. An explicit index and an
            // option-made one on the same columns produce one CREATE INDEX.
            const QString key = cols.join(QLatin1Char(',')).toLower();
            if (seen.contains(key))
                continue;
            seen << key;
            QString colNames = cols.join(QLatin1Char('_'));
            // Quotes are stripped so a reserved column still gives a plain name. For example,
            // columns "order" and id give ix_t_order_id.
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

QStringList tableNames()
{
    QStringList names;
    // Names come out lower-cased, unlike CREATE TABLE, which keeps the spelling from the file.
    for (const TableDef &t : tables())
        names << t.name.toLower();
    return names;
}

QStringList viewNames()
{
    // The name is taken from the statement's start after comment lines were dropped. A statement
    // not starting with CREATE VIEW contributes no name.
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

QVector<ColumnInfo> columnsOf(const QString &table)
{
    QVector<ColumnInfo> out;
    for (const TableDef &t : tables()) {
        if (t.name.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        // Quotes and case are removed from the constraint's columns so they compare with the
        // declared column names.
        QStringList compositeKey;
        for (const QString &c : t.tableConstraints)
            if (c.startsWith(QLatin1String("PRIMARY KEY (")))
                for (QString col : splitList(c.mid(c.indexOf(QLatin1Char('(')))))
                    compositeKey << col.remove(QLatin1Char('"')).toLower();
        for (const ColumnDef &c : t.columns)
            out.append({c.name, c.type, c.length,
                        c.primaryKey || c.type == ColumnType::AutoNumber ||
                            compositeKey.contains(c.name.toLower())});
        // Only the first table of that name is used. An unknown name gives an empty list.
        break;
    }
    return out;
}

void createDatabase(QSqlDatabase db, const Dialect &dialect, const QString &adminPassword)
{
    // The check runs before anything is written, so a non-empty database is left untouched.
    if (!dialect.existingTables(db).isEmpty())
        throw DbError(QStringLiteral("The database is not empty; a new database needs an empty one."));
    // The prologue runs before the transaction opens, so its statements are outside it.
    for (const QString &s : dialect.schemaPrologue())
        exec(db, s);
    TransactionGuard tx(db);
    for (const QString &s : tableStatements(dialect))
        exec(db, s);
    for (const QString &s : viewStatements())
        exec(db, s);
    exec(db, QStringLiteral("CREATE TABLE %1 (version INTEGER NOT NULL, reference_hash VARCHAR(64))")
                 .arg(QLatin1String(kVersionTable)));
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO karv_schema (version, reference_hash) VALUES (:v, NULL)"));
        q.bindValue(QStringLiteral(":v"), currentVersion());
        if (!q.exec())
            throw DbError(q.lastError());
    }
    // The rows written after the fixed seed (refresh, the administrator) get numbers past the
    // seeded codes.
    ReferenceData::seedFixed(db);
    // The seed gives dictionaries their fixed codes; new rows must number on after them.
    for (const TableDef &t : tables())
        for (const ColumnDef &c : t.columns)
            if (c.type == ColumnType::AutoNumber)
                dialect.afterExplicitIds(db, t.name, c.name);
    ReferenceData::refresh(db);
    ReferenceData::createAdministrator(db, PasswordHash::hash(adminPassword));
    tx.commit();
    // No ANALYZE here: statistics of nearly empty tables (one employee, eight statuses) would
    // keep telling SQLite to scan them long after they have grown. Without statistics it
    // assumes large tables and uses the indexes; bulk loads run ANALYZE when they finish.
}

void ensureCurrent(QSqlDatabase db, const Dialect &dialect)
{
    // A missing or empty version table gives -1.
    const int version = storedVersion(db);
    if (version < 0) {
        // Tell a wrong file from an unreadable one: the engine's own error comes first.
        dialect.existingTables(db);
        throw DbError(QStringLiteral("This database was not made by karv (it has no schema version)."));
    }
    // A newer database is refused before any write, so an older program never changes it.
    if (version > currentVersion())
        throw DbError(QStringLiteral("This database (version %1) is newer than this program (version %2).")
                          .arg(version)
                          .arg(currentVersion()));
    // For example, stored version 3 with latest 5 runs Upgrades::apply from 3 and then stamps 5.
    // Both happen in one transaction, so a failed step leaves version 3 in place.
    if (version < currentVersion()) {
        TransactionGuard tx(db);
        Upgrades::apply(db, dialect, version);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE karv_schema SET version = :v"));
        q.bindValue(QStringLiteral(":v"), currentVersion());
        if (!q.exec())
            throw DbError(q.lastError());
        tx.commit();
    }
    // Runs on every open, whether or not an upgrade ran.
    ReferenceData::refreshIfChanged(db);
}

} // namespace Schema
