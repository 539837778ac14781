/*
 * Drives the receiving screens as a user would, through FormDriver typing and clicks, with a
 * RecordingPresenter taking each dialog the screens open and each message they show. The first
 * case works two orders end to end from the order list in each language: a partial receipt and a
 * cancellation, a direct line for a closed work order, and receive-all. It checks messages, fields
 * and the rows written. The second case opens each screen in each language and checks its caption
 * and that each visible label and button is as wide as its text needs.
 */
#include "PurchasingFixture.h"
#include "data/PasswordHash.h"
#include "framework/BlankDateEdit.h"
#include "framework/RColComboBox.h"
#include "framework/unt_ControlLanguage.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "purchasing/forms/unt_FrmPoItemRec.h"
#include "purchasing/forms/unt_FrmPurchaseOrderRec.h"
#include "purchasing/forms/unt_FrmReceivePO.h"
#include "purchasing/forms/unt_FrmTransaction.h"
#include "support/FormDriver.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"
#include "widgets/grid/DataGrid.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

using namespace FormDriver;
using PurchasingFixture::m;

namespace
{

QString text(QWidget *form, const char *edit)
{
    return child<QLineEdit>(form, edit)->text();
}

void setDate(QWidget *form, const char *editor, const QDate &day)
{
    child<BlankDateEdit>(form, editor)->setDateValue(day);
}

// Opens the order from the list as the user does, with a double-click on its row.
void doubleClickOrder(TFrmReceivePO &list, const QString &po)
{
    DataGrid *grid = list.grid();
    for (int row = 0; row < grid->recordCount(); ++row)
        if (grid->fieldValue(row, "PONo").toString() == po) {
            grid->setCurrentRecord(row);
            emit grid->doubleClicked(grid->model()->index(row, 0));
            return;
        }
    qFatal("%s is not listed", qPrintable(po));
}

// Order numbers in the grid's row order, which the cases compare as ordered lists.
QStringList listed(const TFrmReceivePO &list)
{
    QStringList orders;
    for (int row = 0; row < list.grid()->recordCount(); ++row)
        orders << list.grid()->fieldValue(row, "PONo").toString();
    return orders;
}

QVariant orderColumn(QSqlDatabase db, const QString &po, const char *column)
{
    return TestDb::scalar(db, QStringLiteral("SELECT %1 FROM wo_PurchaseOrder WHERE PONo = :no").arg(column),
                          {{":no", po}});
}

// sql must bind the order number as :no; the result is read as an int.
int count(QSqlDatabase db, const QString &sql, const QString &po)
{
    return TestDb::scalar(db, sql, {{":no", po}}).toInt();
}

// A tab page counts as open when its widget is enabled.
bool tabOpen(QWidget *form, const char *page)
{
    return child<QWidget>(form, page)->isEnabled();
}

} // namespace

class TestReceivingForms : public QObject
{
    Q_OBJECT
private slots:
    // Lowers the password hashing cost for the whole run before any user is loaded.
    void initTestCase() { PasswordHash::useMinimalCostForTests(); }
    // Each case creates its own data module, and it is dropped after the case.
    void cleanup() { TestDb::destroyDataModule(); }

    void ordersAreReceivedCancelledAndReceivedWhole_data();
    void ordersAreReceivedCancelledAndReceivedWhole();
    void screensReadInBothLanguages_data();
    void screensReadInBothLanguages();
};

void TestReceivingForms::ordersAreReceivedCancelledAndReceivedWhole_data()
{
    // Language 1 gives the Chinese captions and 2 the English ones, as the other case's checks
    // show.
    TestDb::engineData([] { QTest::addColumn<int>("language"); },
                       [](const TestDb::EngineRow &row) {
                           row("Chinese") << 1;
                           row("English") << 2;
                       });
}

