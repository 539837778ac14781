/*
 * Exercises the inventory screens on each engine against one shared fixture: the part maintenance
 * form and its twin, the part list, the attribute-group and bin dictionaries, the material screen
 * with its totals, navigation and purchase proposals, and the captions in both languages. Each
 * test builds the data module, fills it with fixture, and drives widgets by object name through
 * FormDriver. A RecordingPresenter records messages and dialog names and lets the test act inside
 * modal dialogs. cleanup destroys the data module after each row. Most expected numbers trace back
 * to the bearing's four movements and its purchase order.
 */
#include "data/DbTime.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "inventory/forms/unt_FrmAttributeGroup.h"
#include "inventory/forms/unt_FrmMaterial.h"
#include "inventory/forms/unt_FrmPartLocationList.h"
#include "inventory/forms/unt_FrmStockCodeList.h"
#include "inventory/forms/unt_FrmStockCodeMaintain.h"
#include "support/FormDriver.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"
#include "widgets/grid/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace FormDriver;

namespace
{
// setCurrentIndex does not emit activated, which Qt raises only for user choices, so the signal is
// emitted by hand to run the form's handler as a real pick would. The match must lie above index
// 0; a match on the first entry fails the test.
void choose(QWidget *form, const char *combo, const QString &text)
{
    auto *c = child<QComboBox>(form, combo);
    const int i = c->findText(text);
    QVERIFY2(i > 0, qPrintable(text));
    c->setCurrentIndex(i);
    emit c->activated(i);
}

QString text(QWidget *form, const char *edit)
{
    return child<QLineEdit>(form, edit)->text();
}

QVariant scalar(QSqlDatabase db, const char *sql)
{
    return TestDb::scalar(db, QLatin1String(sql));
}

// Each movement is stamped 09:00 on the given day of March 2024, converted through DbTime to the
// form the date columns store.
QVariant day(int d)
{
    return DbTime::value(QDateTime(QDate(2024, 3, d), QTime(9, 0)));
}

// Three parts, a bin and a group; the bearing moved in every way.
void fixture(QSqlDatabase db)
{
    TestDb::insert(db, QStringLiteral("dict_attrgroup"), {{"Attr", "Bearings"}});
    TestDb::insert(db, QStringLiteral("dict_partlocation"), {{"PartLocNo", "A-01-1"}});
    // The bearing's levels 2, 5 and 10 (MinLevel, Minimun, MaxLevel) and average price 5 feed the
    // proposal and total checks; AN 0 leaves its tick clear on the maintenance form.
    TestDb::insert(db, QStringLiteral("base_stockcode"),
                   {{"StockNo", "BRG-6205"},
                    {"StockDescription", "Ball bearing"},
                    {"AttrGroup", "Bearings"},
                    {"Location", "A-01-1"},
                    {"AvgPrice", 5},
                    {"MinLevel", 2},
                    {"Minimun", 5},
                    {"MaxLevel", 10},
                    {"AN", 0}});
    TestDb::insert(db, QStringLiteral("base_stockcode"),
                   {{"StockNo", "BRG-6308"}, {"StockDescription", "Ball bearing large"}});
    TestDb::insert(db, QStringLiteral("base_stockcode"),
                   {{"StockNo", "SEAL-32"}, {"StockDescription", "Mechanical seal"}});
    // The screens expect the bearing's balance to be received 10, less issued 4, plus returned 1,
    // plus the adjustment of −4: 10 − 4 + 1 − 4 = 3.
    TestDb::insert(db, QStringLiteral("wo_receive"),
                   {{"Stockcode", "BRG-6205"}, {"Date", day(1)}, {"QtyRec", 10}, {"Price1", 5}});
    TestDb::insert(db, QStringLiteral("wo_issue"),
                   {{"StockNo", "BRG-6205"}, {"DateIssue", day(2)}, {"QtyIssue", 4}, {"Price3", 5}});
    TestDb::insert(db, QStringLiteral("wo_return"),
                   {{"StockNo", "BRG-6205"}, {"Date", day(3)}, {"Qty", 1}, {"RetPrice", 5}});
    TestDb::insert(db, QStringLiteral("wo_adjustment"),
                   {{"StockNo", "BRG-6205"}, {"Date", day(4)}, {"QtyAdj", -4}, {"Price4", 5}});
    // Order PO1 holds 6 of the bearing, shown as its quantity on order and as a pending order in
    // the proposal.
    TestDb::insert(db, QStringLiteral("wo_PurchaseOrder"), {{"PONo", "PO1"}, {"Date", day(1)}});
    TestDb::insert(db, QStringLiteral("po_POInv"), {{"PONo", "PO1"}, {"PartNo", "BRG-6205"}, {"Qty", 6}});
}
} // namespace

