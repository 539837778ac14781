/*
 * Drives the purchasing forms through their widgets as a user would, on a fresh test database per
 * data row, and checks both what the forms show and what ends up in the tables. Each case builds a
 * data module, fills it from PurchasingFixture and sets CurrentUser. It then installs a
 * RecordingPresenter whose onDialog callback acts for the user in each modal dialog a form opens,
 * while its recorded texts capture every message shown. The first case follows one order from
 * entry through authorisation to a printed PDF, the second cancels orders in three states, and the
 * third opens and searches the order list.
 */
#include "PurchasingFixture.h"
#include "core/forms/unt_FrmMain.h"
#include "data/PasswordHash.h"
#include "framework/BlankDateEdit.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "purchasing/forms/unt_FrmPurchaseOrderMaintain.h"
#include "purchasing/forms/unt_FrmPurchaseProposalList.h"
#include "purchasing/forms/unt_FrmReceivedPOList.h"
#include "report/Report.h"
#include "report/ReportRenderer.h"
#include "reports/PurchaseOrderReport.h"
#include "support/FormDriver.h"
#include "support/PdfText.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"
#include "widgets/grid/DataGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace FormDriver;
using namespace PurchaseOrderRules;

namespace
{

// Picks the entry by its item data, not its text. A missing key stops the whole run with qFatal
// rather than leaving the previous entry selected, which would let a case go on with the wrong
// record.
void chooseKey(QWidget *form, const char *combo, const QVariant &key)
{
    auto *c = child<QComboBox>(form, combo);
    const int i = c->findData(key);
    if (i < 0)
        qFatal("%s has no %s", combo, qPrintable(key.toString()));
    c->setCurrentIndex(i);
}

// Fills the line editor as the user does and presses "Add".
void addLine(QWidget *form, int source, const QString &part, const QString &description, const char *qty,
             const char *price, const char *disc = "0", const char *tax = "0")
{
    // The callers pass source 0 together with a part number and source 1 with only a description.
    child<QComboBox>(form, "cmbSource")->setCurrentIndex(source);
    if (!part.isEmpty()) {
        type(form, "edtPartNo", part);
        // Emitting editingFinished makes the form react as when the user leaves the field; the
        // test relies on this to fill the description from the part ("Shaft seal 40 mm").
        emit child<QLineEdit>(form, "edtPartNo")->editingFinished();
    } else {
        type(form, "edtDescription", description);
    }
    type(form, "edtQty", QLatin1String(qty));
    type(form, "edtUnitPrice", QLatin1String(price));
    type(form, "edtDisc", QLatin1String(disc));
    type(form, "edtTax", QLatin1String(tax));
    click(form, "btnAdd");
}

// Scans the grid from the top and makes the first row whose field matches the current record. No
// match ends the run, so a later step never works on whatever row happened to be current.
void selectRow(DataGrid *grid, const QString &field, const QString &value)
{
    for (int row = 0; row < grid->recordCount(); ++row)
        if (grid->fieldValue(row, field).toString() == value) {
            grid->setCurrentRecord(row);
            return;
        }
    qFatal("no row %s", qPrintable(value));
}

// The column name is pasted into the SQL text; only the order number is bound.
QVariant column(QSqlDatabase db, const QString &po, const char *col)
{
    return TestDb::scalar(db, QStringLiteral("SELECT %1 FROM wo_PurchaseOrder WHERE PONo = :no").arg(col),
                          {{":no", po}});
}

} // namespace

class TestPurchaseOrderForms : public QObject
{
    Q_OBJECT
private slots:
    // Makes password hashing cheap, so the password checks in the authorisation and cancel dialogs
    // run quickly.
    void initTestCase() { PasswordHash::useMinimalCostForTests(); }
    // Runs after every data row, so each row starts on a new data module.
    void cleanup() { TestDb::destroyDataModule(); }

    void newOrderIsAuthorisedByAColleagueAndPrinted_data();
    void newOrderIsAuthorisedByAColleagueAndPrinted();
    void ordersAreCancelledWithOrWithoutThePassword_data() { TestDb::engineData(); }
    void ordersAreCancelledWithOrWithoutThePassword();
    void listShowsOpenOrdersAndSearches_data() { TestDb::engineData(); }
    void listShowsOpenOrdersAndSearches();

private:
    // Holds the rendered PDFs. The file name carries engine and language, so rows do not overwrite
    // each other's output.
    QTemporaryDir m_dir;
};

void TestPurchaseOrderForms::newOrderIsAuthorisedByAColleagueAndPrinted_data()
{
    // Adds a language column to the engine rows: for each engine, a Chinese row with language 1
    // and an English row with language 2.
    TestDb::engineData([] { QTest::addColumn<int>("language"); },
                       [](const TestDb::EngineRow &row) {
                           row("Chinese") << 1;
                           row("English") << 2;
                       });
}

