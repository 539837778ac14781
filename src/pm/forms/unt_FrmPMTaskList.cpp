/*
 * Lists PM tasks with their estimated labour hours, filtered by number, name and an hours range. A
 * double-click opens the task in TFrmPMTaskMaintain, and New opens TFrmPMTaskMaintain_Add with key
 * "-1". Every query starts from TaskListSql. After an editor returns, the grid is refreshed on its
 * current statement and the count is redrawn.
 */
#include "pm/forms/unt_FrmPMTaskList.h"

#include "pm/forms/unt_FrmPMTaskMaintain.h"
#include "ui_unt_FrmPMTaskList.h"

#include "framework/FormOpener.h"
#include "framework/FormRegistry.h"

#include <QDoubleValidator>
#include <QLocale>

namespace
{
const char *const TaskListSql = "SELECT ChecklistNo, CheckListName, EstimatedLaborHours FROM pm_PMChecklist";

// Hours as typed: the workstation's decimals or a point.
bool hoursOf(const QString &text, double *value)
{
    bool ok = false;
    *value = QLocale().toDouble(text, &ok);
    if (!ok)
        *value = text.toDouble(&ok);
    return ok;
}
} // namespace

TFrmPMTaskList::TFrmPMTaskList(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmPMTaskList>())
{
    ui->setupUi(this);
    DataGrid *g = ui->DBGridEh1;
    g->addColumn(QStringLiteral("ChecklistNo"), QStringLiteral("PM Task No"));
    g->addColumn(QStringLiteral("CheckListName"), QStringLiteral("PM Task Name"));
    g->addColumn(QStringLiteral("EstimatedLaborHours"), QStringLiteral("Est Labour Hrs"),
                 QStringLiteral("0.00"));
    for (QLineEdit *e : {ui->edtHoursFrom, ui->edtHoursTo}) {
        // Each validator accepts 0 up to 1e9 with at most two decimals, and standard notation
        // refuses exponents such as "1e3".
        auto *v = new QDoubleValidator(0, 1e9, 2, e);
        v->setNotation(QDoubleValidator::StandardNotation);
        e->setValidator(v);
    }

    connect(ui->btnSearch, &QPushButton::clicked, this, &TFrmPMTaskList::btnSearchClick);
    connect(ui->btnViewAll, &QPushButton::clicked, this, &TFrmPMTaskList::btnViewAllClick);
    connect(ui->btnNewTask, &QPushButton::clicked, this, &TFrmPMTaskList::btnNewTaskClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(g, &QAbstractItemView::doubleClicked, this, &TFrmPMTaskList::DBGridEh1DblClick);

    g->open(SqlStatement(QLatin1String(TaskListSql) + QStringLiteral(" ORDER BY ChecklistNo")));
    ShowRecordCount(g->recordCount());
}

TFrmPMTaskList::~TFrmPMTaskList() = default;

DataGrid *TFrmPMTaskList::grid() const
{
    return ui->DBGridEh1;
}

void TFrmPMTaskList::btnSearchClick()
{
    SqlStatement st(QLatin1String(TaskListSql) + QStringLiteral(" WHERE 1 = 1 "));
    const QString no = ui->edtChecklistNo->text().trimmed();
    const QString name = ui->edtChecklistName->text().trimmed();
    st.append(likeCondition(QStringLiteral("ChecklistNo"), no));
    st.append(likeCondition(QStringLiteral("CheckListName"), name));
    double from = 0, to = 0;
    const bool hasFrom = hoursOf(ui->edtHoursFrom->text().trimmed(), &from);
    const bool hasTo = hoursOf(ui->edtHoursTo->text().trimmed(), &to);
    // A From of 1 and a To of 3 add BETWEEN 1 AND 3; only a From of 1 adds >= 1; two empty boxes
    // add no hours condition.
    if (hasFrom && hasTo)
        st += QStringLiteral(" AND EstimatedLaborHours BETWEEN :from AND :to");
    else if (hasFrom)
        st += QStringLiteral(" AND EstimatedLaborHours >= :from");
    else if (hasTo)
        st += QStringLiteral(" AND EstimatedLaborHours <= :to");
    // Each value is bound only when its placeholder was appended above.
    if (hasFrom)
        st.bind(QStringLiteral(":from"), from);
    if (hasTo)
        st.bind(QStringLiteral(":to"), to);
    st += QStringLiteral(" ORDER BY ChecklistNo");
    ui->DBGridEh1->open(st);
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

void TFrmPMTaskList::btnViewAllClick()
{
    ui->edtChecklistNo->clear();
    ui->edtChecklistName->clear();
    ui->edtHoursFrom->clear();
    ui->edtHoursTo->clear();
    ui->DBGridEh1->open(SqlStatement(QLatin1String(TaskListSql) + QStringLiteral(" ORDER BY ChecklistNo")));
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

void TFrmPMTaskList::btnNewTaskClick()
{
    openForm<TFrmPMTaskMaintain_Add>(this, this, QStringLiteral("-1"));
    // Refreshes after the add form returns so a new task appears under the current filter.
    ui->DBGridEh1->refresh();
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

void TFrmPMTaskList::DBGridEh1DblClick()
{
    // Without a current row there is no task to open.
    if (ui->DBGridEh1->currentRecord() < 0)
        return;
    openForm<TFrmPMTaskMaintain>(this, this,
                                 ui->DBGridEh1->fieldValue(QStringLiteral("ChecklistNo")).toString());
    // Refreshes after the editor returns so edits show on the same search.
    ui->DBGridEh1->refresh();
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmPMTaskList"),
                      [](QWidget *parent, const QVariantMap &) { return new TFrmPMTaskList(parent); });
