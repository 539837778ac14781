/*
 * Qt tests drive the work-request maintain form, its "_New" twin, the request list and the main
 * form's entry points once for each database engine row from TestDb::engineData. Each test calls
 * start() to build a data module with a pinned clock and fixed employees, locations and assets. It
 * then seeds requests and orders with addRequest and addOrder, and works the widgets by object
 * name through child, click and enterDate. A RecordingPresenter records message texts and dialog
 * names. Its onDialog callback inspects each modal dialog and returns a result in place of a user.
 * cleanup destroys the data module after every row, so each row starts on a fresh database.
 */
#include "core/forms/unt_FrmMain.h"
#include "data/DbTime.h"
#include "data/PasswordHash.h"
#include "data/TransactionGuard.h"
#include "framework/BlankDateEdit.h"
#include "framework/FormRegistry.h"
#include "framework/RColComboBox.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"
#include "widgets/grid/DataGrid.h"
#include "work/forms/unt_FrmWorkOrderRequestList.h"
#include "work/forms/unt_FrmWorkOrderRequestMaintain.h"
#include "work/rules/WorkRequestRules.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace WorkRequestRules;

namespace
{

// Finds a descendant widget by object name and stops the whole run with qFatal if it is absent, so
// a renamed widget fails loudly instead of being dereferenced as null.
template <class T> T *child(QWidget &form, const char *name)
{
    T *w = form.findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no widget %s", name);
    return w;
}

void click(QWidget &form, const char *button)
{
    child<QPushButton>(form, button)->click();
}

// Emits valueEdited itself after setting the value, so handlers that listen for user edits run
// just as they would after typing.
void enterDate(QWidget &form, const char *editor, const QDateTime &value)
{
    auto *d = child<BlankDateEdit>(form, editor);
    d->setDateTimeValue(value);
    emit d->valueEdited();
}

// Reads the text from the same message table the forms use, so assertions follow the wording
// rather than copying it.
QString msg(const char *key)
{
    return ShowMessage->MessageText(QLatin1String(key));
}

QVariant scalar(QSqlDatabase db, const QString &sql)
{
    return TestDb::scalar(db, sql);
}

// Fixed clock pinned into the database by start(); received and required dates in seeded rows are
// derived from it.
const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 30));

// A request as the form stores it; `more` adds or replaces columns.
void addRequest(QSqlDatabase db, const QString &no, int status, const QVariantMap &more = {})
{
    // Defaults give a request received one day before kNow and required two days after, by
    // requester R1 (Rose), with no asset, location or order.
    QVariantMap row{{"RequestNo", no},
                    {"RequestStatus", status},
                    {"ReceivedDate", DbTime::value(kNow.addDays(-1))},
                    {"RequireDateTime", DbTime::value(kNow.addDays(2))},
                    {"ProblemDesc", "Pump leaks at the gland"},
                    {"RequesterNo", "R1"},
                    {"WorkType", 1},
                    {"WorkPriority", 3},
                    {"WorkTrade", 2}};
    for (auto it = more.begin(); it != more.end(); ++it)
        row.insert(it.key(), it.value());
    TestDb::insert(db, "wo_WORequest", row);
}

// Minimal work order with a caller-chosen number and status; the highest stored number decides the
// next generated order number.
void addOrder(QSqlDatabase db, const QString &no, int status)
{
    TestDb::insert(
        db, "base_workorders",
        {{"WorkorderNo", no}, {"WorkStatus", status}, {"WorkType", 3}, {"ProblemDescription", "x"}});
}

// Reads one field from every grid record in display order, so a test can compare both which
// requests a list shows and their order.
QStringList gridColumn(DataGrid *grid, const QString &field)
{
    QStringList values;
    for (int r = 0; r < grid->recordCount(); ++r)
        values << grid->fieldValue(r, field).toString();
    return values;
}

} // namespace