void TestPurchaseOrderForms::newOrderIsAuthorisedByAColleagueAndPrinted()
{
    QFETCH(QString, engine);
    QFETCH(int, language);
    QSqlDatabase db = TestDb::createDataModule(engine, language);
    PurchasingFixture::fill(db);
    // Raises BOSS's limit to 500 so it covers this order's 212.25 total.
    TestDb::scalar(db, "UPDATE base_employees SET POAmt = 500 WHERE EmployeeNO = 'BOSS'");
    CurrentUser = dm->LoadUserInfo(QStringLiteral("CLERK"));
    RecordingPresenter p;
    QString openedAfterSave;
    // Only two dialogs are acted on here: the proposal list opened by btnProposal, and the
    // maintain form the add form opens after a successful save. Every dialog is closed as
    // rejected.
    p.onDialog = [&](QDialog *d) -> int {
        if (d->objectName() == QLatin1String("FrmPurchaseProposalList")) {
            // The bearing is at its minimum: proposed at high priority, 10 to reach its maximum.
            auto *grid = child<DataGrid>(d, "DBGridHigh");
            selectRow(grid, "StockNo", "BRG-6205");
            // The same bearing is added twice. The second add must be refused with
            // MESSAGE_THISPARTHASBEENSELECTED, which leaves three lines instead of four.
            static_cast<TFrmPurchaseProposalList *>(d)->addFrom(grid);
            static_cast<TFrmPurchaseProposalList *>(d)->addFrom(grid); // once only
        } else if (d->objectName() == QLatin1String("FrmPurchaseOrderMaintain")) {
            openedAfterSave = static_cast<TFrmPurchaseOrderMaintain *>(d)->poNo();
        }
        return int(QDialog::Rejected);
    };

    TFrmPurchaseOrderMaintain_Add add;
    // Before saving, the form shows this fixed number; the real one is assigned on save.
    QCOMPARE(child<QLineEdit>(add, "edtPONo")->text(), QStringLiteral("000000000"));
    chooseKey(&add, "cmbSupplier", "ACME");
    chooseKey(&add, "cmbPayTerms", 2);
    chooseKey(&add, "cmbDelTo", "STORE");
    chooseKey(&add, "cmbInvTo", "ACCTS");
    child<BlankDateEdit>(add, "dtpOrderDate")->setDateValue(QDate(2026, 3, 10));
    type(&add, "edtDCharges", "7.50");
    click(add, "btnSave");
    // The first save lacks the expected date. The message starts with that field's label text, and
    // nothing is saved.
    QCOMPARE(p.lastText(), child<QLabel>(add, "lblExpDate")->text() + " " + msg("MESSAGE_NEEDDATA"));
    child<BlankDateEdit>(add, "dtpExpDate")->setDateValue(QDate(2026, 3, 24));
    click(add, "btnSave");
    QCOMPARE(p.lastText(), msg("MESSAGE_PLEASEINPUTDETAILPURCHASE"));

    // Worked cost: 10 × 5 = 50, less 10 % is 45, plus 5 % tax is 47.25; the grid shows this in
    // column 7 of row 0.
    addLine(&add, 0, "SEAL-40", {}, "10", "5", "10", "5");
    QCOMPARE(add.lines().size(), 1);
    QCOMPARE(add.lines().at(0).description, QStringLiteral("Shaft seal 40 mm"));
    // A quantity of -1 is refused, so no line is added. The next call adds the motor at 1 × 40.
    addLine(&add, 1, {}, "Rewind motor", "-1", "40");
    QCOMPARE(p.lastText(), msg("MESSAGE_QTYMUSTBEPOSITIVE"));
    addLine(&add, 1, {}, "Rewind motor", "1", "40");
    click(add, "btnProposal");
    QCOMPARE(p.lastText(), msg("MESSAGE_THISPARTHASBEENSELECTED"));
    QCOMPARE(add.lines().size(), 3);
    QCOMPARE(child<QTableWidget>(add, "DBGridLines")->item(0, 7)->text(), QStringLiteral("47.25"));

    // Clears the recorded texts so the check below sees only what this save shows.
    p.clear();
    click(add, "btnSave");
    QCOMPARE(p.texts(), QStringList{msg("MESSAGE_SAVEOVER")});
    // The first number in the series for the order date's year, 2026.
    QCOMPARE(openedAfterSave, QStringLiteral("P26-00001"));
    const QString po = openedAfterSave;
    // 47.25 + 40 + 125 = 212.25. The 7.50 delivery charge is left out here, but it appears in the
    // printed total of 219.75.
    QCOMPARE(orderTotal(db, po), PurchasingFixture::m(47.25 + 40 + 125));

    // A colleague authorises with their own password; the clerk stays signed in.
    TFrmPurchaseOrderMaintain order(nullptr, po);
    // Print stays hidden until the order is authorised.
    QVERIFY(!child<QPushButton>(order, "btnPrint")->isVisibleTo(&order));
    QString presetPerson;
    // Acts for the authorisation dialog. It records which person is preset, switches to BOSS,
    // tries a wrong password and then the right one, and returns the dialog's own result so the
    // form sees the acceptance.
    p.onDialog = [&](QDialog *d) -> int {
        if (d->objectName() != QLatin1String("FrmRequestAuthorisation"))
            return QDialog::Rejected;
        presetPerson = child<QComboBox>(d, "cmbPerson")->currentData().toString();
        chooseKey(d, "cmbPerson", "BOSS");
        type(d, "edtPassword", "wrong");
        click(d, "btnOK");
        // If the wrong password was not refused, the dialog is rejected, so the checks below fail
        // instead of passing on a skipped step.
        if (p.lastText() != msg("MESSAGE_INVALIDPASSWORD"))
            return int(QDialog::Rejected);
        type(d, "edtPassword", "pw");
        click(d, "btnOK");
        return d->result();
    };
    click(order, "btnAuthorize");
    QCOMPARE(presetPerson, QStringLiteral("CLERK"));
    QCOMPARE(p.texts().count(msg("MESSAGE_INVALIDPASSWORD")), 1);
    QCOMPARE(column(db, po, "Authby").toString(), QStringLiteral("BOSS"));
    // Authorising with BOSS's password does not sign BOSS in; the current user remains the clerk.
    QCOMPARE(CurrentUser.EmployeeNO, QStringLiteral("CLERK"));
    QCOMPARE(order.state(), State::Authorised);
    QVERIFY(child<QPushButton>(order, "btnPrint")->isVisibleTo(&order));
    // Once the order is authorised, no more lines can be added.
    QVERIFY(!child<QPushButton>(order, "btnAdd")->isEnabled());

    // The printed order, read back.
    const QString file = m_dir.filePath(QStringLiteral("po-%1-%2.pdf").arg(engine).arg(language));
    // A fixed print time makes the timestamp in the PDF predictable: 2026-03-11 08:05:09.
    std::unique_ptr<Report> report = PurchaseOrderReport::build(
        db, po, QStringLiteral("FrmPurchaseOrderMaintain"), QDateTime(QDate(2026, 3, 11), QTime(8, 5, 9)));
    QVERIFY(renderReportToPdf(*report, file) >= 1);
    const QString text = pdfText(file);
    for (const char *expected : {"P26-00001", "Acme Seals", "Ms Reed", "Main Store", "Gate 2, Mill Road",
                                 "Accounts", "Bea Boss", "Shaft seal 40 mm", "Rewind motor", "Bearing 6205",
                                 "47.25", "125.00", "212.25", "7.50", "219.75", "2026-03-11 08:05:09"})
        QVERIFY2(text.contains(QLatin1String(expected)), expected);
    // One text depends on the language: the Chinese heading for language 1, the English caption
    // for language 2.
    QVERIFY(text.contains(language == 1 ? QStringLiteral("采购订单") : QStringLiteral("Delivery Charges")));
}

