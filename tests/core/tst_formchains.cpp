// Chains of forms with their real modal loops: each form's own exec(), the desktop presenter, a
// user's clicks from timers. The opener steps back while its form runs and comes back when the form
// closes, whichever way it closes, at any depth.
#include "core/forms/unt_FrmMain.h"
#include "data/Numbering.h"
#include "demo/DemoData.h"
#include "framework/FormOpener.h"
#include "framework/unt_DataModule.h"
#include "support/ModalWalker.h"
#include "support/TestDb.h"
#include "widgets/grid/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace
{

using Act = ModalWalker::Act;

Act click(const char *button)
{
    return [button](QWidget *form) { ModalWalker::clickAsUser(form, button); };
}

Act escape()
{
    return [](QWidget *form) { QTest::keyClick(form, Qt::Key_Escape); };
}

// The window's own close button.
Act closeWindow()
{
    return [](QWidget *form) { form->close(); };
}

// Double-clicks the current row of the form's grid (the first when none is), as a user opens a
// record from a list.
Act openRow(const char *grid = "DBGridEh1")
{
    return [grid](QWidget *form) {
        auto *g = form->findChild<DataGrid *>(QLatin1String(grid));
        if (!g)
            qFatal("%s: no grid %s", qPrintable(form->objectName()), grid);
        ModalWalker::bringForward(g);
        if (g->isEmpty())
            qFatal("%s: no rows in %s", qPrintable(form->objectName()), grid);
        if (g->currentRecord() < 0)
            g->setCurrentRecord(0);
        const QRect cell = g->visualRect(g->model()->index(g->currentRecord(), 0));
        // A press and release first, as the hand does: the item view opens on the second press.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    };
}

// Shows every row of a list first, then opens the first.
Act viewAllThenOpenFirstRow()
{
    return [](QWidget *form) {
        ModalWalker::clickAsUser(form, "btnViewAll");
        openRow()(form);
    };
}

Act viewAll()
{
    return click("btnViewAll");
}

// Makes the first row of the form's grid current, as the user clicks it.
Act firstRow(const char *grid = "DBGridEh1")
{
    return [grid](QWidget *form) {
        auto *g = form->findChild<DataGrid *>(QLatin1String(grid));
        if (!g || g->isEmpty())
            qFatal("%s: no rows in %s", qPrintable(form->objectName()), grid);
        g->setCurrentRecord(0);
    };
}

// One act after the other.
Act then(Act first, Act second)
{
    return [=](QWidget *form) {
        first(form);
        second(form);
    };
}

// Makes current the first row of the grid whose field holds the value.
Act selectRow(const char *grid, const char *field, const QVariant &value)
{
    return [=](QWidget *form) {
        auto *g = form->findChild<DataGrid *>(QLatin1String(grid));
        for (int row = 0; g && row < g->recordCount(); ++row)
            if (g->fieldValue(row, QLatin1String(field)).toString() == value.toString()) {
                g->setCurrentRecord(row);
                return;
            }
        qFatal("%s: no row with %s in %s of %d rows", qPrintable(form->objectName()), field, grid,
               g ? g->recordCount() : 0);
    };
}

} // namespace

class TestFormChains : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("KARV_HOME", m_home.path().toUtf8());
    }
    void init()
    {
        QFETCH(QString, engine);
        QSqlDatabase db = TestDb::createDataModule(engine, 2);
        DemoData::fill(db);
        // The demo has meter readings due: the start-up reminder is answered "No" (it has its own test).
        auto *answer = new QTimer(this);
        answer->setInterval(20);
        connect(answer, &QTimer::timeout, answer, [answer] {
            auto *reminder = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (reminder && reminder->objectName() == QLatin1String("FrmForestPM")) {
                reminder->reject();
                answer->deleteLater();
            }
        });
        answer->start();
        QTimer::singleShot(10000, answer, &QObject::deleteLater);
        m_main = new TFrmMain;
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
    }
    void cleanup()
    {
        delete m_main;
        TestDb::destroyDataModule();
    }

    void threeLevelsDeepAndBack_data() { TestDb::engineData(); }
    void threeLevelsDeepAndBack();
    void aFormThatClosesWhileOpeningGivesTheOpenerBack_data() { TestDb::engineData(); }
    void aFormThatClosesWhileOpeningGivesTheOpenerBack();
    void everyFormTheMainFormReachesOpensAndCloses_data() { TestDb::engineData(); }
    void everyFormTheMainFormReachesOpensAndCloses();

private:
    QTemporaryDir m_home;
    TFrmMain *m_main = nullptr;
};

