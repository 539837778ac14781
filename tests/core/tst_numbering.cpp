// The numbering type every allocated number goes through: shape of the keys, the highest of the
// series' own keys, prefixes per year, suffixes that do not count, collisions moved past.
#include "data/Numbering.h"
#include "data/TransactionGuard.h"
#include "support/TestDb.h"

#include <QtTest>

// Each test has a _data companion filling the engine column from TestDb::engineData, so QtTest
// runs it once per engine and each body starts from a fresh database for that engine.
class TestNumbering : public QObject
{
    Q_OBJECT

private slots:
    void keysOfAnotherShapeDoNotDerailTheSeries_data() { TestDb::engineData(); }
    void keysOfAnotherShapeDoNotDerailTheSeries();
    void purchaseOrdersCountPerYearOfTheOrderDate_data() { TestDb::engineData(); }
    void purchaseOrdersCountPerYearOfTheOrderDate();
    void statusHistoryCountsTheSequenceNotTheYear_data() { TestDb::engineData(); }
    void statusHistoryCountsTheSequenceNotTheYear();
    void aNumberTakenMeanwhileIsMovedPast_data() { TestDb::engineData(); }
    void aNumberTakenMeanwhileIsMovedPast();
};

namespace
{

// Inserts one work request carrying only its number; used to seed the series' highest key and, in
// aNumberTakenMeanwhileIsMovedPast, as the write that claims a proposed number.
void addRequest(QSqlDatabase db, const QString &no)
{
    TestDb::insert(db, QStringLiteral("wo_WORequest"), {{QStringLiteral("RequestNo"), no}});
}

} // namespace

void TestNumbering::keysOfAnotherShapeDoNotDerailTheSeries()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    const NumberSeries &s = Numbering::requests();
    // On an empty table the series starts at 1, zero-padded to ten digits.
    QCOMPARE(s.next(db), QStringLiteral("0000000001"));
    addRequest(db, QStringLiteral("0000000009"));
    addRequest(db, QStringLiteral("0000000010"));
    // Typed by hand: longer, shorter, with letters. Text order would take "99" or "X1"; none counts.
    addRequest(db, QStringLiteral("99"));
    addRequest(db, QStringLiteral("X1"));
    addRequest(db, QStringLiteral("000000001A"));
    // Only ten-digit keys made of digits alone count: 9 and 10 do, while 99 is too short and X1
    // and 000000001A hold letters, so the highest is 10.
    QCOMPARE(s.highest(db), 10);
    QCOMPARE(s.next(db), QStringLiteral("0000000011"));
    // A sequence past its width stays unpadded.
    QCOMPARE(s.format({}, 12345678901LL), QStringLiteral("12345678901"));
}

void TestNumbering::purchaseOrdersCountPerYearOfTheOrderDate()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    const NumberSeries &s = Numbering::purchaseOrders();
    const QString y26 = Numbering::purchaseOrderPrefix(2026), y27 = Numbering::purchaseOrderPrefix(2027);
    QCOMPARE(y26, QStringLiteral("P26-"));
    QCOMPARE(Numbering::purchaseOrderPrefix(2007), QStringLiteral("P07-"));
    // With no P26- row yet, the year's series starts at 00001 after the prefix.
    QCOMPARE(s.next(db, y26), QStringLiteral("P26-00001"));
    // P26-0003x has the right length but a letter, so it is skipped like the hand-typed request
    // keys and P26 stays at 2.
    for (const char *no : {"P26-00001", "P26-00002", "P27-00001", "P26-0003x"})
        TestDb::insert(db, QStringLiteral("wo_PurchaseOrder"), {{QStringLiteral("PONo"), QLatin1String(no)}});
    QCOMPARE(s.next(db, y26), QStringLiteral("P26-00003"));
    // Each prefix keeps its own count: P27 has only 00001, and P28 has no rows at all.
    QCOMPARE(s.next(db, y27), QStringLiteral("P27-00002"));
    QCOMPARE(s.next(db, Numbering::purchaseOrderPrefix(2028)), QStringLiteral("P28-00001"));
}

void TestNumbering::statusHistoryCountsTheSequenceNotTheYear()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    // The audit rows refer to this work order through WONo, so it goes in before them.
    TestDb::insert(db, QStringLiteral("base_workorders"),
                   {{QStringLiteral("WorkorderNo"), QStringLiteral("0000000001")},
                    {QStringLiteral("WorkStatus"), 1},
                    {QStringLiteral("WOTrade"), 1}});
    for (const char *id : {"0000000125", "0000000299"})
        TestDb::insert(db, QStringLiteral("wo_WOStatusAudit"),
                       {{QStringLiteral("ID"), QLatin1String(id)},
                        {QStringLiteral("WONo"), QStringLiteral("0000000001")},
                        {QStringLiteral("WOStatus"), 1}});
    // Sequence 2 (of 99) is the highest: the year suffix does not count.
    TransactionGuard tx(db);
    // The first eight digits are the sequence and the last two the suffix: 0000000125 is sequence
    // 1 and 0000000299 sequence 2, so the two reserved numbers are 3 and 4, each followed by 26.
    QCOMPARE(Numbering::statusHistory().reserve(db, 2, {}, QStringLiteral("26")),
             (QStringList{QStringLiteral("0000000326"), QStringLiteral("0000000426")}));
}

void TestNumbering::aNumberTakenMeanwhileIsMovedPast()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    addRequest(db, QStringLiteral("0000000004"));
    TransactionGuard tx(db);
    QStringList tried;
    // The callback writes the row under each proposed number; when that write collides, insert
    // proposes the next number and calls again, returning the number finally written.
    const QString saved = Numbering::requests().insert(tx, db, [&](const QString &no) {
        tried << no;
        // Only the first call plants a rival row, so the call for 0000000005 collides and the call
        // for 0000000006 goes through.
        if (tried.size() == 1)
            addRequest(db, no); // another seat's row under the same number, then ours collides
        addRequest(db, no);
    });
    tx.commit();
    QCOMPARE(tried, (QStringList{QStringLiteral("0000000005"), QStringLiteral("0000000006")}));
    QCOMPARE(saved, QStringLiteral("0000000006"));
    // Rows 4 and 6 remain: the rival row for 5 was written inside the failed attempt and is undone
    // with it, so the count is 2, not 3.
    QCOMPARE(TestDb::count(db, QStringLiteral("SELECT COUNT(*) FROM wo_WORequest")), 2);
}

QTEST_MAIN(TestNumbering)
#include "tst_numbering.moc"