void TestPurchaseOrderForms::ordersAreCancelledWithOrWithoutThePassword()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    PurchasingFixture::fill(db);
    CurrentUser = dm->LoadUserInfo(QStringLiteral("CLERK"));
    // Status words in language 2, compared with the stored status columns below.
    const StatusTexts t = StatusTexts::read(db, 2);
    RecordingPresenter p;
    const QString draft =
        CreateOrder(db, PurchasingFixture::header(), {PurchasingFixture::part("SEAL-40", 1, 3)}, t);
    const QString authorised =
        CreateOrder(db, PurchasingFixture::header(), {PurchasingFixture::part("SEAL-40", 2, 3)}, t);
    const QString received =
        CreateOrder(db, PurchasingFixture::header(), {PurchasingFixture::part("SEAL-40", 3, 3)}, t);
    Authorise(db, authorised, "BOSS", "pw", t);
    Authorise(db, received, "BOSS", "pw", t);
    // A receipt row against the third order, so its cancellation must be refused.
    TestDb::insert(db, "dict_trans", {{"PONO", received}, {"Qty", 1}, {"POItemId", 1}, {"DirectOrPart", 0}});

    {
        TFrmPurchaseOrderMaintain form(nullptr, draft);
        // The first confirmation is answered No, and nothing may be written.
        p.answers << QMessageBox::No;
        click(form, "btnCancelPO");
        QVERIFY(column(db, draft, "CancelBy").isNull());
        click(form, "btnCancelPO"); // Yes
        // A draft is cancelled on confirmation alone, without any password dialog.
        QCOMPARE(column(db, draft, "OrderStatus").toString(), t.cancelled);
        QCOMPARE(form.state(), State::Cancelled);
        QVERIFY(!child<QPushButton>(form, "btnCancelPO")->isVisibleTo(&form));
    }
    {
        TFrmPurchaseOrderMaintain form(nullptr, received);
        click(form, "btnCancelPO");
        // A received order is refused straight away, before any dialog opens.
        QCOMPARE(p.lastText(), msg("MESSAGE_DATAISEXISTSINRECEIVEFORM"));
        QVERIFY(p.dialogNames.isEmpty());
    }
    {
        TFrmPurchaseOrderMaintain form(nullptr, authorised);
        QString shownUser;
        // Acts for the cancel request dialog. It records the user shown, presses OK with no
        // password and expects MESSAGE_INPURTPASSWORD, then enters the right password and
        // confirms.
        p.onDialog = [&](QDialog *d) -> int {
            shownUser = child<QLineEdit>(d, "edtUser")->text();
            click(d, "btnOK");
            if (p.lastText() != msg("MESSAGE_INPURTPASSWORD"))
                return int(QDialog::Rejected);
            type(d, "edtPassword", "pw");
            click(d, "btnOK"); // sure? Yes
            return d->result();
        };
        click(form, "btnCancelPO");
        QCOMPARE(p.dialogNames, QStringList{"FrmCancelRequest"});
        QCOMPARE(shownUser, QStringLiteral("CLERK"));
        // For the authorised order the delivery status and CancelBy are checked, and CancelBy
        // names the clerk.
        QCOMPARE(column(db, authorised, "DStatus").toString(), t.cancelled);
        QCOMPARE(column(db, authorised, "CancelBy").toString(), QStringLiteral("CLERK"));
        QCOMPARE(form.state(), State::Cancelled);
    }
}

