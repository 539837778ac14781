/*
 * Checks the employee rights and delivery-address rules once for each database engine supplied by
 * TestDb::engineData. Each test builds a fresh database holding employees E1 and E2, seeds
 * UserRight or document rows through the helpers, calls SaveRights or the DeliveryAddress
 * functions, and reads the tables back. UserRight holds two kinds of row for an employee: function
 * rows keyed by formid, and form rows keyed by formname with formid NULL. The helpers write and
 * read each kind separately, which is how the tests show that saving one kind leaves the other
 * alone.
 */
#include "data/DbError.h"
#include "data/SqlExec.h"
#include "people/rules/DeliveryAddress.h"
#include "people/rules/EmployeeRights.h"
#include "support/TestDb.h"

#include <QtTest>

using namespace EmployeeRights;

namespace
{

QSqlDatabase fixture(const QString &engine)
{
    // Each test row gets a new database, so no row sees another's grants. E2 is there only to show
    // that saving E1 leaves other employees' rows untouched.
    QSqlDatabase db = TestDb::create(engine);
    TestDb::insert(db, "base_employees", {{"EmployeeNO", "E1"}, {"FirstName", "Li"}});
    TestDb::insert(db, "base_employees", {{"EmployeeNO", "E2"}, {"FirstName", "Wu"}});
    return db;
}

// "formid:right" of the employee's main-form rows, or the granted form names, in order.
QStringList functionRows(QSqlDatabase db, const char *employee)
{
    // The cast turns the integer formid into text before || joins it to the right, so a function
    // row for form 2 with right '2' reads "2:2".
    return TestDb::column(
        db, SqlStatement("SELECT CAST(formid AS VARCHAR(10)) || ':' || userright FROM UserRight "
                         "WHERE userno = :no AND formid IS NOT NULL ORDER BY formid")
                .bind(":no", QLatin1String(employee)));
}

QStringList formRows(QSqlDatabase db, const char *employee)
{
    return TestDb::column(db, SqlStatement("SELECT formname FROM UserRight WHERE userno = :no "
                                           "AND formid IS NULL AND userright = '1' ORDER BY formname")
                                  .bind(":no", QLatin1String(employee)));
}

void grantFunction(QSqlDatabase db, const char *employee, int formId)
{
    // formname is left unset, so the row counts as a function row; grantForm leaves formid unset
    // instead, so its row counts as a form row.
    TestDb::insert(db, "UserRight", {{"userno", employee}, {"formid", formId}, {"userright", "1"}});
}

void grantForm(QSqlDatabase db, const char *employee, const char *form)
{
    TestDb::insert(db, "UserRight", {{"userno", employee}, {"formname", form}, {"userright", "1"}});
}

} // namespace

class TestPeopleRules : public QObject
{
    Q_OBJECT
private slots:
    void mainFormRightsReplaceOnlyThatSet_data() { TestDb::engineData(); }
    void mainFormRightsReplaceOnlyThatSet();
    void formListRightsAddTheFormsGrantedToAll_data() { TestDb::engineData(); }
    void formListRightsAddTheFormsGrantedToAll();
    void rightsAndEmployeeAreSavedTogetherOrNotAtAll_data() { TestDb::engineData(); }
    void rightsAndEmployeeAreSavedTogetherOrNotAtAll();
    void deliveryAddressIsCopiedFromTheEmployee_data() { TestDb::engineData(); }
    void deliveryAddressIsCopiedFromTheEmployee();
    void deliveryAddressInUseStays_data();
    void deliveryAddressInUseStays();
};

void TestPeopleRules::mainFormRightsReplaceOnlyThatSet()
{
    QFETCH(QString, engine);
    QSqlDatabase db = fixture(engine);
    grantFunction(db, "E1", 5);
    grantForm(db, "E1", "FrmWorkOrderList");
    grantFunction(db, "E2", 1);
    // E1 starts with 5:1. The saved set {1 on, 2 off, 3 on} becomes 1:1, 2:2 and 3:1, so an
    // unticked function is stored with right '2', and 5, which is not in the set, is deleted. E1's
    // form row and E2's 1:1 stay.
    QVERIFY(SaveRights(db, "E1", Rights::mainFormFunctions({{1, true}, {2, false}, {3, true}})));
    QCOMPARE(functionRows(db, "E1"), QStringList({"1:1", "2:2", "3:1"}));
    QCOMPARE(formRows(db, "E1"), QStringList({"FrmWorkOrderList"}));
    QCOMPARE(functionRows(db, "E2"), QStringList({"1:1"}));
}

void TestPeopleRules::formListRightsAddTheFormsGrantedToAll()
{
    QFETCH(QString, engine);
    QSqlDatabase db = fixture(engine);
    grantFunction(db, "E1", 5);
    grantForm(db, "E1", "FrmWorkOrderList");
    QVERIFY(SaveRights(db, "E1", Rights::formList({"FrmWorkOrderMaintain"})));
    // The ticked form and the forms every user has (show '1'); the one not ticked again is gone.
    QStringList expected = TestDb::column(db, SqlStatement("SELECT formname FROM formlist WHERE show = '1'"));
    expected << "FrmWorkOrderMaintain";
    // Both lists are sorted the same way before comparing, so the order formRows gets from the
    // engine does not matter.
    expected.sort(Qt::CaseInsensitive);
    QStringList granted = formRows(db, "E1");
    granted.sort(Qt::CaseInsensitive);
    QCOMPARE(granted, expected);
    QVERIFY(!granted.contains("FrmWorkOrderList"));
    QCOMPARE(functionRows(db, "E1"), QStringList({"5:1"}));
}