// Each scenario has a _data slot that fills the engine column, so QFETCH(engine) in the test runs
// it once per engine.
class TestWorkRequestForms : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { PasswordHash::useMinimalCostForTests(); }
    // Runs after every data row; dropping the data module keeps seeded rows from leaking into the
    // next row or test.
    void cleanup() { TestDb::destroyDataModule(); }

    void newRequestIsNumberedAtSaveAndRefusesAnEarlyRequiredDate_data() { TestDb::engineData(); }
    void newRequestIsNumberedAtSaveAndRefusesAnEarlyRequiredDate();
    void cancelledRequestKeepsNoOrderAndIsReadOnly_data() { TestDb::engineData(); }
    void cancelledRequestKeepsNoOrderAndIsReadOnly();
    void generatingFromTheFormLocksTheRequestAndViewsTheOrder_data() { TestDb::engineData(); }
    void generatingFromTheFormLocksTheRequestAndViewsTheOrder();
    void requestConvertedElsewhereIsNotConvertedOrCancelledAgain_data() { TestDb::engineData(); }
    void requestConvertedElsewhereIsNotConvertedOrCancelledAgain();
    void assetAndLocationFollowEachOther_data() { TestDb::engineData(); }
    void assetAndLocationFollowEachOther();
    void listShowsOpenRequestsNewOnesOrASearch_data() { TestDb::engineData(); }
    void listShowsOpenRequestsNewOnesOrASearch();
    void mainFormOpensTheListAndItsBannerTheNewRequests_data() { TestDb::engineData(); }
    void mainFormOpensTheListAndItsBannerTheNewRequests();

private:
    // Builds the data module for one engine and pins its current time to kNow, so form defaults
    // compare equal to kNow. Seeds employees R1, R2 and T1, and one asset at each of two
    // locations. The current user is T1 without work-order generation permission, which tests
    // switch on where needed.
    static QSqlDatabase start(const QString &engine)
    {
        QSqlDatabase db = TestDb::createDataModule(engine);
        dm->dialect().pinNow(db, kNow);
        for (const auto &p : {std::pair{"R1", "Rose"}, std::pair{"R2", "Rick"}, std::pair{"T1", "Tom"}})
            TestDb::insert(db, "base_employees", {{"EmployeeNO", p.first}, {"FirstName", p.second}});
        TestDb::insert(db, "dict_location", {{"LocationNo", "L-A"}, {"LocationDescription", "Hall A"}});
        TestDb::insert(db, "dict_location", {{"LocationNo", "L-B"}, {"LocationDescription", "Hall B"}});
        TestDb::insert(db, "base_assets",
                       {{"AssetNumber", "PMP-1"}, {"AssetDescription", "Pump one"}, {"LocationNo", "L-A"}});
        TestDb::insert(db, "base_assets",
                       {{"AssetNumber", "FAN-2"}, {"AssetDescription", "Fan two"}, {"LocationNo", "L-B"}});
        CurrentUser.EmployeeNO = "T1";
        CurrentUser.allow_wo_gen = false;
        return db;
    }
};