void TestPurchaseOrderForms::listShowsOpenOrdersAndSearches()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    PurchasingFixture::fill(db);
    const StatusTexts t = StatusTexts::read(db, 2);
    RecordingPresenter p;
    const QString open =
        CreateOrder(db, PurchasingFixture::header(), {PurchasingFixture::part("SEAL-40", 1, 3)}, t);
    // Dated 2025-06-01, so only this order falls in the one-day search range below.
    const QString done = CreateOrder(db, PurchasingFixture::header(QDate(2025, 6, 1)),
                                     {PurchasingFixture::part("SEAL-40", 1, 3)}, t);
    TestDb::scalar(db, "UPDATE wo_PurchaseOrder SET DStatus = :c WHERE PONo = :no",
                   {{":c", t.completed}, {":no", done}});
    // Completed on a Chinese seat: its word is the Chinese one, and it is completed all the same.
    const QString doneInChinese =
        CreateOrder(db, PurchasingFixture::header(), {PurchasingFixture::part("SEAL-40", 1, 3)}, t);
    TestDb::scalar(db, "UPDATE wo_PurchaseOrder SET DStatus = :c WHERE PONo = :no",
                   {{":c", StatusTexts::read(db, 1).completed}, {":no", doneInChinese}});

    TFrmMain main;
    // The main window button opens FrmPurchaseOrder. Its goods-receipt button opens FrmReceivePO,
    // and the test checks that order of dialogs.
    p.onDialog = [&](QDialog *d) -> int {
        if (d->objectName() != QLatin1String("FrmPurchaseOrder"))
            return int(QDialog::Rejected);
        click(d, "btnGoodsReceipt");
        return int(QDialog::Rejected);
    };
    child<QAbstractButton>(main, "SpeedButton10")->click();
    QCOMPARE(p.dialogNames, (QStringList{"FrmPurchaseOrder", "FrmReceivePO"}));

    TFrmReceivedPOList list;
    DataGrid *grid = list.grid();
    // By default only the open order is listed. Both completed orders are hidden, whichever
    // language their status word is in.
    QCOMPARE(grid->recordCount(), 1);
    QCOMPARE(grid->fieldValue(0, "PONo").toString(), open);
    QCOMPARE(grid->fieldValue(0, "SupplierName").toString(), QStringLiteral("Acme Seals"));
    click(list, "btnViewAll");
    QCOMPARE(grid->recordCount(), 3);
    // A range of the single day 2025-06-01 plus the lower-case "acme" still matches "Acme Seals",
    // so only the completed 2025 order is found.
    child<BlankDateEdit>(list, "dtpOrderDate1")->setDateValue(QDate(2025, 6, 1));
    child<BlankDateEdit>(list, "dtpOrderDate2")->setDateValue(QDate(2025, 6, 1));
    type(&list, "edtSupplier", "acme");
    click(list, "btnSearch");
    QCOMPARE(grid->recordCount(), 1);
    QCOMPARE(grid->fieldValue(0, "PONo").toString(), done);
}

QTEST_MAIN(TestPurchaseOrderForms)
#include "tst_purchaseorderforms.moc"