void TestFormChains::threeLevelsDeepAndBack()
{
    ModalWalker w;
    // Main form → asset list → asset → Escape; the list is back and closes by its window button.
    w.step("FrmMain", click("btnAssets"));
    w.step("FrmAssetsList", viewAllThenOpenFirstRow());
    w.step("FrmAssetsMaintain_Maintain", escape());
    w.step("FrmAssetsList", [](QWidget *list) {
        // Back as it was left: every asset listed, the opened one current.
        auto *grid = list->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
        QVERIFY(grid->recordCount() > 1);
        QCOMPARE(grid->currentRecord(), 0);
        list->close();
    });

    // Work-order list → work order → status history → close → save, which closes the order.
    w.step("FrmMain", click("btnWorkOrders"));
    w.step("FrmWorkOrderList", openRow()); // the open orders
    w.step("FrmWorkOrderMaintain_Maintain", click("btnStatusHistory"));
    w.step("FrmWorkStatusAudit", closeWindow());
    w.step("FrmWorkOrderMaintain_Maintain", click("btnSave"));
    w.answer(QMessageBox::Yes); // sure to save?
    w.answer(QMessageBox::Ok);  // saved
    w.step("FrmWorkOrderList", click("btnClose"));

    // PM menu → schedule list → a schedule → its close button, and back out.
    w.step("FrmMain", click("btnPreventive"));
    w.step("FrmPreventiveMaintenance", click("BitBtn1"));
    w.step("FrmPMScheduleListByTime", viewAllThenOpenFirstRow());
    w.step("FrmNewPMSchedule*", click("btnClose"));
    w.step("FrmPMScheduleListByTime", escape());
    w.step("FrmPreventiveMaintenance", click("btnClose"));

    // The main form is back and takes a click: the employee list opens.
    w.step("FrmMain", click("sbtnEmployee"));
    w.step("FrmEmployee", escape());
    w.step("FrmMain", [](QWidget *) {});
    QVERIFY2(w.run(), qPrintable(w.failure()));
    QVERIFY(m_main->isVisible());
    QVERIFY(!QApplication::activeModalWidget());
}

namespace
{

// A form that finds, while opening, that it cannot go on (its record is gone, say), says so and
// closes before its loop has started.
class ClosesWhileOpening : public QDialog
{
public:
    using QDialog::QDialog;

protected:
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        reject();
    }
};

} // namespace

void TestFormChains::aFormThatClosesWhileOpeningGivesTheOpenerBack()
{
    ModalWalker w;
    w.step("FrmMain", click("btnAssets"));
    w.step("FrmAssetsList", [](QWidget *list) {
        QCOMPARE(FormOpener::run(list, new ClosesWhileOpening(list)), int(QDialog::Rejected));
    });
    w.step("FrmAssetsList", closeWindow());
    w.step("FrmMain", [](QWidget *) {});
    QVERIFY2(w.run(), qPrintable(w.failure()));
}