void TestWorkRequestForms::newRequestIsNumberedAtSaveAndRefusesAnEarlyRequiredDate()
{
    QFETCH(QString, engine);
    QSqlDatabase db = start(engine);
    // The highest stored number 0000000009 means the save must assign 0000000010.
    addRequest(db, "0000000009", 1);
    RecordingPresenter rec;
    // The key "-1" opens the form on a blank new request.
    TFrmWorkOrderRequestMaintain_New form(nullptr, "-1");
    QCOMPARE(form.objectName(), QString("FrmWorkOrderRequestMaintain_New"));
    Dataset *d = form.dataset();
    QVERIFY(form.isNewRequest());
    QCOMPARE(d->asString("RequestNo"), QString("0000000000"));
    QCOMPARE(d->value("RequestStatus").toInt(), 1);
    QCOMPARE(d->value("WorkType").toInt(), 3);
    QCOMPARE(d->value("WorkPriority").toInt(), 1);
    QCOMPARE(d->asString("RequesterNo"), QString("T1"));
    // ReceivedDate defaults to the pinned database time, which is why a required date equal to
    // kNow is refused below.
    QCOMPARE(d->field("ReceivedDate")->asDateTime(), kNow);
    // Actions that need a stored request are disabled; generating is hidden because start() left
    // allow_wo_gen false.
    QVERIFY(!child<QPushButton>(form, "btnPrintWR")->isEnabled());
    QVERIFY(!child<QPushButton>(form, "btnNew")->isEnabled());
    QVERIFY(child<QPushButton>(form, "btnAssetTree")->isEnabled());
    QVERIFY(!child<QPushButton>(form, "btnCancelRequest")->isEnabled());
    QVERIFY(child<QPushButton>(form, "btnGenerateWO")->isHidden());

    // Both required fields are needed.
    click(form, "btnSave");
    // Neither the problem text nor the required date is filled in yet, so saving reports missing
    // data.
    QVERIFY(rec.lastText().contains(msg("MESSAGE_NEEDDATA")));
    child<QPlainTextEdit>(form, "memProblemDesc")->setPlainText("Door of the cold store does not close");
    // Needed at the moment it is received: refused; a minute later: saved.
    enterDate(form, "dtpRequireDateTime", kNow);
    // Clearing the recorder ensures lastText comes only from the save that follows.
    rec.clear();
    click(form, "btnSave");
    QCOMPARE(rec.lastText(), msg("MESSAGE_WO_REQUEST_REQUIREDDATEMUSTLARGERTHENRECEIVED"));
    // The refused save stored nothing; only the seeded request is counted.
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM wo_WORequest").toInt(), 1);
    enterDate(form, "dtpRequireDateTime", kNow.addSecs(60));
    click(form, "btnSave");
    // The blank request that follows hides the new number: the box names it.
    QCOMPARE(rec.lastText(), msg("MESSAGE_WO_REQUEST_SAVEDNO").arg("0000000010"));
    QVERIFY(rec.lastText().contains("0000000010"));
    // The form keeps the assigned number after the save, even though its dataset has moved on to a
    // blank request.
    QCOMPARE(form.lastSavedRequestNo(), QString("0000000010"));
    QSqlQuery q(db);
    QVERIFY(q.exec("SELECT RequestStatus, ProblemDesc, RequesterNo, ReceivedDate, RequireDateTime, WorkType "
                   "FROM wo_WORequest WHERE RequestNo = '0000000010'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toString(), QString("Door of the cold store does not close"));
    QCOMPARE(q.value(2).toString(), QString("T1"));
    // The stored received date is the pinned time, and WorkType keeps the form's default of 3
    // rather than addRequest's 1.
    QCOMPARE(DbTime::toDateTime(q.value(3)), kNow);
    QCOMPARE(DbTime::toDateTime(q.value(4)), kNow.addSecs(60));
    QCOMPARE(q.value(5).toInt(), 3);
    // A fresh blank request follows.
    QVERIFY(form.isNewRequest());
    QCOMPARE(d->asString("RequestNo"), QString("0000000000"));
    QVERIFY(d->field("ProblemDesc")->isNull());
}

void TestWorkRequestForms::cancelledRequestKeepsNoOrderAndIsReadOnly()
{
    QFETCH(QString, engine);
    QSqlDatabase db = start(engine);
    addRequest(db, "0000000003", 1);
    // Permission is on before the form loads, so the generate button starts enabled.
    CurrentUser.allow_wo_gen = true;
    RecordingPresenter rec;
    TFrmWorkOrderRequestMaintain form(nullptr, "0000000003");
    QCOMPARE(form.objectName(), QString("FrmWorkOrderRequestMaintain"));
    QVERIFY(child<QPushButton>(form, "btnPrintWR")->isEnabled());
    QVERIFY(!child<QPushButton>(form, "btnViewWorkorder")->isEnabled());
    QVERIFY(child<QPushButton>(form, "btnGenerateWO")->isEnabled());
    QVERIFY(child<QPlainTextEdit>(form, "memCancelReason")->isReadOnly());

    // Cancelling only changes the form: the reason becomes editable and generation is disabled
    // until the save.
    click(form, "btnCancelRequest");
    QVERIFY(!child<QPlainTextEdit>(form, "memCancelReason")->isReadOnly());
    QVERIFY(!child<QPushButton>(form, "btnGenerateWO")->isEnabled());
    QCOMPARE(child<QLineEdit>(form, "edtReqStatus")->text(), QString("Cancelled"));
    // Nothing is stored before "Save".
    QCOMPARE(scalar(db, "SELECT RequestStatus FROM wo_WORequest").toInt(), 1);
    child<QPlainTextEdit>(form, "memCancelReason")->setPlainText("Raised twice");
    click(form, "btnSave");
    QCOMPARE(rec.lastText(), msg("MESSAGE_SAVEOVER"));
    QSqlQuery q(db);
    QVERIFY(q.exec(
        "SELECT RequestStatus, CancelledBy, CancelledDate, CancelReason, WorkOrderNo FROM wo_WORequest"));
    QVERIFY(q.next());
    // Status 3 is the cancelled state; the current user T1 and the pinned date are stamped, and no
    // order is attached.
    QCOMPARE(q.value(0).toInt(), 3);
    QCOMPARE(q.value(1).toString(), QString("T1"));
    QCOMPARE(DbTime::toDate(q.value(2)), kNow.date());
    QCOMPARE(q.value(3).toString(), QString("Raised twice"));
    QVERIFY(q.value(4).isNull());

    // Reloaded: read-only, neither cancelled nor converted again.
    for (const char *b : {"btnCancelRequest", "btnGenerateWO", "btnAssetTree", "btnViewWorkorder"})
        QVERIFY2(!child<QPushButton>(form, b)->isEnabled(), b);
    QVERIFY(child<QPlainTextEdit>(form, "memProblemDesc")->isReadOnly());
    QVERIFY(!child<QComboBox>(form, "cmbWorkType")->isEnabled());
    QVERIFY(!child<TRColComboBox>(form, "rcmbAssetNo")->isEnabled());
    // The handler is called directly, past the disabled button, and must still create no order.
    form.btnGenerateWOClick();
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM base_workorders").toInt(), 0);
}

void TestWorkRequestForms::generatingFromTheFormLocksTheRequestAndViewsTheOrder()
{
    QFETCH(QString, engine);
    QSqlDatabase db = start(engine);
    addRequest(db, "0000000001", 1, {{"AssetNo", "PMP-1"}, {"LocationNo", "L-A"}});
    // The existing order 0000000007 makes the generated order 0000000008.
    addOrder(db, "0000000007", 2);
    RecordingPresenter rec;
    TFrmWorkOrderRequestMaintain form(nullptr, "0000000001");
    QVERIFY(child<QPushButton>(form, "btnGenerateWO")->isHidden());
    form.btnGenerateWOClick(); // reached without the permission
    QCOMPARE(rec.lastText(), msg("MESSAGE_NOAHTHORISE"));
    // The count stays at the one seeded order, so the refused call created nothing.
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM base_workorders").toInt(), 1);

    CurrentUser.allow_wo_gen = true;
    // Reloading reapplies the permission that was just granted, which un-hides the generate
    // button.
    form.OpenRequest("0000000001");
    QVERIFY(!child<QPushButton>(form, "btnGenerateWO")->isHidden());
    // An edit not saved yet goes into the order with the request.
    child<QPlainTextEdit>(form, "memProblemDesc")->setPlainText("Pump leaks badly");
    // Generating saves the unsaved problem text into both the order and the request.
    click(form, "btnGenerateWO");
    QCOMPARE(scalar(db, "SELECT ProblemDescription FROM base_workorders WHERE WorkorderNo = '0000000008'")
                 .toString(),
             QString("Pump leaks badly"));
    QCOMPARE(scalar(db, "SELECT ProblemDesc FROM wo_WORequest").toString(), QString("Pump leaks badly"));
    QCOMPARE(child<QLineEdit>(form, "edtWorkOrderNo")->text(), QString("0000000008"));
    QCOMPARE(child<QLineEdit>(form, "edtWorkOrderStatus")->text(), QString("New"));
    QCOMPARE(child<QLineEdit>(form, "edtReqStatus")->text(), QString("Converted to Work Order"));
    QVERIFY(child<QPlainTextEdit>(form, "memProblemDesc")->isReadOnly());
    QVERIFY(!child<QPushButton>(form, "btnGenerateWO")->isEnabled());
    QVERIFY(!child<QPushButton>(form, "btnCancelRequest")->isEnabled());
    QVERIFY(child<QPushButton>(form, "btnViewWorkorder")->isEnabled());

    // The order is shown for viewing only: everything but closing and printing is disabled.
    bool saveDisabled = false, closeEnabled = false;
    QString key;
    // Returning Rejected closes the dialog at once; the lambda only records the state it was
    // opened in.
    rec.onDialog = [&](QDialog *d) {
        saveDisabled = !d->findChild<QPushButton *>("btnSave")->isEnabled();
        closeEnabled = d->findChild<QPushButton *>("btnClose")->isEnabled();
        key = d->property("WorkOrderNo").toString();
        return int(QDialog::Rejected);
    };
    click(form, "btnViewWorkorder");
    // The plain form opens the order in the "_Maintain" variant, whereas the "_New" twin below
    // uses the screen for new orders.
    QCOMPARE(rec.dialogNames.last(), QString("FrmWorkOrderMaintain_Maintain"));
    QVERIFY(saveDisabled);
    QVERIFY(closeEnabled);
    QCOMPARE(key, QString("0000000008"));

    // The twin opened from "&New WO Request" views it in the screen for new orders.
    TFrmWorkOrderRequestMaintain_New twin(nullptr, "0000000001");
    click(twin, "btnViewWorkorder");
    QCOMPARE(rec.dialogNames.last(), QString("FrmWorkOrderMaintain"));
}

void TestWorkRequestForms::requestConvertedElsewhereIsNotConvertedOrCancelledAgain()
{
    QFETCH(QString, engine);
    QSqlDatabase db = start(engine);
    addRequest(db, "0000000001", 1);
    CurrentUser.allow_wo_gen = true;
    RecordingPresenter rec;
    TFrmWorkOrderRequestMaintain form(nullptr, "0000000001");
    // Another seat converts it while this form shows it as new.
    {
        TransactionGuard tx(db);
        // Another seat, R2, converts the request in its own committed transaction; with no orders
        // stored, it gets order 0000000001.
        QVERIFY(ConvertToWorkOrder(tx, db, "0000000001", "R2", kNow).done);
        tx.commit();
    }
    // The form still shows the request as new, but generating checks the stored status and
    // refuses.
    click(form, "btnGenerateWO");
    QCOMPARE(rec.lastText(), msg("MESSAGE_WO_REQUEST_ALREADYHANDLED"));
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM base_workorders").toInt(), 1);
    // After the refusal the form shows the order created by the other seat.
    QCOMPARE(child<QLineEdit>(form, "edtWorkOrderNo")->text(), QString("0000000001"));

    // A cancellation begun before the other seat converted it is not stored over the conversion.
    addRequest(db, "0000000002", 1);
    form.OpenRequest("0000000002");
    // The cancellation is pending in the form only; the conversion below commits first and gets
    // order 0000000002.
    click(form, "btnCancelRequest");
    {
        TransactionGuard tx(db);
        QVERIFY(ConvertToWorkOrder(tx, db, "0000000002", "R2", kNow).done);
        tx.commit();
    }
    rec.clear();
    click(form, "btnSave");
    QCOMPARE(rec.lastText(), msg("MESSAGE_WO_REQUEST_ALREADYHANDLED"));
    // Status 8 is the converted state, and the order link stays; the stale cancellation did not
    // overwrite either.
    QCOMPARE(scalar(db, "SELECT RequestStatus FROM wo_WORequest WHERE RequestNo = '0000000002'").toInt(), 8);
    QCOMPARE(scalar(db, "SELECT WorkOrderNo FROM wo_WORequest WHERE RequestNo = '0000000002'").toString(),
             QString("0000000002"));
}

void TestWorkRequestForms::assetAndLocationFollowEachOther()
{
    QFETCH(QString, engine);
    QSqlDatabase db = start(engine);
    RecordingPresenter rec;
    TFrmWorkOrderRequestMaintain form(nullptr, "-1");
    Dataset *d = form.dataset();
    auto *assets = child<TRColComboBox>(form, "rcmbAssetNo");
    // The asset combo accepts at most 30 characters.
    QCOMPARE(assets->MaxLength(), 30);

    // An asset brings its location, and the asset list keeps to that location.
    d->setValue("AssetNo", "FAN-2");
    QCOMPARE(d->asString("LocationNo"), QString("L-B"));
    // The asset list is narrowed to location L-B, where only FAN-2 stands.
    QCOMPARE(assets->lineCount(), 1);
    QCOMPARE(assets->columnText(0, 0), QString("FAN-2"));
    // Another location drops an asset that stands elsewhere.
    d->setValue("LocationNo", "L-A");
    QVERIFY(d->field("AssetNo")->isNull());
    QCOMPARE(assets->columnText(0, 0), QString("PMP-1"));
    // An asset at the chosen location stays.
    d->setValue("AssetNo", "PMP-1");
    d->setValue("LocationNo", "L-A");
    QCOMPARE(d->asString("AssetNo"), QString("PMP-1"));

    // The asset tree's choice sets both.
    rec.onDialog = [](QDialog *tree) {
        tree->findChild<QLineEdit *>("edtAssetNo")->setText("FAN-2");
        tree->findChild<QPushButton *>("btnAddToWO")->click();
        return tree->result();
    };
    click(form, "btnAssetTree");
    QCOMPARE(rec.dialogNames.value(0), QString("FrmAssetTree"));
    QCOMPARE(d->asString("AssetNo"), QString("FAN-2"));
    QCOMPARE(d->asString("LocationNo"), QString("L-B"));
}

void TestWorkRequestForms::listShowsOpenRequestsNewOnesOrASearch()
{
    QFETCH(QString, engine);
    QSqlDatabase db = start(engine);
    // Order statuses 1, 2 and 3 back the comments below as open, closed and cancelled.
    addOrder(db, "0000000010", 1);
    addOrder(db, "0000000011", 2);
    addOrder(db, "0000000012", 3);
    addRequest(db, "0000000001", 1);                                  // new
    addRequest(db, "0000000002", 8, {{"WorkOrderNo", "0000000010"}}); // converted, order open
    addRequest(db, "0000000003", 8, {{"WorkOrderNo", "0000000011"}}); // converted, order closed
    addRequest(db, "0000000004", 8, {{"WorkOrderNo", "0000000012"}}); // converted, order cancelled
    addRequest(db, "0000000005", 3);                                  // cancelled
    addRequest(db, "0000000006", 4, {{"RequesterNo", "R2"}, {"WorkPriority", 1}}); // other status, no order
    RecordingPresenter rec;

    TFrmWorkOrderRequestList list(nullptr);
    // By default the list shows new requests, converted ones whose order is still open, and other
    // statuses without an order, sorted by number. Cancelled requests and those whose order is
    // closed or cancelled are hidden.
    QCOMPARE(gridColumn(list.grid(), "RequestNo"), (QStringList{"0000000001", "0000000002", "0000000006"}));
    QCOMPARE(list.grid()->fieldValue(1, "WorkOrderStatus").toString(), QString("New"));
    // Requester R1 is joined to the employee first name.
    QCOMPARE(list.grid()->fieldValue(0, "FirstName").toString(), QString("Rose"));

    // From the banner, through the registry: new requests without an order only.
    QStringList fromBanner;
    rec.onDialog = [&](QDialog *d) {
        fromBanner = gridColumn(static_cast<TFrmWorkOrderRequestList *>(d)->grid(), "RequestNo");
        return int(QDialog::Rejected);
    };
    // FormRegistry opens the list by class name with OpenRequestsOnly, which is seen here as a
    // modal dialog through onDialog.
    FormRegistry::open("TFrmWorkOrderRequestList", nullptr, {{"OpenRequestsOnly", true}});
    QCOMPARE(fromBanner, QStringList{"0000000001"});

    click(list, "btnViewAll");
    // View All drops the default filter and shows all six seeded requests.
    QCOMPARE(list.grid()->recordCount(), 6);

    // Search: texts anywhere in the field, ticked keys of the check lists.
    child<QLineEdit>(list, "edtFirstName")->setText("ic");
    click(list, "btnSearch");
    QCOMPARE(gridColumn(list.grid(), "RequestNo"), QStringList{"0000000006"});
    click(list, "btnReset");
    QVERIFY(child<QLineEdit>(list, "edtFirstName")->text().isEmpty());
    auto *statuses = child<QListWidget>(list, "ckbRequestStatus");
    // Ticks the entries whose text starts with status key 8; ticking fills edtRequestStatus, which
    // the search reads.
    for (int i = 1; i < statuses->count(); ++i)
        if (statuses->item(i)->text().startsWith("8["))
            statuses->item(i)->setCheckState(Qt::Checked);
    QVERIFY(!child<QLineEdit>(list, "edtRequestStatus")->text().isEmpty());
    child<QLineEdit>(list, "edtWorkOrderNo")->setText("0000000011");
    click(list, "btnSearch");
    // Status 8 together with order 0000000011 leaves only request 0000000003.
    QCOMPARE(gridColumn(list.grid(), "RequestNo"), QStringList{"0000000003"});
    // A quote in a search text is just text.
    child<QLineEdit>(list, "edtWorkOrderNo")->setText("1' OR '1'='1");
    click(list, "btnSearch");
    // The text is treated as a literal order number, so nothing matches.
    QCOMPARE(list.grid()->recordCount(), 0);

    // Opening a request by double-click.
    click(list, "btnViewAll");
    // Record 4 in View All order is request 0000000005, the cancelled one.
    list.grid()->setCurrentRecord(4);
    QString opened;
    rec.onDialog = [&](QDialog *d) {
        opened = static_cast<TFrmWorkOrderRequestMaintain *>(d)->requestNo();
        return int(QDialog::Rejected);
    };
    // The double-click handler is called directly on the current record.
    list.DBGridEh1DblClick();
    QCOMPARE(rec.dialogNames.last(), QString("FrmWorkOrderRequestMaintain"));
    QCOMPARE(opened, QString("0000000005"));
    click(list, "btnNew");
    QCOMPARE(rec.dialogNames.last(), QString("FrmWorkOrderRequestMaintain_New"));
}

void TestWorkRequestForms::mainFormOpensTheListAndItsBannerTheNewRequests()
{
    QFETCH(QString, engine);
    QSqlDatabase db = start(engine);
    addOrder(db, "0000000010", 1);
    addRequest(db, "0000000001", 1);
    addRequest(db, "0000000002", 8, {{"WorkOrderNo", "0000000010"}});
    addRequest(db, "0000000003", 4);
    // Signs in as admin before the main form is built.
    QVERIFY(dm->VerifyUser("admin", TestDb::adminPassword()));
    RecordingPresenter rec;
    QStringList rows;
    // newOnly starts true, so the first check proves the list opened by the button reports false.
    bool newOnly = true;
    rec.onDialog = [&](QDialog *d) {
        auto *list = qobject_cast<TFrmWorkOrderRequestList *>(d);
        if (list) {
            newOnly = list->openRequestsOnly();
            rows = gridColumn(list->grid(), "RequestNo");
        }
        return int(QDialog::Rejected);
    };
    TFrmMain main;
    // The work-request button opens the full default list, including status 4 request 0000000003.
    main.btnWorkRequestClick();
    QCOMPARE(rec.dialogNames.value(0), QString("FrmWorkOrderRequestList"));
    QVERIFY(!newOnly);
    QCOMPARE(rows, (QStringList{"0000000001", "0000000002", "0000000003"}));
    // The banner label opens the list restricted to new requests without an order.
    main.lbAllowToWo_GenClick();
    QCOMPARE(rec.dialogNames.value(1), QString("FrmWorkOrderRequestList"));
    QVERIFY(newOnly);
    QCOMPARE(rows, QStringList{"0000000001"});
}

// QTEST_MAIN supplies main(); the .moc include is needed because the Q_OBJECT class is declared in
// this source file.
QTEST_MAIN(TestWorkRequestForms)
#include "tst_workrequestforms.moc"