class TestInventoryForms : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test row, so each row's createDataModule builds its own module.
    void cleanup() { TestDb::destroyDataModule(); }

    // engineData adds the engine column, so each test runs once per database engine.
    void newPartIsSavedOnceAndTheNextOneStarts_data() { TestDb::engineData(); }
    void newPartIsSavedOnceAndTheNextOneStarts();
    void existingPartKeepsItsNumberAndStaysAfterSaving_data() { TestDb::engineData(); }
    void existingPartKeepsItsNumberAndStaysAfterSaving();
    void partListSearchesAndOpensParts_data() { TestDb::engineData(); }
    void partListSearchesAndOpensParts();
    void dictionariesAddRowsAndRefuseEmptyOnes_data() { TestDb::engineData(); }
    void dictionariesAddRowsAndRefuseEmptyOnes();
    void materialScreenSearchesMovesAndTotals_data() { TestDb::engineData(); }
    void materialScreenSearchesMovesAndTotals();
    void materialButtonsOpenTheirScreens_data() { TestDb::engineData(); }
    void materialButtonsOpenTheirScreens();
    void bothLanguagesCaptionTheScreens_data();
    void bothLanguagesCaptionTheScreens();
};

void TestInventoryForms::newPartIsSavedOnceAndTheNextOneStarts()
{
    QFETCH(QString, engine);
    // The second argument is the language; 2 gives English, as the caption test's data shows.
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    RecordingPresenter rec;

    // The twins differ in the tick a new part starts with.
    {
        // Scoped so the twin is destroyed before the plain form is built.
        TFrmStockCodeMaintain_New twin;
        twin.show();
        QCOMPARE(twin.objectName(), QStringLiteral("FrmStockCodeMaintain_New"));
        QVERIFY(!child<QCheckBox>(&twin, "ckbAN")->isChecked());
    }
    TFrmStockCodeMaintain form;
    form.show();
    // Unlike the twin, the plain form starts a new part with AN ticked, and a new part can neither
    // be added again nor deleted.
    QVERIFY(child<QCheckBox>(&form, "ckbAN")->isChecked());
    QVERIFY(!child<QLineEdit>(&form, "edtStockNo")->isReadOnly());
    QVERIFY(child<QPushButton>(&form, "btnAdd")->isHidden());
    QVERIFY(child<QPushButton>(&form, "btnDelete")->isHidden());

    // The description is required.
    type(&form, "edtStockNo", QStringLiteral("V-B52"));
    // Only the number is filled in, so the save stops at the missing description with one message.
    click(&form, "btnSave");
    QCOMPARE(rec.shown.size(), 1);
    QVERIFY(rec.lastText().contains(msg("MESSAGE_NEEDDATA")));
    // Nothing for V-B52 reached the table.
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM base_stockcode WHERE StockNo = 'V-B52'").toInt(), 0);

    // A number that exists in another letter case is refused.
    rec.clear();
    // Differs from BRG-6205 only in case, so the duplicate check must ignore case and leave the
    // stored description untouched.
    type(&form, "edtStockNo", QStringLiteral("brg-6205"));
    type(&form, "edtStockDescription", QStringLiteral("Copy"));
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_DATAHASEXISTS")});
    QCOMPARE(scalar(db, "SELECT StockDescription FROM base_stockcode WHERE StockNo = 'BRG-6205'").toString(),
             QStringLiteral("Ball bearing"));

    // The box holds no more than the column does.
    QCOMPARE(child<QLineEdit>(&form, "edtStockNo")->maxLength(), 255);

    rec.clear();
    type(&form, "edtStockNo", QStringLiteral("V-B52"));
    type(&form, "edtStockDescription", QStringLiteral("V-belt B52"));
    type(&form, "edtUOM", QStringLiteral("EA"));
    type(&form, "edtMinimun", QStringLiteral("6"));
    choose(&form, "cmbAttrGroup", QStringLiteral("Bearings"));
    choose(&form, "cmbLocation", QStringLiteral("A-01-1"));
    // Choosing "Active" stores the code "A", and the ticked AN box is stored as −1, as the query
    // below reads back.
    choose(&form, "cmbStatus", QStringLiteral("Active"));
    click(&form, "btnSave");
    // A complete save gives MESSAGE_SAVEOVER and no other message.
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT StockDescription, UOM, Minimun, AttrGroup, Location, Status, AN "
                                  "FROM base_stockcode WHERE StockNo = 'V-B52'")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("V-belt B52"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("EA"));
    QCOMPARE(q.value(2).toDouble(), 6.0);
    QCOMPARE(q.value(3).toString(), QStringLiteral("Bearings"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("A-01-1"));
    QCOMPARE(q.value(5).toString(), QStringLiteral("A"));
    QCOMPARE(q.value(6).toInt(), -1);
    // savedStockNo still holds the number just saved although the boxes are then cleared for the
    // next part.
    QCOMPARE(form.savedStockNo(), QStringLiteral("V-B52"));

    // The next new part is ready at once.
    QVERIFY(form.isNew());
    // After saving, the dataset is back in Insert state with empty boxes instead of holding the
    // saved row in edit.
    QCOMPARE(form.adoStockCode->state(), Dataset::Insert);
    QVERIFY(text(&form, "edtStockNo").isEmpty());
    QVERIFY(text(&form, "edtStockDescription").isEmpty());
}

