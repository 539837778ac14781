/*
 * Tests DbTime's conversions between database values and Qt dates, with no GUI. Data-driven rows
 * read stored text in several forms, plus QDate and QDateTime variants, into a QDateTime; invalid
 * input reads as a null QDateTime. Other tests write "yyyy-MM-dd HH:mm:ss" text, read it back, and
 * check that only that exact form counts as stored text.
 */
#include "data/DbTime.h"

#include <QtTest>

class TestDbTime : public QObject
{
    Q_OBJECT
private slots:
    void readsStoredForms_data();
    void readsStoredForms();
    void writesAndReadsBack();
    void recognisesTheStoredForm();
};

void TestDbTime::readsStoredForms_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime morning(QDate(2024, 3, 15), QTime(8, 5, 9));
    const QDateTime midnight(QDate(2024, 3, 15), QTime(0, 0));
    QTest::newRow("stored text") << QVariant("2024-03-15 08:05:09") << morning;
    QTest::newRow("with T") << QVariant("2024-03-15T08:05:09") << morning;
    // The fraction is dropped: .250 reads as 08:05:09.
    QTest::newRow("fraction of a second") << QVariant("2024-03-15 08:05:09.250") << morning;
    QTest::newRow("day alone") << QVariant("2024-03-15") << midnight;
    // Spaces around the text are trimmed before it is read.
    QTest::newRow("spaces around") << QVariant(" 2024-03-15 08:05:09 ") << morning;
    QTest::newRow("leap day") << QVariant("2024-02-29 23:59:59")
                              << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59));
    // 2023 is not a leap year, so February 29 gives a null date-time.
    QTest::newRow("no such day") << QVariant("2023-02-29 00:00:00") << QDateTime();
    // An hour of 24 does not roll over to the next day; it reads as midnight of the same day.
    QTest::newRow("no such hour") << QVariant("2024-03-15 24:00:00") << midnight;
    QTest::newRow("letters") << QVariant("2024-0x-15 08:05:09") << QDateTime();
    QTest::newRow("empty") << QVariant("") << QDateTime();
    QTest::newRow("null") << QVariant() << QDateTime();
    QTest::newRow("date value") << QVariant(QDate(2024, 3, 15)) << midnight;
    QTest::newRow("date-time value") << QVariant(morning) << morning;
}

void TestDbTime::readsStoredForms()
{
    QFETCH(QVariant, stored);
    QFETCH(QDateTime, expected);
    QCOMPARE(DbTime::toDateTime(stored), expected);
}

void TestDbTime::writesAndReadsBack()
{
    const QDateTime t(QDate(1999, 12, 31), QTime(23, 59, 58));
    // Written text has a space between date and time and no fraction.
    QCOMPARE(DbTime::text(t), QString("1999-12-31 23:59:58"));
    QCOMPARE(DbTime::toDateTime(DbTime::value(t)), t);
    QCOMPARE(DbTime::toDate(DbTime::value(QDate(2000, 1, 1))), QDate(2000, 1, 1));
}

void TestDbTime::recognisesTheStoredForm()
{
    // Only the exact written form counts: the T form, a date alone and a fraction are all
    // rejected, although toDateTime reads them, and so is an impossible day.
    const struct {
        const char *text;
        bool stored;
    } cases[] = {
        {"2024-03-15 08:05:09", true},  {"2024-03-15T08:05:09", false},   {"2024-03-15", false},
        {"2024-02-30 00:00:00", false}, {"2024-03-15 08:05:09.5", false}, {"A-2024-0315 08:05", false}};
    for (const auto &c : cases)
        QVERIFY2(DbTime::isStoredText(QString::fromLatin1(c.text)) == c.stored, c.text);
}

QTEST_GUILESS_MAIN(TestDbTime)
#include "tst_dbtime.moc"
