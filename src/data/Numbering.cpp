/*
 * Implements number series. Each series reads its highest stored sequence with one indexed query
 * and formats the next key from it. It hands out keys under a per-series lock that the database
 * dialect takes. insert() runs through the transaction guard's numbered insert, which is given a
 * way to compute the number after a taken key. reserve() takes the lock first and only then
 * computes a run of consecutive keys. The Numbering functions keep each series as a function-local
 * static, built on the first call.
 */
#include "data/Numbering.h"

#include "data/DbError.h"
#include "data/Dialect.h"
#include "data/SqlExec.h"
#include "data/TransactionGuard.h"

#include <QSqlQuery>

NumberSeries::NumberSeries(QString table, QString column, int digits, int suffixWidth)
    : m_table(std::move(table)), m_column(std::move(column)), m_digits(digits), m_suffixWidth(suffixWidth)
{
}

QString NumberSeries::format(const QString &prefix, qlonglong sequence, const QString &suffix) const
{
    // rightJustified pads but never cuts, so sequence 17 at five digits gives "00017", and a
    // sequence longer than m_digits is kept whole.
    return prefix + QString::number(sequence).rightJustified(m_digits, QLatin1Char('0')) + suffix;
}

qlonglong NumberSeries::highest(QSqlDatabase db, const QString &prefix) const
{
    // Keys of the series' shape only, read from the top of the key's index: one row, however long the
    // table. The sequence comes right after the prefix, so the highest key holds the highest sequence.
    const auto dialect = Dialect::forDatabase(db);
    // Only keys of exactly this length are read: the prefix "P26-" with five digits and no suffix
    // gives 9, and the status history gives 8 + 2 = 10.
    const int length = prefix.size() + m_digits + m_suffixWidth;
    // SUBSTR counts from 1, so the sequence starts at prefix.size() + 1.
    const QString sequence =
        QStringLiteral("SUBSTR(%1, %2, %3)").arg(m_column).arg(prefix.size() + 1).arg(m_digits);
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE LENGTH(%1) = %3 AND %4")
                      .arg(m_column, m_table)
                      .arg(length)
                      .arg(dialect->digitsOnly(sequence));
    SqlStatement st;
    if (!prefix.isEmpty()) {
        // A key range rather than LIKE: both engines walk the index for it. Prefixes are ASCII.
        QString after = prefix;
        // The upper bound is the prefix with its last character raised by one, so "P26-" gives
        // "P26.". The range from "P26-" up to, but not including, "P26." holds every key that
        // starts with "P26-".
        after[after.size() - 1] = QChar(after.at(after.size() - 1).unicode() + 1);
        sql += QStringLiteral(" AND %1 >= :from AND %1 < :to").arg(m_column);
        st.bind(QStringLiteral(":from"), prefix).bind(QStringLiteral(":to"), after);
    }
    st.sql = sql + QStringLiteral(" ORDER BY %1 DESC LIMIT 1").arg(m_column);
    const QVariant top = firstValue(db, st);
    if (top.isNull())
        return 0;
    // mid counts from 0, so the sequence starts at prefix.size(). A key "P26-00017" gives 17.
    return top.toString().mid(prefix.size(), m_digits).toLongLong();
}

QString NumberSeries::next(QSqlDatabase db, const QString &prefix, const QString &suffix) const
{
    // Nothing is locked here, so another seat may take this number before it is inserted.
    return format(prefix, highest(db, prefix) + 1, suffix);
}

void NumberSeries::lock(QSqlDatabase db) const
{
    Dialect::forDatabase(db)->lockCounter(db, counter());
}

QString NumberSeries::insert(TransactionGuard &tx, QSqlDatabase db,
                             const std::function<void(const QString &)> &insertRow, const QString &prefix,
                             const QString &suffix) const
{
    // The first attempt uses next(). The second lambda gives the number that follows a taken key.
    return tx.insertNumbered(
        counter(), [&] { return next(db, prefix, suffix); },
        [&](const QString &taken) {
            // A taken "P26-00017" gives "P26-00018" with the caller's suffix.
            return format(prefix, taken.mid(prefix.size(), m_digits).toLongLong() + 1, suffix);
        },
        insertRow);
}

QStringList NumberSeries::reserve(QSqlDatabase db, int count, const QString &prefix,
                                  const QString &suffix) const
{
    QStringList numbers;
    // The lock is taken before highest() is read, even when count is zero, so the caller's
    // transaction holds the series in either case.
    lock(db);
    if (count <= 0)
        return numbers;
    const qlonglong first = highest(db, prefix) + 1;
    numbers.reserve(count);
    for (int i = 0; i < count; ++i)
        numbers << format(prefix, first + i, suffix);
    return numbers;
}

namespace Numbering
{

const NumberSeries &workOrders()
{
    static const NumberSeries s(QStringLiteral("base_workorders"), QStringLiteral("WorkorderNo"), 10);
    return s;
}

const NumberSeries &requests()
{
    static const NumberSeries s(QStringLiteral("wo_WORequest"), QStringLiteral("RequestNo"), 10);
    return s;
}

const NumberSeries &statusHistory()
{
    // A suffix width of 2 keeps the two-digit year out of the sequence but inside the length
    // check, so these keys are 10 characters long.
    static const NumberSeries s(QStringLiteral("wo_WOStatusAudit"), QStringLiteral("ID"), 8, 2);
    return s;
}

const NumberSeries &purchaseOrders()
{
    static const NumberSeries s(QStringLiteral("wo_PurchaseOrder"), QStringLiteral("PONo"), 5);
    return s;
}

QString purchaseOrderPrefix(int year)
{
    // Only the last two digits of the year are kept, zero-padded: year 7 gives "P07-" and year 123
    // gives "P23-".
    return QStringLiteral("P%1-").arg(year % 100, 2, 10, QLatin1Char('0'));
}

const NumberSeries &goodsReceipts()
{
    static const NumberSeries s(QStringLiteral("wo_PurchaseOrder"), QStringLiteral("GRNNo"), 10);
    return s;
}

} // namespace Numbering