void TestInventoryForms::existingPartKeepsItsNumberAndStaysAfterSaving()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    RecordingPresenter rec;
    // Passing a stock number opens that part for editing instead of a new one.
    TFrmStockCodeMaintain form(nullptr, QStringLiteral("BRG-6205"));
    form.show();
    QVERIFY(child<QLineEdit>(&form, "edtStockNo")->isReadOnly());
    // The read-only number box is painted with this light blue base colour.
    QCOMPARE(child<QLineEdit>(&form, "edtStockNo")->palette().color(QPalette::Base), QColor(166, 202, 240));
    QVERIFY(child<QLineEdit>(&form, "edtAvgPrice")->isReadOnly());
    // Numbers show with two decimals, so AvgPrice 5 reads "5.00"; the average price cannot be
    // edited here.
    QCOMPARE(text(&form, "edtAvgPrice"), QStringLiteral("5.00"));
    QCOMPARE(text(&form, "edtMinimun"), QStringLiteral("5.00"));
    QCOMPARE(child<QComboBox>(&form, "cmbAttrGroup")->currentText(), QStringLiteral("Bearings"));
    QVERIFY(!child<QCheckBox>(&form, "ckbAN")->isChecked());

    type(&form, "edtStockDescription", QStringLiteral("Ball bearing 6205-2RS"));
    // AN was 0 in the fixture, so one click ticks it, and the save stores −1 while the form keeps
    // the part and its number.
    child<QCheckBox>(&form, "ckbAN")->click();
    click(&form, "btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
    QCOMPARE(scalar(db, "SELECT StockDescription FROM base_stockcode WHERE StockNo = 'BRG-6205'").toString(),
             QStringLiteral("Ball bearing 6205-2RS"));
    QCOMPARE(scalar(db, "SELECT AN FROM base_stockcode WHERE StockNo = 'BRG-6205'").toInt(), -1);
    QVERIFY(!form.isNew());
    QCOMPARE(text(&form, "edtStockNo"), QStringLiteral("BRG-6205"));

    // A group added from the button beside the list is offered at once.
    rec.onDialog = [&db](QDialog *d) {
        // Runs inside the attribute-group dialog: a group appended and posted there must be
        // offered in the combo once the dialog closes.
        auto *f = static_cast<TFrmAttributeGroup *>(d);
        f->adoAttrGroup->append();
        f->adoAttrGroup->setValue(QStringLiteral("Attr"), QStringLiteral("Seals"));
        f->adoAttrGroup->post();
        Q_UNUSED(db);
        return int(QDialog::Accepted);
    };
    click(&form, "btnAttrGroup");
    QCOMPARE(rec.dialogNames, QStringList{QStringLiteral("FrmAttributeGroup")});
    QVERIFY(child<QComboBox>(&form, "cmbAttrGroup")->findText(QStringLiteral("Seals")) > 0);
    // The combo is refilled without losing the group already chosen.
    QCOMPARE(child<QComboBox>(&form, "cmbAttrGroup")->currentText(), QStringLiteral("Bearings"));
}

