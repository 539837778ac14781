/*
 * Lists work requests in a grid, which is reopened with a new statement from WorkRequestListQuery
 * on each search or view-all and once in the constructor: the open requests, or only the new ones
 * when the form is opened with openRequestsOnly. Four filter edits each carry a check list filled
 * from a dictionary table and shown or hidden by a double-click caught in eventFilter. Ticking an
 * item goes through ticked, whose m_ticking flag lets only the first of a cascade of item changes
 * reach FilterListClicked. search gathers the typed texts and ticked keys into a RequestSearch.
 * New requests and double-clicked rows open in the maintain form through FormRegistry.
 */
#include "work/forms/unt_FrmWorkOrderRequestList.h"

#include "framework/FormRegistry.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "ui_unt_FrmWorkOrderRequestList.h"

#include <QEvent>
#include <QListWidget>

using WorkRequestListQuery::ListMode;
using WorkRequestListQuery::requestListStatement;

TFrmWorkOrderRequestList::TFrmWorkOrderRequestList(QWidget *parent, bool openRequestsOnly)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmWorkOrderRequestList>()),
      m_openRequestsOnly(openRequestsOnly)
{
    ui->setupUi(this);
    DataGrid *g = ui->DBGridEh1;
    g->addColumn(QStringLiteral("RequestNo"), QStringLiteral("Request No"));
    g->addColumn(QStringLiteral("FirstName"), QStringLiteral("Requester"));
    g->addColumn(QStringLiteral("WorkStatus"), QStringLiteral("Request Status"));
    g->addColumn(QStringLiteral("WorkOrderNo"), QStringLiteral("WO No"));
    g->addColumn(QStringLiteral("WorkOrderStatus"), QStringLiteral("WO Status"));
    g->addColumn(QStringLiteral("ProblemDesc"), QStringLiteral("Problem"), {}, 260);
    g->addColumn(QStringLiteral("ReceivedDate"), QStringLiteral("Received"),
                 QStringLiteral("yyyy-MM-dd hh:mm"));
    g->addColumn(QStringLiteral("WorkTypeDescription"), QStringLiteral("Work Type"));
    g->addColumn(QStringLiteral("WorkTrade"), QStringLiteral("Trade"));
    g->addColumn(QStringLiteral("WorkPriority"), QStringLiteral("Priority"));

    // Each filter pairs an edit with its check list and the query that fills it; the work-order
    // and request status lists read the same dictionary table.
    const struct {
        QLineEdit *edit;
        QListWidget *list;
        const char *sql;
    } filters[] = {
        {ui->edtWoStatus, ui->ckbWoStatus,
         "SELECT WorkStatusID, WorkStatus FROM dict_workstatus ORDER BY WorkStatusID"},
        {ui->edtRequestStatus, ui->ckbRequestStatus,
         "SELECT WorkStatusID, WorkStatus FROM dict_workstatus ORDER BY WorkStatusID"},
        {ui->edtWorkPriority, ui->ckbWorkPriority,
         "SELECT WorkPriorityID, WorkPriority FROM dict_workpriority ORDER BY WorkPriorityID"},
        {ui->edtWorkType, ui->ckbWorkType,
         "SELECT WorkTypeID, WorkTypeDescription FROM dict_worktype ORDER BY WorkTypeID"},
    };
    for (const auto &f : filters) {
        try {
            // A failed fill leaves that list as it was, but the list is still hidden, watched and
            // connected below.
            FillFilterLists({f.list}, SqlStatement(f.sql));
        } catch (const DbError &) {
            // The query has said what went wrong.
        }
        // The check list drops down under its field on a double-click.
        f.list->setVisible(false);
        // The form watches the edit so that eventFilter can drop its list down on a double-click.
        f.edit->installEventFilter(this);
        // The pointers are copied so the lambda captures them by value and not the loop's element,
        // which ends with the constructor.
        QLineEdit *edit = f.edit;
        QListWidget *list = f.list;
        connect(list, &QListWidget::itemChanged, this,
                [this, edit, list](QListWidgetItem *item) { ticked(edit, list, item); });
    }

    connect(ui->btnNew, &QPushButton::clicked, this, &TFrmWorkOrderRequestList::btnNewClick);
    connect(ui->btnSearch, &QPushButton::clicked, this, &TFrmWorkOrderRequestList::btnSearchClick);
    connect(ui->btnReset, &QPushButton::clicked, this, &TFrmWorkOrderRequestList::btnResetClick);
    connect(ui->btnViewAll, &QPushButton::clicked, this, &TFrmWorkOrderRequestList::btnViewAllClick);
    connect(ui->btnExport, &QPushButton::clicked, this, &TFrmWorkOrderRequestList::btnExportClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(g, &QAbstractItemView::doubleClicked, this, &TFrmWorkOrderRequestList::DBGridEh1DblClick);

    // openRequestsOnly chooses ListMode::NewOnly; otherwise the open requests are listed.
    run(requestListStatement(m_openRequestsOnly ? ListMode::NewOnly : ListMode::Open));
}

TFrmWorkOrderRequestList::~TFrmWorkOrderRequestList() = default;

DataGrid *TFrmWorkOrderRequestList::grid() const
{
    return ui->DBGridEh1;
}

bool TFrmWorkOrderRequestList::eventFilter(QObject *watched, QEvent *event)
{
    // Only a double-click on one of the four filter edits is consumed; any other event, or a
    // double-click elsewhere, goes on to the ancestor.
    if (event->type() == QEvent::MouseButtonDblClick) {
        const std::pair<QObject *, QListWidget *> lists[] = {
            {ui->edtWoStatus, ui->ckbWoStatus},
            {ui->edtRequestStatus, ui->ckbRequestStatus},
            {ui->edtWorkPriority, ui->ckbWorkPriority},
            {ui->edtWorkType, ui->ckbWorkType},
        };
        for (const auto &l : lists) {
            if (l.first != watched)
                continue;
            // Flips the list's visibility; focus moves into it only when it has just been shown.
            l.second->setVisible(l.second->isHidden());
            if (!l.second->isHidden())
                l.second->setFocus();
            return true;
        }
    }
    return TFrmFrmAncestor::eventFilter(watched, event);
}

void TFrmWorkOrderRequestList::ticked(QLineEdit *edit, QListWidget *list, QListWidgetItem *item)
{
    // Ticking the "all" entry ticks the others, which report their own changes: handle the first only.
    if (m_ticking)
        return;
    m_ticking = true;
    // FilterListClicked runs with the changed item as the list's current item.
    list->setCurrentItem(item);
    FilterListClicked(edit, list);
    m_ticking = false;
}

WorkRequestListQuery::RequestSearch TFrmWorkOrderRequestList::search() const
{
    // Texts are trimmed, so a field holding only spaces gives an empty criterion.
    WorkRequestListQuery::RequestSearch s;
    s.requestNo = ui->edtRequestNo->text().trimmed();
    s.requester = ui->edtFirstName->text().trimmed();
    s.problem = ui->edtProblemDesc->text().trimmed();
    s.workOrderNo = ui->edtWorkOrderNo->text().trimmed();
    s.workOrderStatuses = TickedKeys(ui->ckbWoStatus);
    s.priorities = TickedKeys(ui->ckbWorkPriority);
    s.requestStatuses = TickedKeys(ui->ckbRequestStatus);
    s.workTypes = TickedKeys(ui->ckbWorkType);
    return s;
}

void TFrmWorkOrderRequestList::run(const SqlStatement &statement)
{
    // A failed open is swallowed, and the count shown is then that of whatever the grid still
    // holds.
    try {
        ui->DBGridEh1->open(statement);
    } catch (const DbError &) {
        // The grid has said what went wrong and stays as it was.
    }
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

void TFrmWorkOrderRequestList::btnNewClick()
{
    // Opens the registered new-request variant of the maintain form with the key "-1".
    FormRegistry::open(QStringLiteral("TFrmWorkOrderRequestMaintain_New"), this,
                       {{QStringLiteral("key"), QStringLiteral("-1")}});
}

void TFrmWorkOrderRequestList::btnSearchClick()
{
    run(requestListStatement(ListMode::Search, search()));
}

void TFrmWorkOrderRequestList::btnResetClick()
{
    // The flag keeps the item changes caused by clearing the check lists from reaching
    // FilterListClicked.
    m_ticking = true;
    ClearInputs();
    m_ticking = false;
}

void TFrmWorkOrderRequestList::btnViewAllClick()
{
    run(requestListStatement(ListMode::All));
}

void TFrmWorkOrderRequestList::btnExportClick()
{
    // Nothing is exported while no list is open or it has no rows.
    if (ui->DBGridEh1->isOpen() && !ui->DBGridEh1->isEmpty())
        ExportGridWithDialog(ui->DBGridEh1, this);
}

void TFrmWorkOrderRequestList::DBGridEh1DblClick()
{
    // No list, no rows or no current row opens nothing; a row with an empty RequestNo opens
    // nothing either.
    if (!ui->DBGridEh1->isOpen() || ui->DBGridEh1->isEmpty() || ui->DBGridEh1->currentRecord() < 0)
        return;
    const QString no = ui->DBGridEh1->fieldText(QStringLiteral("RequestNo"));
    if (no.isEmpty())
        return;
    FormRegistry::open(QStringLiteral("TFrmWorkOrderRequestMaintain"), this, {{QStringLiteral("key"), no}});
}

// Registered at static initialisation; the OpenRequestsOnly argument, false when absent, reaches
// the constructor.
static const bool registeredRequestList = FormRegistry::add(
    QStringLiteral("TFrmWorkOrderRequestList"), [](QWidget *parent, const QVariantMap &args) -> QDialog * {
        return new TFrmWorkOrderRequestList(parent, args.value(QStringLiteral("OpenRequestsOnly")).toBool());
    });
