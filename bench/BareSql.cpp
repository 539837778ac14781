/*
 * Runs statements on a connection without the program's classes, for the bare side of operations
 * and their untimed setup. run prepares, binds every value and executes forward-only, throwing
 * DbError when the prepare or the exec fails; the other functions build on it, and bareFirstScreen
 * reads a list's first rows before counting them all.
 */
#include "Bench.h"

#include "data/DbTime.h"

#include "data/DbError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace
{

QSqlQuery run(QSqlDatabase db, const SqlStatement &statement)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(statement.sql))
        throw DbError(q.lastError());
    for (const auto &b : statement.bindings)
        q.bindValue(b.first, b.second);
    if (!q.exec())
        throw DbError(q.lastError());
    return q;
}

// Trailing semicolons go so that an appended LIMIT or the COUNT(*) wrapper still makes one valid
// statement.
QString withoutSemicolon(QString sql)
{
    sql = sql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    return sql;
}

} // namespace

qint64 bareRows(QSqlDatabase db, const SqlStatement &statement, qint64 maxRows)
{
    SqlStatement s = statement;
    if (maxRows >= 0)
        s.sql = withoutSemicolon(s.sql) + QStringLiteral(" LIMIT %1").arg(maxRows);
    QSqlQuery q = run(db, s);
    const int fields = q.record().count();
    qint64 rows = 0;
    while (q.next()) {
        // Each value is fetched so that the timing includes reading the data, not only stepping
        // through rows.
        for (int i = 0; i < fields; ++i)
            q.value(i);
        ++rows;
    }
    return rows;
}

// A count needs no order: a final ORDER BY (outside parentheses, with no LIMIT after it) is dropped,
// or the engine reads the subquery row by row in that order.
QString unordered(QString sql)
{
    const qsizetype at = sql.lastIndexOf(QLatin1String("ORDER BY"), -1, Qt::CaseInsensitive);
    if (at < 0)
        return sql;
    const QString tail = sql.mid(at);
    // A ')' after the last ORDER BY means it sits inside parentheses, so it stays; "SELECT a FROM
    // t ORDER BY a" loses its tail.
    if (!tail.contains(QLatin1Char(')')) && !tail.contains(QLatin1String("LIMIT"), Qt::CaseInsensitive))
        sql.truncate(at);
    return sql;
}

qint64 bareCount(QSqlDatabase db, const SqlStatement &statement)
{
    SqlStatement s = statement;
    s.sql = QStringLiteral("SELECT COUNT(*) FROM (") + unordered(withoutSemicolon(s.sql)) +
            QStringLiteral(") karv_count");
    QSqlQuery q = run(db, s);
    return q.next() ? q.value(0).toLongLong() : 0;
}

QVariant bareValue(QSqlDatabase db, const SqlStatement &statement)
{
    QSqlQuery q = run(db, statement);
    return q.next() ? q.value(0) : QVariant();
}

qint64 bareFirstScreen(QSqlDatabase db, const SqlStatement &statement, int rows)
{
    bareRows(db, statement, rows);
    return bareCount(db, statement);
}

QDate newestOrderDay(QSqlDatabase db)
{
    const QDate newest =
        DbTime::toDate(bareValue(db, SqlStatement("SELECT MAX(DateReceived) FROM base_workorders")));
    return newest.isValid() ? newest : QDate::currentDate();
}