void TestInventoryForms::partListSearchesAndOpensParts()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    RecordingPresenter rec;
    TFrmStockCodeList form;
    form.show();
    DataGrid *grid = form.grid();
    // All three parts are listed; the bearing's Balance of 3 comes from its movements.
    QCOMPARE(grid->recordCount(), 3);
    QCOMPARE(grid->fieldValue(0, QStringLiteral("PartNo")).toString(), QStringLiteral("BRG-6205"));
    QCOMPARE(grid->fieldValue(0, QStringLiteral("Balance")).toDouble(), 3.0);
    QCOMPARE(grid->fieldValue(0, QStringLiteral("AttrGroup")).toString(), QStringLiteral("Bearings"));

    // Both boxes filter together and match part of the text in any case: "brg" keeps both
    // bearings, "large" then leaves BRG-6308 alone.
    type(&form, "edtPartNo", QStringLiteral("brg"));
    type(&form, "edtPartDesc", QStringLiteral("large"));
    click(&form, "btnSearch");
    QCOMPARE(grid->recordCount(), 1);
    QCOMPARE(grid->fieldValue(0, QStringLiteral("PartNo")).toString(), QStringLiteral("BRG-6308"));

    QStringList keys;
    rec.onDialog = [&keys](QDialog *d) {
        auto *f = static_cast<TFrmStockCodeMaintain *>(d);
        // A new form has no stock number to read, so "-1" stands for it among the keys.
        keys << (f->isNew() ? QStringLiteral("-1") : f->adoStockCode->asString(QStringLiteral("StockNo")));
        return int(QDialog::Accepted);
    };
    grid->setCurrentRecord(0);
    // The double-click opens the current row, BRG-6308, and Add then opens an empty part; neither
    // raises a message.
    emit grid->doubleClicked(grid->model()->index(0, 0));
    click(&form, "btnAdd");
    QCOMPARE(rec.dialogNames, (QStringList{"FrmStockCodeMaintain", "FrmStockCodeMaintain"}));
    QCOMPARE(keys, (QStringList{"BRG-6308", "-1"}));
    QVERIFY(rec.shown.isEmpty());
}