void TestReceivingForms::ordersAreReceivedCancelledAndReceivedWhole()
{
    QFETCH(QString, engine);
    QFETCH(int, language);
    QSqlDatabase db = TestDb::createDataModule(engine, language);
    PurchasingFixture::fill(db);
    // The forms act as CLERK, loaded through the data module into the global CurrentUser.
    CurrentUser = dm->LoadUserInfo(QStringLiteral("CLERK"));
    // The status words of the seat's language, for comparing stored and shown statuses.
    const PurchaseOrderRules::StatusTexts words = PurchaseOrderRules::StatusTexts::read(db, language);
    RecordingPresenter p;

    // Ten seals at 3.00 less 10 %; a bearing and a motor rewind for a work order closed since.
    const QString seals =
        PurchasingFixture::authorisedOrder(db, {PurchasingFixture::part("SEAL-40", 10, 3, 10)});
    // 2 rewinds at 40.00 for work order 0000000001, whose status is changed after the order is
    // authorised.
    PurchaseOrderRules::Line rewind = PurchasingFixture::service("Rewind motor", 2, 40);
    rewind.workOrderNo = QStringLiteral("0000000001");
    const QString mixed =
        PurchasingFixture::authorisedOrder(db, {PurchasingFixture::part("BRG-6205", 2, 12.5), rewind});
    TestDb::scalar(db, "UPDATE base_workorders SET WorkStatus = 2 WHERE WorkorderNo = '0000000001'");

    TFrmReceivePO list;
    // Both orders are open, so the default list shows both.
    QCOMPARE(listed(list), (QStringList{seals, mixed}));

    // Four seals arrive, the other six are cancelled.
    int rowsShown = -1;
    // Runs inside the receipt form for the seals order while that dialog is open.
    const auto receiveSeals = [&](QDialog *d) {
        // 3.00 less 10 % shows as 2.70.
        QCOMPARE(text(d, "edtPrice"), QStringLiteral("2.70"));
        QCOMPARE(text(d, "edtItemStatus"), msg("MESSAGE_NODELIVERY"));
        QVERIFY(tabOpen(d, "tsReceiveItem") && tabOpen(d, "tsCancelItem"));

        // 11 is over the balance of 10; it is refused and left in the field.
        type(d, "edtRecQty", "11");
        setDate(d, "dtpRecDate", QDate(2026, 3, 12));
        click(d, "btnReceivItem");
        QCOMPARE(p.lastText(), msg("MESSAGE_PROEC_QTYLARGERTHANBALANCE"));
        QCOMPARE(text(d, "edtRecQty"), QStringLiteral("11")); // kept for correction
        type(d, "edtRecQty", "4");
        // An invoice dated the day before the receipt is refused.
        setDate(d, "dtpInvDate", QDate(2026, 3, 11));
        click(d, "btnReceivItem");
        QCOMPARE(p.lastText(), msg("MESSAGE_POREC_SUPPDATESMALLERTHENRECDATE"));
        setDate(d, "dtpInvDate", QDate(2026, 3, 12)); // the day of receipt itself is accepted
        type(d, "edtDONo", "DO-77");
        click(d, "btnReceivItem");
        // After a receipt the form moves to its summary page, which shows 4 received, 6 left and
        // the first GRN.
        QCOMPARE(p.lastText(), msg("MESSAGE_POREC_ITEMHASBEENUPDATED"));
        QCOMPARE(child<QTabWidget>(d, "PageControl1")->currentWidget()->objectName(),
                 QStringLiteral("tsRecvSummary"));
        QCOMPARE(text(d, "edtTotalReceived"), QStringLiteral("4"));
        QCOMPARE(text(d, "edtBalance"), QStringLiteral("6"));
        QCOMPARE(text(d, "edtLastRecDate"), QStringLiteral("2026-03-12"));
        QCOMPARE(text(d, "edtGRNNo"), QStringLiteral("0000000001"));
        QCOMPARE(text(d, "edtItemStatus"), msg("MESSAGE_PARTIALDELIVERY"));

        type(d, "edtCancelQty", "6");
        // A cancellation dated before the order is refused; the later date goes through.
        setDate(d, "dtpCancelDate", QDate(2026, 3, 9));
        click(d, "btnCancel");
        QCOMPARE(p.lastText(), msg("MESSAGE_POCAN_CANDATELARGER"));
        setDate(d, "dtpCancelDate", QDate(2026, 3, 13));
        type(d, "edtReasons", "Supplier out of stock");
        click(d, "btnCancel");
        QCOMPARE(p.lastText(), msg("MESSAGE_POCAN_HASBEENUPDATE"));
        QCOMPARE(text(d, "edtItemStatus"), msg("MESSAGE_FULLDELIVERY"));
        QCOMPARE(text(d, "edtDStatus"), words.completed);
        QCOMPARE(text(d, "edtBalance"), QStringLiteral("0"));
        // With no balance left, the receive, receive-all and cancel pages are all disabled.
        QVERIFY(!tabOpen(d, "tsReceiveItem") && !tabOpen(d, "tsReceiveAll") && !tabOpen(d, "tsCancelItem"));

        // The order's rows, and its goods receipt note in the preview.
        click(d, "btnViewAll");
        click(d, "btnPrint");
    };
    // Each dialog the list opens is handled by its object name and then rejected; the
    // item-received dialog only has its rows counted.
    p.onDialog = [&](QDialog *d) -> int {
        if (d->objectName() == QLatin1String("FrmPurchaseOrderRec"))
            receiveSeals(d);
        else if (d->objectName() == QLatin1String("FrmPoItemRec"))
            rowsShown = static_cast<TFrmPoItemRec *>(d)->grid()->recordCount();
        return int(QDialog::Rejected);
    };
    doubleClickOrder(list, seals);
    // The receipt form comes first, then the rows and the report preview opened from it by
    // btnViewAll and btnPrint.
    QCOMPARE(p.dialogNames, (QStringList{"FrmPurchaseOrderRec", "FrmPoItemRec", "FrmReportPreview"}));
    // Two rows: the receipt and the cancellation.
    QCOMPARE(rowsShown, 2);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_trans WHERE PONO = :no", seals), 2);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM wo_receive WHERE PONo = :no AND StockCode = 'SEAL-40'", seals),
             1);
    // The stock receipt is priced net, at 2.70.
    QCOMPARE(Money::fromVariant(
                 TestDb::scalar(db, "SELECT Price1 FROM wo_receive WHERE PONo = :no", {{":no", seals}})),
             m(2.7));
    // Completed: gone from the default view, listed as ready for invoicing.
    QCOMPARE(listed(list), QStringList{mixed});
    click(list, "btnReady");
    QCOMPARE(listed(list), QStringList{seals});
    click(list, "btnViewAll");

    // One rewind arrives for the closed work order, not charged to it; then the rest of the order, whole,
    // the remaining rewind charged after all.
    p.clear();
    // The second order starts with nothing recorded, so the checks below see only its messages and
    // dialogs.
    p.dialogNames.clear();
    const auto receiveMixed = [&](QDialog *d) {
        auto *form = static_cast<TFrmPurchaseOrderRec *>(d);
        // The form's line order is not assumed; the direct line is found by its kind.
        const int direct = form->lines().at(0).kind == PurchaseOrderRules::LineKind::Direct ? 0 : 1;
        form->selectLine(direct);
        QCOMPARE(text(d, "edtPrice"), QStringLiteral("40.00"));
        type(d, "edtRecQty", "1");
        setDate(d, "dtpRecDate", QDate(2026, 3, 12));
        // The No answers the closed work order question, so this one rewind is not charged.
        p.answers << QMessageBox::No;
        click(d, "btnReceivItem");
        // Two messages: the question naming the closed order, then the receipt's confirmation.
        QCOMPARE(p.shown.size(), 2);
        QVERIFY(p.shown.at(0).text.contains(QLatin1String("0000000001")));
        QCOMPARE(p.shown.at(0).icon, QMessageBox::Question);
        QCOMPARE(p.lastText(), msg("MESSAGE_POREC_ITEMHASBEENUPDATED"));

        // Receive-all dated before the order is refused before anything is asked.
        setDate(d, "dtpAllRecDate", QDate(2026, 3, 9));
        click(d, "btnReceivAll");
        QCOMPARE(p.lastText(), msg("MESSAGE_POREC_RECDATELARGER"));
        setDate(d, "dtpAllRecDate", QDate(2026, 3, 14));
        p.answers << QMessageBox::No; // not sure after all
        click(d, "btnReceivAll");
        // Answering No to the confirmation leaves that question as the last message, with nothing
        // received.
        QCOMPARE(p.lastText(), msg("MESSAGE_POREC_ALL_SURETOREC"));
        p.clear();
        p.answers << QMessageBox::Yes << QMessageBox::Yes; // sure; charge the closed order
        click(d, "btnReceivAll");
        // Three messages: the confirmation, the charge question and the done message.
        QCOMPARE(p.shown.size(), 3);
        QCOMPARE(p.lastText(), msg("MESSAGE_POREC_ALL_HASBEENOK"));
        QCOMPARE(text(d, "edtDStatus"), words.completed);
        // This order's first GRN follows the seals order's, so it is 0000000002.
        QCOMPARE(text(d, "edtGRNNo"), QStringLiteral("0000000002"));
    };
    p.onDialog = [&](QDialog *d) -> int {
        if (d->objectName() == QLatin1String("FrmPurchaseOrderRec"))
            receiveMixed(d);
        return int(QDialog::Rejected);
    };
    doubleClickOrder(list, mixed);
    // Three rows: the first rewind, the second rewind and the bearing.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM dict_trans WHERE PONO = :no", mixed), 3);
    // Only the second rewind, whose charge was answered Yes, is charged: one row for quantity 1.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM WO_Direct WHERE PRNo = :no", mixed), 1);
    QCOMPARE(Money::fromVariant(
                 TestDb::scalar(db, "SELECT Qty FROM WO_Direct WHERE PRNo = :no", {{":no", mixed}})),
             m(1));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM wo_receive WHERE PONo = :no AND StockCode = 'BRG-6205'", mixed),
             1);
    QCOMPARE(orderColumn(db, mixed, "DStatus").toString(), words.completed);
    click(list, "btnReady");
    QCOMPARE(listed(list), (QStringList{seals, mixed}));
    // A word a seat of the other language wrote is shown in this seat's words.
    const PurchaseOrderRules::StatusTexts other =
        PurchaseOrderRules::StatusTexts::read(db, language == 1 ? 2 : 1);
    // Stores the other language's completed word on the seals order.
    TestDb::scalar(db, "UPDATE wo_PurchaseOrder SET DStatus = :w WHERE PONo = :no",
                   {{":w", other.completed}, {":no", seals}});
    // Ready for invoicing still lists that order, and the grid shows its status in this seat's
    // word.
    click(list, "btnReady");
    QCOMPARE(listed(list), (QStringList{seals, mixed}));
    list.grid()->setCurrentRecord(0);
    // The two words differ, so the next check really tells the languages apart.
    QVERIFY(other.completed != words.completed);
    QCOMPARE(list.grid()->fieldText("DStatus"), words.completed);

    // Every row of both orders in the transaction view; a part that does not exist is refused.
    p.clear();
    const auto searchTransactions = [&](QDialog *d) {
        auto *view = static_cast<TFrmTransaction *>(d);
        // All five rows: two for the seals order and three for the mixed one.
        QCOMPARE(view->grid()->recordCount(), 5);
        child<TRColComboBox>(d, "rcmbPartNo")->setEditText(QStringLiteral("NO-SUCH"));
        click(d, "btnSearch");
        // A part number not on file is refused; SEAL-40 then narrows the grid to its receipt and
        // cancellation.
        QCOMPARE(p.lastText(), msg("MESSAGE_PLEASEINPUTCORRECTPART"));
        child<TRColComboBox>(d, "rcmbPartNo")->setEditText(QStringLiteral("SEAL-40"));
        click(d, "btnSearch");
        QCOMPARE(view->grid()->recordCount(), 2);
    };
    p.onDialog = [&](QDialog *d) -> int {
        if (d->objectName() == QLatin1String("FrmTransaction"))
            searchTransactions(d);
        return int(QDialog::Rejected);
    };
    click(list, "btnTransactions");
    QCOMPARE(p.dialogNames.last(), QStringLiteral("FrmTransaction"));
}

