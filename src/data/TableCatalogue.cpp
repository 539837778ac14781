/*
 * Reads the schema resource once into table definitions and answers lookups from them. tables()
 * parses line by line: a "table" line opens a definition, and each later line adds a column, a
 * table-wide key or an index to the last table opened. An unknown type or option throws DbError
 * naming the line. Column names in keys, indexes and references pass through sqlName, so reserved
 * words arrive quoted. columnsOf strips those quotes again to match composite keys, and spelling
 * builds its own lookup from the parsed result.
 */
#include "data/TableCatalogue.h"

#include "data/DbError.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace
{

// The token is lower-cased before matching, so "Text(40)" and "TEXT(40)" both give Text with
// *length 40. A plain "text" leaves *length at 0, meaning unbounded.
ColumnType parseType(const QString &token, int *length, const QString &where)
{
    static const QRegularExpression textN(QStringLiteral("^text\\((\\d+)\\)$"));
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

// Drops one parenthesis at each end and splits on commas, skipping empty pieces: "(a, b,)" gives
// "a" and "b".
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

} // namespace

namespace TableCatalogue
{

QString sqlName(const QString &column)
{
    static const QStringList reserved{QStringLiteral("index"), QStringLiteral("order"),
                                      QStringLiteral("group"), QStringLiteral("user"),
                                      QStringLiteral("desc")};
    // Only these words are quoted, and they are lower-cased inside the quotes: "Order" becomes
    // "\"order\"".
    if (reserved.contains(column.toLower()))
        return QLatin1Char('"') + column.toLower() + QLatin1Char('"');
    return column;
}

// tables.schema: "table NAME" lines open a table; indented lines are columns
// ("Name type [pk] [unique] [notnull] [index] [default V] [ref table.column]") or table-wide
// "pk (a, b)", "unique (a, b)", "index (a, b)". "#" starts a comment.
const QVector<TableDef> &tables()
{
    // The function-local static is built on the first call. If building it throws DbError, it
    // stays unbuilt and the next call reads the resource again.
    static const QVector<TableDef> parsed = [] {
        QFile file(QStringLiteral(":/schema/tables.schema"));
        if (!file.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("Missing schema resource %1").arg(file.fileName()));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        QVector<TableDef> out;
        int lineNo = 0;
        for (QString line : lines) {
            ++lineNo;
            const int hash = line.indexOf(QLatin1Char('#'));
            if (hash >= 0)
                line.truncate(hash);
            line = line.trimmed();
            if (line.isEmpty())
                continue;
            const QString where = QStringLiteral("tables.schema:%1").arg(lineNo);
            const QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")));
            const QString first = words.first().toLower();
            if (first == QLatin1String("table")) {
                TableDef t;
                t.name = words.value(1);
                out.append(t);
                continue;
            }
            if (out.isEmpty())
                throw DbError(QStringLiteral("Column outside a table at %1").arg(where));
            TableDef &t = out.last();
            // A "pk", "unique" or "index" word counts as a table-wide entry only when a
            // parenthesis appears on the line. Otherwise the line is read as a column of that
            // name.
            if ((first == QLatin1String("pk") || first == QLatin1String("unique") ||
                 first == QLatin1String("index")) &&
                line.contains(QLatin1Char('('))) {
                QStringList cols = splitList(line.mid(line.indexOf(QLatin1Char('('))));
                for (QString &c : cols)
                    c = sqlName(c);
                if (first == QLatin1String("index")) {
                    t.indexes.append(cols);
                } else {
                    // A table-wide key keeps both its SQL text and its column list: "pk (a, b)"
                    // yields "PRIMARY KEY (a, b)" plus the list a, b.
                    t.tableConstraints << (first == QLatin1String("pk") ? QStringLiteral("PRIMARY KEY (")
                                                                        : QStringLiteral("UNIQUE (")) +
                                              cols.join(QStringLiteral(", ")) + QLatin1Char(')');
                    t.constraintColumns.append(cols);
                }
                continue;
            }
            ColumnDef c;
            c.name = words.value(0);
            // A missing type word also throws, because words.value(1) is then empty and matches no
            // type.
            c.type = parseType(words.value(1), &c.length, where);
            for (int i = 2; i < words.size(); ++i) {
                const QString w = words.at(i).toLower();
                // "default" and "ref" take the next word as their value and skip over it. At the
                // end of the line they fall through to the unknown-option throw.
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
                    // "orders.id" becomes "orders(id)", with the column passed through sqlName. A
                    // referencing column is also indexed.
                    const QStringList ref = words.at(++i).split(QLatin1Char('.'));
                    c.references = ref.value(0) + QLatin1Char('(') + sqlName(ref.value(1)) + QLatin1Char(')');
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

QStringList tableNames()
{
    QStringList names;
    for (const TableDef &t : tables())
        names << t.name.toLower();
    return names;
}

QVector<ColumnInfo> columnsOf(const QString &table)
{
    QVector<ColumnInfo> out;
    for (const TableDef &t : tables()) {
        if (t.name.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        QStringList compositeKey;
        // Composite-key columns are recovered from the "PRIMARY KEY (...)" text by removing the
        // quotes sqlName added and lower-casing them. This lets them match declared names whatever
        // their case.
        for (const QString &c : t.tableConstraints)
            if (c.startsWith(QLatin1String("PRIMARY KEY (")))
                for (QString col : splitList(c.mid(c.indexOf(QLatin1Char('(')))))
                    compositeKey << col.remove(QLatin1Char('"')).toLower();
        // With "pk (OrderId, Line)" both OrderId and Line are reported as keys, just as a column
        // marked pk or typed autonumber would be.
        for (const ColumnDef &c : t.columns)
            out.append({c.name, c.type, c.length,
                        c.primaryKey || c.type == ColumnType::AutoNumber ||
                            compositeKey.contains(c.name.toLower())});
        break;
    }
    return out;
}

QString spelling(const QString &column)
{
    // When several tables declare a column name with different capitals, the first table's
    // spelling wins.
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> h;
        for (const TableDef &t : tables())
            for (const ColumnDef &c : t.columns)
                if (!h.contains(c.name.toLower()))
                    h.insert(c.name.toLower(), c.name);
        return h;
    }();
    // A name with any capital is returned as it is. Only an all-lower-case name is looked up, so
    // "customerid" gives "CustomerID" when a table declares it that way.
    if (column != column.toLower())
        return column;
    return names.value(column, column);
}

} // namespace TableCatalogue