void TestInventoryForms::dictionariesAddRowsAndRefuseEmptyOnes()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    RecordingPresenter rec;
    {
        TFrmAttributeGroup form;
        form.show();
        QVERIFY(child<QPushButton>(&form, "btnDelete")->isHidden());
        // The fixture's one group is the only row.
        QCOMPARE(form.adoAttrGroup->recordCount(), 1);
        click(&form, "btnNew");
        // An empty new row is refused with MESSAGE_NEEDDATA rather than posted.
        click(&form, "btnSave");
        QCOMPARE(rec.shown.size(), 1);
        QVERIFY(rec.lastText().contains(msg("MESSAGE_NEEDDATA")));
        form.adoAttrGroup->setValue(QStringLiteral("Attr"), QStringLiteral("Belts"));
        rec.clear();
        click(&form, "btnSave");
        QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
    }
    // The row posted inside the scoped form reached the table once.
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM dict_attrgroup WHERE Attr = 'Belts'").toInt(), 1);

    rec.clear();
    TFrmPartLocationList bins;
    bins.show();
    click(&bins, "btnNew");
    bins.adoPartLocation->setValue(QStringLiteral("PartLocNo"), QStringLiteral("B-02-1"));
    click(&bins, "btnSave");
    QCOMPARE(rec.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
    // A bin that exists already is not stored twice; the row stays for correction.
    rec.clear();
    click(&bins, "btnNew");
    // Differs from the fixture's A-01-1 only in case; the save shows a message, the row stays in
    // edit for correction, and the table keeps its two bins, A-01-1 and B-02-1.
    bins.adoPartLocation->setValue(QStringLiteral("PartLocNo"), QStringLiteral("a-01-1"));
    click(&bins, "btnSave");
    QVERIFY(!rec.shown.isEmpty());
    QVERIFY(bins.adoPartLocation->isEditing());
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM dict_partlocation").toInt(), 2);
}

