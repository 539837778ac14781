/*
 * Lists the addresses in dict_InvDelMaster in a grid: every row by number at first, then the rows
 * filtered by Search on number and name. New and Detail open the maintenance dialog and reload the
 * grid and the count afterwards, so additions, edits and deletions show. In pick mode a
 * double-click stores the chosen number and accepts instead of opening the record.
 */
#include "purchasing/forms/unt_FrmInvDelListFormList.h"

#include "purchasing/forms/unt_FrmInvDelMasterMaintain.h"
#include "ui_unt_FrmInvDelListFormList.h"

#include "framework/FormOpener.h"
#include "framework/FormRegistry.h"
#include "widgets/grid/DataGrid.h"

namespace
{
// A shared column list; the first load and Search each append their own WHERE and ORDER BY.
const char *const kSelect =
    "SELECT EmpNO, FirstName, WorkPhone, HandPhone, Fax, Address FROM dict_InvDelMaster";
} // namespace

TFrmInvDelListFormList::TFrmInvDelListFormList(QWidget *parent, bool pickMode)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmInvDelListFormList>()), m_pick(pickMode)
{
    ui->setupUi(this);
    DataGrid *g = ui->DBGridEh1;
    g->addColumn(QStringLiteral("EmpNO"), QStringLiteral("No"));
    g->addColumn(QStringLiteral("FirstName"), QStringLiteral("Name"));
    g->addColumn(QStringLiteral("WorkPhone"), QStringLiteral("Work Phone"));
    g->addColumn(QStringLiteral("HandPhone"), QStringLiteral("Hand Phone"));
    g->addColumn(QStringLiteral("Fax"), QStringLiteral("Fax"));
    g->addColumn(QStringLiteral("Address"), QStringLiteral("Address"));

    connect(ui->btnSearch, &QPushButton::clicked, this, &TFrmInvDelListFormList::btnSearchClick);
    connect(ui->btnReset, &QPushButton::clicked, this, &TFrmInvDelListFormList::btnResetClick);
    connect(ui->btnNew, &QPushButton::clicked, this, &TFrmInvDelListFormList::btnNewClick);
    connect(ui->btnDetail, &QPushButton::clicked, this, &TFrmInvDelListFormList::btnDetailClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(g, &QAbstractItemView::doubleClicked, this, &TFrmInvDelListFormList::DBGridEh1DblClick);

    SqlStatement all(kSelect);
    all += QStringLiteral(" ORDER BY EmpNO");
    g->open(all);
    ShowRecordCount(g->recordCount());
}

TFrmInvDelListFormList::~TFrmInvDelListFormList() = default;

DataGrid *TFrmInvDelListFormList::grid() const
{
    return ui->DBGridEh1;
}

void TFrmInvDelListFormList::btnSearchClick()
{
    SqlStatement st(kSelect);
    // "WHERE 1 = 1" gives each appended condition a clause to attach to, whether or not one was
    // added before it.
    st += QStringLiteral(" WHERE 1 = 1");
    // Inputs are trimmed first, so stray spaces typed around a number or name are not searched
    // for.
    st.append(likeCondition(QStringLiteral("EmpNO"), ui->edtEmpNo->text().trimmed()));
    st.append(likeCondition(QStringLiteral("FirstName"), ui->edtFirstName->text().trimmed()));
    st += QStringLiteral(" ORDER BY EmpNO");
    ui->DBGridEh1->open(st);
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

void TFrmInvDelListFormList::btnResetClick()
{
    // Only the boxes are cleared; the grid keeps its last result until Search runs again.
    ui->edtEmpNo->clear();
    ui->edtFirstName->clear();
}

void TFrmInvDelListFormList::openAddress(const QString &empNo)
{
    // The grid is refreshed after the dialog call, so a saved or deleted address shows in both the
    // list and the count.
    openForm<TFrmInvDelMasterMaintain>(this, this, empNo);
    ui->DBGridEh1->refresh();
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

void TFrmInvDelListFormList::btnNewClick()
{
    // "-1" asks the maintenance dialog for a new, empty address.
    openAddress(QStringLiteral("-1"));
}

void TFrmInvDelListFormList::btnDetailClick()
{
    // Does nothing when no row is current.
    if (ui->DBGridEh1->currentRecord() < 0)
        return;
    openAddress(ui->DBGridEh1->fieldValue(QStringLiteral("EmpNO")).toString());
}

void TFrmInvDelListFormList::DBGridEh1DblClick()
{
    if (ui->DBGridEh1->currentRecord() < 0)
        return;
    if (m_pick) {
        EmpNO = ui->DBGridEh1->fieldValue(QStringLiteral("EmpNO")).toString();
        // The number is handed back both as the public field and as a dynamic property, for
        // openers that read either one.
        setProperty("EmpNO", EmpNO);
        accept();
        return;
    }
    // Outside pick mode a double-click does the same as Detail.
    btnDetailClick();
}

// The "pick" argument switches pick mode on; when it is absent, it reads false.
static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmInvDelListFormList"), [](QWidget *parent, const QVariantMap &args) {
        return new TFrmInvDelListFormList(parent, args.value(QStringLiteral("pick")).toBool());
    });
