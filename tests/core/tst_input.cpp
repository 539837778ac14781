// What a user types reaches the database as typed or not at all, the same on both engines: search
// text is matched literally, and values no column can hold are refused before either engine sees them.
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/SqlExec.h"
#include "support/TestDb.h"

#include <QtTest>

// Every slot runs once per data row. TestDb::engineData supplies the engine column that each test
// fetches first, so each case is checked on both engines against a freshly created database.
class TestInput : public QObject
{
    Q_OBJECT

private slots:
    void searchFindsTheTextAsTyped_data();
    void searchFindsTheTextAsTyped();
    void valuesNoColumnCanHoldAreRefused_data();
    void valuesNoColumnCanHoldAreRefused();
    // Only the engine rows are needed, because the NUL case is fixed in the test body.
    void aNulCharacterNeverReachesAStatement_data() { TestDb::engineData(); }
    void aNulCharacterNeverReachesAStatement();
};

void TestInput::searchFindsTheTextAsTyped_data()
{
    TestDb::engineData(
        [] {
            QTest::addColumn<QString>("typed");
            QTest::addColumn<QStringList>("found");
        },
        [](const TestDb::EngineRow &row) {
            // In SQL LIKE an underscore matches any one character, so a wildcard reading of a_b
            // would also find L3 (AxB); only L2 is expected.
            row("underscore") << QStringLiteral("a_b") << QStringList{"L2"};
            // A percent sign would match anything. Here 50% must find only L1, which contains it
            // literally, and since OFF follows, the match is by containment.
            row("percent") << QStringLiteral("50%") << QStringList{"L1"};
            // The C++ literal is C\D; if the backslash acted as an escape it would also match L5
            // (CD).
            row("backslash") << QStringLiteral("C\\D") << QStringList{"L4"};
            // Lower-case off finds 50% OFF, so the match ignores case.
            row("plain, any case") << QStringLiteral("off") << QStringList{"L1"};
        });
}

void TestInput::searchFindsTheTextAsTyped()
{
    QFETCH(QString, engine);
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    QSqlDatabase db = TestDb::create(engine);
    // L3 and L5 are the rows that a wildcard or escape reading of the typed text would wrongly
    // add.
    const std::pair<const char *, const char *> rows[] = {
        {"L1", "50% OFF"}, {"L2", "A_B"}, {"L3", "AxB"}, {"L4", "C\\D"}, {"L5", "CD"}};
    for (const auto &[no, description] : rows)
        TestDb::insert(db, QStringLiteral("dict_location"),
                       {{QStringLiteral("LocationNo"), QLatin1String(no)},
                        {QStringLiteral("LocationDescription"), QString::fromUtf8(description)}});
    // 1 = 1 keeps every row, so the result is decided only by the appended condition.
    SqlStatement st("SELECT LocationNo FROM dict_location WHERE 1 = 1");
    st.append(likeCondition(QStringLiteral("LocationDescription"), typed));
    // Ordering makes the result list comparable with found on either engine.
    st += QStringLiteral(" ORDER BY LocationNo");
    QCOMPARE(TestDb::column(db, st), found);
}

void TestInput::valuesNoColumnCanHoldAreRefused_data()
{
    TestDb::engineData(
        [] {
            QTest::addColumn<QString>("field");
            QTest::addColumn<QVariant>("value");
            QTest::addColumn<QString>("refusal");
        },
        [](const TestDb::EngineRow &row) {
            // base_stockcode: MaxLevel money, LeadTime integer, StockDescription text.
            row("money of 20 digits")
                << QStringLiteral("MaxLevel") << QVariant(1e20) << QStringLiteral("MESSAGE_INPUT_OUTOFRANGE");
            // 12345678901 needs 11 digits and exceeds 2147483647, the largest 32-bit signed value,
            // which the last row accepts.
            row("integer of 11 digits") << QStringLiteral("LeadTime") << QVariant(12345678901LL)
                                        << QStringLiteral("MESSAGE_INPUT_OUTOFRANGE");
            // A NUL in the middle of the text is refused with its own key, not the out-of-range
            // one.
            row("text with NUL") << QStringLiteral("StockDescription")
                                 << QVariant(QStringLiteral("ab") + QChar(0) + "c")
                                 << QStringLiteral("MESSAGE_INPUT_CONTROLCHARACTER");
            // An empty refusal means setValue must accept the value. This row and the next bracket
            // the money limit from both sides.
            row("largest money") << QStringLiteral("MaxLevel") << QVariant(922337203685477.0) << QString();
            row("money past the largest") << QStringLiteral("MaxLevel") << QVariant(999999999999999.0)
                                          << QStringLiteral("MESSAGE_INPUT_OUTOFRANGE");
            row("largest integer") << QStringLiteral("LeadTime") << QVariant(2147483647LL) << QString();
        });
}

void TestInput::valuesNoColumnCanHoldAreRefused()
{
    QFETCH(QString, engine);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, refusal);
    QSqlDatabase db = TestDb::create(engine);
    // The appended row gets StockNo P1 so the stored row can be read back below; the field under
    // test is set only after the dataset is open and the row appended.
    Dataset parts(QStringLiteral("adoParts"), db);
    parts.setTable(QStringLiteral("base_stockcode"));
    parts.setSelect(SqlStatement("SELECT * FROM base_stockcode"));
    parts.open();
    parts.append();
    parts.setValue(QStringLiteral("StockNo"), QStringLiteral("P1"));
    QString said;
    // A refused value throws DbError and its message key is captured. An accepted value leaves
    // said empty, which matches the rows whose refusal is empty.
    try {
        parts.setValue(field, value);
    } catch (const DbError &e) {
        said = e.messageKey();
    }
    QCOMPARE(said, refusal);
    // The record still posts after a refusal, showing that the bad value never entered it.
    QVERIFY(parts.post());
    // Stored as set, or the field left empty: never a value the other engine would refuse.
    const QVariant stored =
        TestDb::scalar(db, QStringLiteral("SELECT %1 FROM base_stockcode WHERE StockNo = 'P1'").arg(field));
    if (refusal.isEmpty())
        QCOMPARE(stored.toString(), value.toString());
    else
        QVERIFY(stored.isNull());
}

void TestInput::aNulCharacterNeverReachesAStatement()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    try {
        // The NUL is in a bound value, not in the SQL text, so the refusal must come from checking
        // parameters before execution.
        execStatement(db, SqlStatement("INSERT INTO dict_location (LocationNo) VALUES (:no)")
                              .bind(QStringLiteral(":no"), QStringLiteral("L") + QChar(0)));
        // Reached only if execStatement returned without throwing.
        QFAIL("the statement ran");
    } catch (const DbError &e) {
        QCOMPARE(e.messageKey(), QStringLiteral("MESSAGE_INPUT_CONTROLCHARACTER"));
    }
    // The count shows the insert never ran, not just that an error was reported.
    QCOMPARE(TestDb::count(db, QStringLiteral("SELECT COUNT(*) FROM dict_location")), 0);
}

QTEST_MAIN(TestInput)
#include "tst_input.moc"
