/*
 * Builds optional WHERE fragments that carry their own bindings, so a search can append any number
 * of them to one statement. A LIKE text is escaped before it is bound as a value.
 */
#include "data/SqlStatement.h"

#include <QStringList>
#include <atomic>

SqlStatement inCondition(const QString &column, const QStringList &keys)
{
    SqlStatement s;
    if (keys.isEmpty())
        return s;
    // The counter belongs to this function and is atomic, so two calls never get the same prefix,
    // even from different threads. The program's second call with two keys binds ":in2_0" and
    // ":in2_1".
    static std::atomic<int> calls{0};
    const QString prefix = QStringLiteral(":in%1_").arg(++calls);
    QStringList names;
    for (int i = 0; i < keys.size(); ++i) {
        names << prefix + QString::number(i);
        s.bind(names.last(), keys.at(i));
    }
    s.sql = QStringLiteral(" AND ") + column + QStringLiteral(" IN (") + names.join(QLatin1Char(',')) +
            QLatin1Char(')');
    return s;
}

namespace
{
QString escapedLike(const QString &text)
{
    QString p = text;
    // Backslashes are doubled first. Doing it after % and _ would double the escapes just added.
    p.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    p.replace(QLatin1String("%"), QLatin1String("\\%"));
    p.replace(QLatin1String("_"), QLatin1String("\\_"));
    return p;
}
} // namespace

QString containsPattern(const QString &text)
{
    return QLatin1Char('%') + escapedLike(text) + QLatin1Char('%');
}

QString startsWithPattern(const QString &text)
{
    return escapedLike(text) + QLatin1Char('%');
}

QString likeOperand(const QString &placeholder)
{
    return placeholder + QStringLiteral(" ESCAPE '\\'");
}

SqlStatement likeCondition(const QString &column, const QString &text)
{
    SqlStatement s;
    if (text.isEmpty())
        return s;
    static std::atomic<int> calls{0};
    const QString p = QStringLiteral(":like%1").arg(++calls);
    s.sql = QStringLiteral(" AND ") + column + QStringLiteral(" LIKE ") + likeOperand(p);
    s.bind(p, containsPattern(text));
    return s;
}