namespace
{

// Every form the main form reaches, as opener → form: opened by a button or by a double-click on the
// first row of a grid ("grid:" and the grid's name). A form that lands adds its rows here.
struct Pair {
    const char *opener;
    const char *how;
    const char *form;
    Act before = {}; // what the user does on the opener first (picks a record)
};

// Clicks an entry of a form's side menu (a label that shows its page).
Act menu(const char *label)
{
    return [label](QWidget *form) {
        auto *l = form->findChild<QLabel *>(QLatin1String(label));
        if (!l)
            qFatal("%s: no menu entry %s", qPrintable(form->objectName()), label);
        QTest::mouseClick(l, Qt::LeftButton);
    };
}

// Chooses a line of a list box.
Act chooseLine(const char *list, int line)
{
    return [=](QWidget *form) {
        auto *l = form->findChild<QListWidget *>(QLatin1String(list));
        if (!l || l->count() <= line)
            qFatal("%s: no line %d in %s", qPrintable(form->objectName()), line, list);
        l->setCurrentRow(line);
    };
}

// Picks the first entry of a multi-column pick list, as the user does before pressing a button.
Act pickFirst(const char *combo)
{
    return [combo](QWidget *form) {
        auto *c = form->findChild<QComboBox *>(QLatin1String(combo));
        if (c)
            ModalWalker::bringForward(c);
        if (!c || c->count() == 0)
            qFatal("%s: nothing to pick in %s", qPrintable(form->objectName()), combo);
        c->setCurrentIndex(0);
    };
}

// The demo plant's n-th purchase order of this year.
QVariant thisYearsOrder(int n)
{
    return Numbering::purchaseOrders().format(Numbering::purchaseOrderPrefix(QDate::currentDate().year()), n);
}

const Pair reachable[] = {
    {"FrmMain", "sbtnEmployee", "FrmEmployee"},
    {"FrmEmployee", "grid:DBGridEh1", "FrmAddEmployee"},
    {"FrmEmployee", "btnNew", "FrmAddEmployee"},

    {"FrmMain", "btnWorkOrders", "FrmWorkOrderList"},
    {"FrmWorkOrderList", "grid:DBGridEh1", "FrmWorkOrderMaintain_Maintain"},
    {"FrmWorkOrderMaintain_Maintain", "btnStatusHistory", "FrmWorkStatusAudit"},
    {"FrmWorkOrderMaintain_Maintain", "btnViewWorkorders", "FrmEmployeeWorkOrderList",
     pickFirst("rcmbTechnician")},
    {"FrmWorkOrderMaintain_Maintain", "btnAssignSupplier", "FrmSupplierList"},
    {"FrmSupplierList", "btnNewSupplier", "FrmNewSupplier"},
    {"FrmWorkOrderMaintain_Maintain", "btnAssetTree", "FrmAssetTree"},
    {"FrmWorkOrderMaintain_Maintain", "btnAddLocation", "FrmNewLocation"},
    {"FrmWorkOrderMaintain_Maintain", "btnAddAsset", "FrmAssetsMaintain"},
    {"FrmWorkOrderMaintain_Maintain", "btnAddEmployee", "FrmAddEmployee"},
    {"FrmWorkOrderMaintain_Maintain", "btnEditAssetNotes", "FrmAssetDescUpdate"},
    {"FrmWorkOrderMaintain_Maintain", "btnEditLocationNotes", "FrmLocationDescUpdate"},
    {"FrmWorkOrderList", "btnNewWorkOrder", "FrmWorkOrderMaintain"},
    {"FrmWorkOrderList", "btnViewAssigned", "FrmEmpWOList"},
    {"FrmWorkOrderList", "btnPMMaterials", "FrmPMMaterialsList"},
    {"FrmPMMaterialsList", "btnForecast", "FrmPMForeCastReport"},
    {"FrmWorkOrderList", "btnPrintBatch", "FrmPrintWorkOrderList"},

    {"FrmMain", "btnAssets", "FrmAssetsList"},
    {"FrmAssetsList", "grid:DBGridEh1", "FrmAssetsMaintain_Maintain",
     then(viewAll(), selectRow("DBGridEh1", "AssetNumber", "BLR-01"))}, // with parts and history
    {"FrmAssetsMaintain_Maintain", "grid:DBGridHistory", "FrmWorkOrderMaintain_Maintain"},
    {"FrmAssetsMaintain_Maintain", "btnViewChildHistory", "FrmSiblingHistory"},
    {"FrmSiblingHistory", "grid:DBGridHistory", "FrmWorkOrderMaintain", pickFirst("rcmbChild")},
    {"FrmAssetsMaintain_Maintain", "btnAddEmployee", "FrmAddEmployee"},
    {"FrmAssetsMaintain_Maintain", "btnAddSupplier", "FrmNewSupplier"},
    {"FrmAssetsList", "btnNewAsset", "FrmAssetsMaintain"},
    {"FrmAssetsList", "btnAssetTree", "FrmAssetTree"},
    {"FrmAssetTree", "btnAddAsset", "FrmAssetsMaintain"},
    {"FrmAssetTree", "btnAddLocation", "FrmNewLocation"},
    {"FrmAssetsList", "btnMaintHistory", "FrmAssetMaintHistory"},

    {"FrmMain", "btnLocations", "FrmLocationViewList"},
    {"FrmLocationViewList", "grid:DBGridEh1", "FrmNewLocation_Maintain"},
    {"FrmLocationViewList", "btnNew", "FrmNewLocation"},

    {"FrmMain", "btnPreventive", "FrmPreventiveMaintenance"},
    {"FrmPreventiveMaintenance", "BitBtn1", "FrmPMScheduleListByTime"},
    {"FrmPMScheduleListByTime", "grid:DBGridEh1", "FrmNewPMSchedule*",
     then(viewAll(), selectRow("DBGridEh1", "PMNo", "PMS-PMP102-M"))}, // with extra tasks
    {"FrmNewPMSchedule*", "btnViewSchedule", "FrmPMForesCastList"},
    {"FrmPMScheduleListByTime", "btnNewSchedule", "FrmPMScheduleType"},
    {"FrmPMScheduleListByTime", "btnAnnual", "FrmPMScheduleReport"},
    {"FrmPMScheduleType", "btnOK", "FrmNewPMScheduleForm_Add", chooseLine("lstType", 0)},
    {"FrmPMScheduleType", "btnOK", "FrmNewPMScheduleSpecialForm_Add", chooseLine("lstType", 1)},
    {"FrmPMScheduleType", "btnOK", "FrmNewPMScheduleByMonthForm_Add", chooseLine("lstType", 2)},
    {"FrmPreventiveMaintenance", "BitBtn2", "FrmPMTaskList"},
    {"FrmPMTaskList", "grid:DBGridEh1", "FrmPMTaskMaintain"},
    {"FrmPMTaskList", "btnNewTask", "FrmPMTaskMaintain_Add"},
    {"FrmPreventiveMaintenance", "BitBtn5", "FrmPMGeneration"},
    {"FrmPreventiveMaintenance", "BitBtn3", "FrmPMManHours"},
    {"FrmPreventiveMaintenance", "BitBtn4", "FrmPMMeterList"},
    {"FrmPMMeterList", "grid:DBGridEh1", "FrmPMMetersMaintain"},
    {"FrmPMMeterList", "btnNew", "FrmPMMetersMaintain_Add"},
    {"FrmPMMeterList", "btnMeterReadings", "FrmPMMeterReadings"},
    {"FrmPMMeterReadings", "btnViewPM", "FrmPMMeterGeneration"},

    {"FrmMain", "btnMaterial", "FrmMaterial"},
    {"FrmMaterial", "btnNewPart", "FrmStockCodeMaintain_New"},
    {"FrmMaterial", "BitBtn9", "FrmStockCodeMaintain", click("btnSearch")}, // every part, the first shown
    {"FrmStockCodeMaintain", "btnAttrGroup", "FrmAttributeGroup"},
    {"FrmMaterial", "BitBtn1", "FrmNewSupplier"},
    {"FrmMaterial", "btnAttributeGroup", "FrmAttributeGroup"},
    {"FrmMaterial", "btnPartLocation", "FrmPartLocationList"},
    {"FrmMaterial", "tabMaterial_btnPartAdd", "FrmNewSupplier"},
    {"FrmMaterial", "BitBtn4", "FrmReceivePartsInBulk"},
    {"FrmMaterial", "BitBtn6", "FrmMaterialTransactions"},
    {"FrmMaterial", "BitBtn11", "FrmOnOrderList"},
    {"FrmMaterial", "BitBtn7", "FrmMaterialSearchbyLocation"},
    {"FrmMaterial", "BitBtn8", "FrmMaterialSearchByPart"},
    {"FrmMaterialSearchByPart", "btnDetail", "FrmStockCodeMaintain", then(viewAll(), firstRow())},
    {"FrmMaterial", "grid:grdHighPriority", "FrmMaterialListOfPos", click("btnGenerateProposal")},
    {"FrmMaterial", "BitBtn5", "FrmReceivePO"},

    {"FrmMain", "btnWorkRequest", "FrmWorkOrderRequestList"},
    {"FrmWorkOrderRequestList", "grid:DBGridEh1", "FrmWorkOrderRequestMaintain"},
    {"FrmWorkOrderRequestMaintain", "btnAssetTree", "FrmAssetTree"},
    {"FrmWorkOrderRequestList", "btnNew", "FrmWorkOrderRequestMaintain_New"},

    {"FrmMain", "sbtnMasters", "FrmMaster"},
    {"FrmMaster", "grid:DBGridSuppliers", "FrmNewSupplier", menu("lblSuppliers")},
    {"FrmMaster", "btnNewSupplier", "FrmNewSupplier"},
    {"FrmMaster", "grid:DBGridLocation", "FrmNewLocation_Maintain", menu("lblLocation")},
    {"FrmMaster", "btnNewLocation", "FrmNewLocation"},
    {"FrmMaster", "grid:DBGridAssets", "FrmAssetsMaintain_Maintain", menu("lblAssets")},
    {"FrmMaster", "btnNewAsset", "FrmAssetsMaintain"},
    {"FrmMaster", "grid:DBGridEmployee", "FrmAddEmployee", menu("lblEmployee")},
    {"FrmMaster", "btnNewEmployee", "FrmAddEmployee"},
    {"FrmMaster", "grid:DBGridJobPlan", "FrmJobPlanMaintain", menu("lblJobPlan")},
    {"FrmMaster", "btnNewJobPlan", "FrmJobPlanMaintain"},
    {"FrmMaster", "grid:DBGridSafetyIns", "FrmSafetyInsMaintain", menu("lblSafetyIns")},
    {"FrmMaster", "btnNewSafetyIns", "FrmSafetyInsMaintain"},
    {"FrmMaster", "btnBOMDetail", "FrmMaintainBOMDetail", menu("lblBOMList")},

    {"FrmMain", "SpeedButton10", "FrmPurchaseOrder"},
    {"FrmPurchaseOrder", "btnPurchaseOrder", "FrmReceivedPOList"},
    {"FrmPurchaseOrder", "btnGoodsReceipt", "FrmReceivePO"},
    {"FrmReceivePO", "grid:DBGridEh1", "FrmPurchaseOrderRec", then(viewAll(), firstRow())},
    {"FrmPurchaseOrderRec", "btnViewAll", "FrmPoItemRec"},
    {"FrmReceivePO", "btnTransactions", "FrmTransaction"},
    {"FrmReceivedPOList", "grid:DBGridEh1", "FrmPurchaseOrderMaintain",
     then(viewAll(), selectRow("DBGridEh1", "PONo", thisYearsOrder(2)))}, // not authorised yet
    {"FrmPurchaseOrderMaintain", "btnAuthorize", "FrmRequestAuthorisation"},
    {"FrmPurchaseOrderMaintain", "btnProposal", "FrmPurchaseProposalList"},
    {"FrmPurchaseOrderMaintain", "btnAddSupplier", "FrmNewSupplier"},
    {"FrmPurchaseOrderMaintain", "btnAddPayTerms", "FrmPaymentMaintain"},
    {"FrmPurchaseOrderMaintain", "btnDelTo", "FrmInvDelListFormList"},
    {"FrmInvDelListFormList", "btnDetail", "FrmInvDelMasterMaintain",
     selectRow("DBGridEh1", "EmpNO", "R003")},
    {"FrmInvDelListFormList", "btnNew", "FrmInvDelMasterMaintain"},
    {"FrmReceivedPOList", "btnNewPO", "FrmPurchaseOrderMaintain_Add"},
    {"FrmPurchaseOrderMaintain_Add", "btnProposal", "FrmPurchaseProposalList"},
    {"FrmPurchaseOrderMaintain_Add", "btnAddCostCenter", "FrmCostCenterMaintain"},

    {"FrmMain", "SpeedButton12", "FrmAdminProperty"},
    {"FrmAdminProperty", "btnEdit", "FrmAddEmployee_Admin", pickFirst("rcmbEmployess")},
    {"FrmAddEmployee_Admin", "btnAuthorize", "FrmUserRightList"},
    {"FrmAdminProperty", "btnNew", "FrmAddEmployee"},
    {"FrmMain", "SpeedButton3", "FrmChangePassWord"},

    {"FrmMain", "btnReports", "FrmReport"},
    {"FrmMaterial", "BitBtn12", "FrmReport"},
};

Act open(const char *how)
{
    const QByteArray h(how);
    if (h.startsWith("grid:")) {
        const QByteArray grid = h.mid(5);
        return [grid](QWidget *form) { openRow(grid.constData())(form); };
    }
    return click(how);
}

// The pair a form's own children are walked from: the first in the table that reaches it, the
// route a user takes to an existing record (a form opened blank from elsewhere may lack them).
bool isRoute(const Pair &pair)
{
    for (const Pair &p : reachable)
        if (qstrcmp(p.form, pair.form) == 0)
            return &p == &pair;
    return false;
}

// Opens each form the opener reaches, walks the forms that form reaches (from its route), closes it
// by its window button and expects the opener back.
void walkFrom(ModalWalker &w, const QString &opener)
{
    for (const Pair &p : reachable) {
        if (QLatin1String(p.opener) != opener)
            continue;
        const QString form = QLatin1String(p.form);
        const Act before = p.before;
        const Act act = open(p.how);
        w.step(opener, [before, act](QWidget *f) {
            if (before)
                before(f);
            act(f);
        });
        if (isRoute(p))
            walkFrom(w, form);
        w.step(form, closeWindow());
    }
}

} // namespace

void TestFormChains::everyFormTheMainFormReachesOpensAndCloses()
{
    ModalWalker w;
    walkFrom(w, QStringLiteral("FrmMain"));
    w.step("FrmMain", [](QWidget *) {});
    QVERIFY2(w.run(), qPrintable(w.failure()));
    QVERIFY(m_main->isVisible());
}

QTEST_MAIN(TestFormChains)
#include "tst_formchains.moc"
