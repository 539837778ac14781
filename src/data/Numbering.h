#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

class TransactionGuard;

// A series of numbers the program allocates: a key is a fixed prefix, the sequence in a fixed number
// of digits (zero-padded) and an optional suffix of fixed width that does not count ("P26-00017",
// "0000000042", the status history's "0000001226"). The next number is the highest stored sequence of
// that prefix plus one. Keys of another shape (typed by hand, imported) are left out, so they never
// derail a series.
//
// Numbers are allocated inside the caller's writing transaction under the series' lock, taken before
// the highest number is read: two seats never compute the same number.
//
//   const QString no = Numbering::workOrders().insert(tx, db, [&](const QString &number) { … INSERT … });
class NumberSeries
{
public:
    NumberSeries(QString table, QString column, int digits, int suffixWidth = 0);

    // The lock key of the series ("base_workorders.WorkorderNo").
    QString counter() const { return m_table + QLatin1Char('.') + m_column; }
    QString format(const QString &prefix, qlonglong sequence, const QString &suffix = {}) const;
    // The highest stored sequence after the prefix; 0 when there is none.
    qlonglong highest(QSqlDatabase db, const QString &prefix = {}) const;
    // The number a new row would get now. For showing only: keys are taken with insert() or reserve().
    QString next(QSqlDatabase db, const QString &prefix = {}, const QString &suffix = {}) const;

    // Takes the lock, then inserts a row under the next number; a number taken anyway (a duplicate key)
    // moves on to the following one. Returns the number used; other failures are thrown (DbError).
    QString insert(TransactionGuard &tx, QSqlDatabase db,
                   const std::function<void(const QString &)> &insertRow, const QString &prefix = {},
                   const QString &suffix = {}) const;
    // Inside the caller's writing transaction: takes the lock and hands out `count` consecutive numbers
    // for rows the caller inserts in that transaction (PM generation, status history).
    QStringList reserve(QSqlDatabase db, int count, const QString &prefix = {},
                        const QString &suffix = {}) const;
    // Inside the caller's writing transaction: holds the series until it ends, for work that must not
    // interleave with numbering (a request claimed for conversion).
    void lock(QSqlDatabase db) const;

private:
    QString m_table;
    QString m_column;
    int m_digits;
    int m_suffixWidth;
};

// Every series of the system.
namespace Numbering
{
// Work orders: ten digits from "0000000001".
const NumberSeries &workOrders();
// Work requests: ten digits.
const NumberSeries &requests();
// Status history rows: an eight-digit sequence followed by the two-digit year of the change.
const NumberSeries &statusHistory();
// Purchase orders: "P" + two-digit year of the order date + "-" + five digits, each year from 00001.
const NumberSeries &purchaseOrders();
QString purchaseOrderPrefix(int year);
// Goods-receipt notes: ten digits.
const NumberSeries &goodsReceipts();
} // namespace Numbering