void TestInventoryForms::materialScreenSearchesMovesAndTotals()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    RecordingPresenter rec;
    TFrmMaterial form;
    form.show();

    // Nothing is shown until the user searches; buttons that need a part do nothing.
    QVERIFY(form.currentStockNo().isEmpty());
    // BitBtn9, BitBtn10 and BitBtn14 are Update Part, the report preview and Next; with no part
    // loaded each must do nothing at all.
    click(&form, "BitBtn9");
    click(&form, "BitBtn10");
    click(&form, "BitBtn14");
    QVERIFY(rec.dialogNames.isEmpty() && rec.shown.isEmpty());

    // "brg" matches both bearings in any case, and the first, BRG-6205, is shown.
    type(&form, "edtPartNo", QStringLiteral("brg"));
    click(&form, "btnSearch");
    QCOMPARE(form.currentStockNo(), QStringLiteral("BRG-6205"));
    QCOMPARE(text(&form, "edtStockDescription"), QStringLiteral("Ball bearing"));
    QCOMPARE(text(&form, "edtAvgPrice"), QStringLiteral("5.00"));
    // Totals come from the fixture: 10 received, 4 issued, 1 returned, −4 adjusted, balance 3, and
    // 6 on order from PO1.
    QCOMPARE(text(&form, "edtTotalReceive"), QStringLiteral("10.00"));
    QCOMPARE(text(&form, "edtTotalIssue"), QStringLiteral("4.00"));
    QCOMPARE(text(&form, "edtTotalReturn"), QStringLiteral("1.00"));
    QCOMPARE(text(&form, "edtTotalAdjustment"), QStringLiteral("-4.00"));
    QCOMPARE(text(&form, "edtTotalBalance"), QStringLiteral("3.00"));
    QCOMPARE(text(&form, "edtQtyOnOrder"), QStringLiteral("6.00"));
    QCOMPARE(form.grid("grdReceive")->recordCount(), 1);
    QCOMPARE(form.grid("grdIssue")->recordCount(), 1);
    QCOMPARE(form.grid("grdReturn")->recordCount(), 1);
    QCOMPARE(form.grid("grdAdjustment")->recordCount(), 1);
    // TtlReceive is quantity times price: 10 × 5 = 50.
    QCOMPARE(form.grid("grdReceive")->fieldValue(0, QStringLiteral("TtlReceive")).toDouble(), 50.0);

    // Prior at the start stays; next shows the part without movements, all zeros.
    click(&form, "BitBtn13");
    // BitBtn13 is Prior; at the first part it stays on BRG-6205.
    QCOMPARE(form.currentStockNo(), QStringLiteral("BRG-6205"));
    click(&form, "BitBtn14");
    QCOMPARE(form.currentStockNo(), QStringLiteral("BRG-6308"));
    // BRG-6308 has no movements, order or price, so each box shows 0.00 rather than blank or the
    // bearing's figures.
    for (const char *box : {"edtTotalReceive", "edtTotalIssue", "edtTotalReturn", "edtTotalAdjustment",
                            "edtTotalBalance", "edtQtyOnOrder", "edtAvgPrice"})
        QCOMPARE(text(&form, box), QStringLiteral("0.00"));
    QCOMPARE(form.grid("grdReceive")->recordCount(), 0);
    // The search holds only the two bearings, so Next at BRG-6308 stays there.
    click(&form, "BitBtn14");
    QCOMPARE(form.currentStockNo(), QStringLiteral("BRG-6308"));

    // Both boxes empty: every part in number order.
    type(&form, "edtPartNo", QString());
    click(&form, "btnSearch");
    QCOMPARE(form.adoStockCode->recordCount(), 3);

    // A search screen handing back a part shows that part alone.
    form.ShowPartOnly(QStringLiteral("SEAL-32"));
    // ShowPartOnly replaces the search result with that one part.
    QCOMPARE(form.adoStockCode->recordCount(), 1);
    QCOMPARE(text(&form, "edtStockNo"), QStringLiteral("SEAL-32"));

    // Proposals: the bearing (balance 3, levels 2/5/10) is normal priority with an order pending.
    click(&form, "btnReportHigh"); // nothing generated yet: no report
    QVERIFY(rec.dialogNames.isEmpty());
    click(&form, "btnGenerateProposal");
    QCOMPARE(form.grid("grdHighPriority")->recordCount(), 0);
    DataGrid *normal = form.grid("grdNormalPriority");
    QCOMPARE(normal->recordCount(), 1);
    QCOMPARE(normal->fieldValue(0, QStringLiteral("StockNo")).toString(), QStringLiteral("BRG-6205"));
    // Reorder 7 matches MaxLevel 10 less the balance 3, and PO1 makes PendingPo "Yes".
    QCOMPARE(normal->fieldValue(0, QStringLiteral("Reorder")).toDouble(), 7.0);
    QCOMPARE(normal->fieldValue(0, QStringLiteral("PendingPo")).toString(), QStringLiteral("Yes"));
    click(&form, "btnReportHigh"); // an empty list prints nothing
    QVERIFY(rec.dialogNames.isEmpty());
    click(&form, "btnReportNormal");
    // Only the normal list has rows, so only its report opens a preview.
    QCOMPARE(rec.dialogNames, QStringList{QStringLiteral("FrmReportPreview")});

    // Changes made on the part screen show when it closes.
    rec.dialogNames.clear();
    QString openedOn;
    // The callback edits the description straight in the database while the part screen is open,
    // so the check below proves the material screen reloads the part once the dialog closes.
    rec.onDialog = [&db, &openedOn](QDialog *d) {
        openedOn = static_cast<TFrmStockCodeMaintain *>(d)->adoStockCode->asString(QStringLiteral("StockNo"));
        QSqlQuery(db).exec(QStringLiteral("UPDATE base_stockcode SET StockDescription = 'Seal 32' "
                                          "WHERE StockNo = 'SEAL-32'"));
        return int(QDialog::Accepted);
    };
    // Update Part opens the maintenance form on the current part, SEAL-32 after ShowPartOnly.
    click(&form, "BitBtn9");
    QCOMPARE(rec.dialogNames, QStringList{QStringLiteral("FrmStockCodeMaintain")});
    QCOMPARE(openedOn, QStringLiteral("SEAL-32"));
    QCOMPARE(text(&form, "edtStockDescription"), QStringLiteral("Seal 32"));
    QVERIFY(rec.shown.isEmpty());
}

