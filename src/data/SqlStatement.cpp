#include "data/SqlStatement.h"

#include <QStringList>
#include <atomic>

SqlStatement inCondition(const QString &column, const QStringList &keys)
{
    SqlStatement s;
    if (keys.isEmpty())
        return s;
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