void TestReceivingForms::screensReadInBothLanguages_data()
{
    TestDb::engineData([] { QTest::addColumn<int>("language"); },
                       [](const TestDb::EngineRow &row) {
                           row("Chinese") << 1;
                           row("English") << 2;
                       });
}

// Each screen captioned in the language of the seat, every label and button wide enough for its text.
void TestReceivingForms::screensReadInBothLanguages()
{
    QFETCH(QString, engine);
    QFETCH(int, language);
    QSqlDatabase db = TestDb::createDataModule(engine, language);
    PurchasingFixture::fill(db);
    const QString po = PurchasingFixture::authorisedOrder(db, {PurchasingFixture::part("SEAL-40", 10, 3)});
    RecordingPresenter p;
    // Each screen with its caption in both languages; the receipt and item-received screens open
    // on the order made above.
    const struct {
        std::function<QDialog *()> make;
        const char *chinese;
        const char *english;
    } screens[] = {
        {[] { return new TFrmReceivePO; }, "收货单列表", "GRN  List"},
        {[&] { return new TFrmPurchaseOrderRec(nullptr, po); }, "采购收货", "Purchase Receipt"},
        {[&] { return new TFrmPoItemRec(nullptr, po); }, "订单收货记录", "PO Item Received"},
        {[] { return new TFrmTransaction; }, "采购收货记录", "PO Transaction View"},
    };
    for (const auto &s : screens) {
        // unique_ptr deletes each form once its checks are done.
        std::unique_ptr<QDialog> form(s.make());
        form->show();
        // Waits until the window is exposed, so widgets are laid out before they are measured.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->windowTitle(), QString::fromUtf8(language == 1 ? s.chinese : s.english));
        for (QWidget *w : form->findChildren<QWidget *>()) {
            // Only visible labels and push buttons are measured; a failure names the form and the
            // widget.
            if (!w->isVisible() || !(qobject_cast<QLabel *>(w) || qobject_cast<QPushButton *>(w)))
                continue;
            QVERIFY2(w->width() >= w->sizeHint().width(),
                     qPrintable(form->objectName() + "." + w->objectName()));
        }
    }
    // The tab pages are captioned too.
    TFrmPurchaseOrderRec form(nullptr, po);
    form.show();
    // The first tab of PageControl2 is checked in the seat's language.
    QCOMPARE(child<QTabWidget>(form, "PageControl2")->tabText(0),
             language == 1 ? QStringLiteral("单项收货") : QStringLiteral("Receive Item"));
}

QTEST_MAIN(TestReceivingForms)
#include "tst_receivingforms.moc"