void TestInventoryForms::materialButtonsOpenTheirScreens()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    fixture(db);
    RecordingPresenter rec;
    TFrmMaterial form;
    form.show();
    // Searching with empty boxes loads every part, so buttons that need a current part have one.
    click(&form, "btnSearch");
    // Each button paired with the object name of the dialog it must open.
    const struct {
        const char *button, *form;
    } opened[] = {{"btnNewPart", "FrmStockCodeMaintain_New"},
                  {"btnAttributeGroup", "FrmAttributeGroup"},
                  {"btnPartLocation", "FrmPartLocationList"},
                  {"BitBtn10", "FrmReportPreview"}};
    for (const auto &o : opened) {
        rec.dialogNames.clear();
        click(&form, o.button);
        QCOMPARE(rec.dialogNames, QStringList{QLatin1String(o.form)});
    }
    // Screens of other areas open by name; those not built yet say so instead.
    for (const char *button :
         {"BitBtn1", "BitBtn4", "BitBtn5", "BitBtn6", "BitBtn11", "BitBtn7", "BitBtn8", "BitBtn12"}) {
        rec.dialogNames.clear();
        rec.clear();
        click(&form, button);
        // Each of these buttons must give exactly one outcome: one dialog or one message.
        QCOMPARE(rec.dialogNames.size() + rec.shown.size(), 1);
    }
    // None of the buttons closes the material screen.
    QVERIFY(form.isVisible());
}

void TestInventoryForms::bothLanguagesCaptionTheScreens_data()
{
    // Adds a language column to the engine data; language 1 goes with the rows named chinese and 2
    // with english.
    TestDb::engineData([] { QTest::addColumn<int>("language"); },
                       [](const TestDb::EngineRow &row) {
                           row("chinese") << 1;
                           row("english") << 2;
                       });
}

void TestInventoryForms::bothLanguagesCaptionTheScreens()
{
    QFETCH(QString, engine);
    QFETCH(int, language);
    // The language passed to the data module decides every caption checked below.
    QSqlDatabase db = TestDb::createDataModule(engine, language);
    fixture(db);
    RecordingPresenter rec;
    const bool chinese = language == 1;
    TFrmMaterial material;
    material.show();
    QCOMPARE(material.windowTitle(), chinese ? QStringLiteral("物料") : QStringLiteral("Material"));
    auto *tabs = child<QTabWidget>(&material, "tabMaterial");
    // Tab 4 is the purchase proposal page; its caption and column 5 of the normal-priority grid
    // follow the language.
    QCOMPARE(tabs->tabText(4), chinese ? QStringLiteral("采购建议") : QStringLiteral("Purchase Proposal"));
    QCOMPARE(child<QPushButton>(&material, "BitBtn9")->text(),
             chinese ? QStringLiteral("修改备件") : QStringLiteral("Update Part"));
    QCOMPARE(material.grid("grdNormalPriority")->model()->headerData(5, Qt::Horizontal).toString(),
             chinese ? QStringLiteral("建议订购量") : QStringLiteral("Advised Reorder Level"));

    TFrmStockCodeMaintain_New part;
    part.show();
    QCOMPARE(part.windowTitle(), chinese ? QStringLiteral("备件维护") : QStringLiteral("StockCode Maintain"));
    QCOMPARE(child<QLabel>(&part, "lblMinimun")->text(),
             chinese ? QStringLiteral("再订货点") : QStringLiteral("Reorder Level"));
    // Dataset field labels follow the language too, not only the widgets.
    QCOMPARE(part.adoStockCode->field(QStringLiteral("StockDescription"))->displayLabel(),
             chinese ? QStringLiteral("备件描述") : QStringLiteral("Part Description"));

    TFrmStockCodeList list;
    list.show();
    // Column 1 of the part list is the description, captioned shorter in English than on the
    // maintenance form.
    QCOMPARE(list.grid()->model()->headerData(1, Qt::Horizontal).toString(),
             chinese ? QStringLiteral("备件描述") : QStringLiteral("Part Desc"));
}

QTEST_MAIN(TestInventoryForms)
#include "tst_inventoryforms.moc"