void TestPeopleRules::rightsAndEmployeeAreSavedTogetherOrNotAtAll()
{
    QFETCH(QString, engine);
    QSqlDatabase db = fixture(engine);
    grantFunction(db, "E1", 5);
    const Rights rights = Rights::mainFormFunctions({{1, true}});
    // Writes FirstName inside the callback that SaveRights runs as its record writer, so the test
    // can see afterwards whether that write was kept.
    auto rename = [&](const char *name) {
        execStatement(db, SqlStatement("UPDATE base_employees SET FirstName = :n WHERE EmployeeNO = 'E1'")
                              .bind(":n", QLatin1String(name)));
    };
    // Declined by the record writer: the rights stay as they were.
    QVERIFY(!SaveRights(db, "E1", rights, [&] {
        // The rename runs inside the save. Returning false makes SaveRights return false, and the
        // final checks show that the rename was undone along with the rights.
        rename("Declined");
        return false;
    }));
    // Refused by the engine: the same.
    QVERIFY_THROWS_EXCEPTION(DbError, SaveRights(db, "E1", rights, [&] {
                                 // The test expects the engine to reject this update; the
                                 // resulting DbError leaves SaveRights as an exception instead of
                                 // a false result.
                                 execStatement(db, SqlStatement("UPDATE base_employees SET Category = 'NONE' "
                                                                "WHERE EmployeeNO = 'E1'"));
                                 return true;
                             }));
    // After both failures E1 still holds only 5:1 and is still named Li, so neither attempt left
    // its rights or its rename behind.
    QCOMPARE(functionRows(db, "E1"), QStringList({"5:1"}));
    QCOMPARE(TestDb::scalar(db, "SELECT FirstName FROM base_employees WHERE EmployeeNO = 'E1'").toString(),
             QString("Li"));

    // A writer that returns true commits both changes: the rights become 1:1 and the name becomes
    // Li Ming.
    QVERIFY(SaveRights(db, "E1", rights, [&] {
        rename("Li Ming");
        return true;
    }));
    QCOMPARE(functionRows(db, "E1"), QStringList({"1:1"}));
    QCOMPARE(TestDb::scalar(db, "SELECT FirstName FROM base_employees WHERE EmployeeNO = 'E1'").toString(),
             QString("Li Ming"));
}

void TestPeopleRules::deliveryAddressIsCopiedFromTheEmployee()
{
    QFETCH(QString, engine);
    QSqlDatabase db = fixture(engine);
    QVERIFY(!DeliveryAddress::isRegistered(db, "E1"));
    // The fields go in the order the query reads them back: employee number, first name, work
    // phone, hand phone, fax, address.
    DeliveryAddress::Register(db, {"E1", "Li", "020-1234", "", "020-9999", "2 Mill Road"});
    QVERIFY(DeliveryAddress::isRegistered(db, "E1"));
    QVERIFY(!DeliveryAddress::isRegistered(db, "E2"));
    QSqlQuery q = execStatement(db, SqlStatement("SELECT FirstName, WorkPhone, HandPhone, Fax, Address "
                                                 "FROM dict_InvDelMaster WHERE EmpNO = 'E1'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("Li"));
    QCOMPARE(q.value(1).toString(), QString("020-1234"));
    QVERIFY(q.value(2).isNull()); // empty is stored as NULL
    QCOMPARE(q.value(3).toString(), QString("020-9999"));
    QCOMPARE(q.value(4).toString(), QString("2 Mill Road"));
}

void TestPeopleRules::deliveryAddressInUseStays_data()
{
    // The first lambda adds this test's columns after the engine column; the second runs for each
    // engine and adds each named row through row().
    TestDb::engineData(
        [] {
            QTest::addColumn<QString>("table"); // the document that names the address; empty: none
            QTest::addColumn<QString>("column");
            QTest::addColumn<bool>("removed");
        },
        [](const TestDb::EngineRow &row) {
            // An empty table means no document is inserted, so E1's address is free and Unregister
            // removes it.
            row("unused") << QString() << QString() << true;
            row("order delivers to it") << "wo_PurchaseOrder"
                                        << "DelTo" << false;
            row("order invoices to it") << "wo_PurchaseOrder"
                                        << "InvTo" << false;
            row("request delivers to it") << "po_PORequestMaster"
                                          << "DelTo" << false;
            row("request invoices to it") << "po_PORequestMaster"
                                          << "InvTo" << false;
        });
}

void TestPeopleRules::deliveryAddressInUseStays()
{
    QFETCH(QString, engine);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(bool, removed);
    QSqlDatabase db = fixture(engine);
    DeliveryAddress::Register(db, {"E1", "Li", {}, {}, {}, {}});
    DeliveryAddress::Register(db, {"E2", "Wu", {}, {}, {}, {}});
    // The document row names E1 in its DelTo or InvTo column. Its key column is PONo for
    // wo_PurchaseOrder and POReqNo for po_PORequestMaster.
    if (!table.isEmpty())
        TestDb::insert(db, table,
                       {{table == "wo_PurchaseOrder" ? "PONo" : "POReqNo", "P26-00001"}, {column, "E1"}});
    // Unregister returns whether it removed the address. E2, which no document names, stays
    // registered in every row.
    QCOMPARE(DeliveryAddress::Unregister(db, "E1"), removed);
    QCOMPARE(DeliveryAddress::isRegistered(db, "E1"), !removed);
    QVERIFY(DeliveryAddress::isRegistered(db, "E2"));
}

QTEST_GUILESS_MAIN(TestPeopleRules)
#include "tst_peoplerules.moc"
