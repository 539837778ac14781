#include "Bench.h"

#include "core/DbError.h"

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
        for (int i = 0; i < fields; ++i)
            q.value(i);
        ++rows;
    }
    return rows;
}

qint64 bareCount(QSqlDatabase db, const SqlStatement &statement)
{
    SqlStatement s = statement;
    s.sql =
        QStringLiteral("SELECT COUNT(*) FROM (") + withoutSemicolon(s.sql) + QStringLiteral(") karv_count");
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
