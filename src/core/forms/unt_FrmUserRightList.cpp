/*
 * Shows one employee's form rights as a checklist and saves the ticked set. FormCreate fills two
 * parallel lists row by row: the visible list holds captions with tick boxes, and the hidden ckbNo
 * holds each matching form name. Row 0 is the "all" row. Ticking it copies its state to every
 * other row. After a Yes, Authorize collects the form names of the ticked rows from row 1 on and
 * hands them to EmployeeRights::SaveRights. A read failure while filling disables Authorize.
 */
#include "core/forms/unt_FrmUserRightList.h"

#include "data/DbError.h"
#include "framework/FormRegistry.h"
#include "framework/Presenter.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "people/rules/EmployeeRights.h"
#include "ui_unt_FrmUserRightList.h"

TFrmUserRightList::TFrmUserRightList(QWidget *parent, const QString &employeeNo)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmUserRightList>()), m_employeeNo(employeeNo)
{
    ui->setupUi(this);
    ui->ckbNo->hide();
    connect(ui->bntAuthorize, &QPushButton::clicked, this, &TFrmUserRightList::bntAuthorizeClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->ckbName, &QListWidget::itemChanged, this, &TFrmUserRightList::ckbNameClickCheck);
    try {
        FormCreate();
    } catch (const DbError &) {
        ui->bntAuthorize->setEnabled(false); // the "Hint" box has told the user; nothing half-read is saved
    }
}

TFrmUserRightList::~TFrmUserRightList() = default;

void TFrmUserRightList::FormCreate()
{
    // Signals are blocked while rows are added, so setting the first ticks does not run
    // ckbNameClickCheck.
    const QSignalBlocker block(ui->ckbName);
    auto add = [this](const QString &caption, const QString &form, bool ticked) {
        auto *item = new QListWidgetItem(caption, ui->ckbName);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        // A caption row and its hidden form-name row are always added together, so row i of one
        // matches row i of the other.
        ui->ckbNo->addItem(form);
    };
    // The "all" row starts unticked and is never saved as a right.
    add(ShowMessage ? ShowMessage->MessageText(QStringLiteral("MESSAGE_ALL")) : QString(),
        QStringLiteral("11"), false);
    // Only this employee's rows: the grants of other users say nothing about this one.
    dm->OpenQuery(dm->adoTemp,
                  SqlStatement("SELECT a.formname, MAX(b.userright), a.fromcaption_cn, a.fromcaption_en "
                               "FROM formlist a LEFT JOIN UserRight b ON (a.formname = b.formname AND "
                               "b.userno = :no AND b.formid IS NULL) WHERE a.show = '2' "
                               "GROUP BY a.formname, a.fromcaption_cn, a.fromcaption_en "
                               "ORDER BY a.fromcaption_cn")
                      .bind(QStringLiteral(":no"), m_employeeNo));
    // Language 1 takes the Chinese caption column, any other the English one.
    const bool chinese = ShowMessage && ShowMessage->language() == 1;
    // MAX over the joined grants gives one row per form; a form with no grant for this employee
    // has a null right and starts unticked, and only a right of "1" after trimming starts ticked.
    while (dm->adoTemp.next())
        add(dm->adoTemp.value(chinese ? 2 : 3).toString(), dm->adoTemp.value(0).toString(),
            dm->adoTemp.value(1).toString().trimmed() == QLatin1String("1"));
    dm->adoTemp.finish();
}

void TFrmUserRightList::ckbNameClickCheck(QListWidgetItem *item)
{
    // Acts only when row 0 changed while it is the current row, so changes made by code do not
    // spread; m_spreading stops the row changes made below from running this again.
    if (m_spreading || ui->ckbName->row(item) != 0 || ui->ckbName->currentRow() != 0)
        return;
    m_spreading = true;
    for (int i = 1; i < ui->ckbName->count(); ++i)
        ui->ckbName->item(i)->setCheckState(item->checkState());
    m_spreading = false;
}

void TFrmUserRightList::bntAuthorizeClick()
{
    const QString key = QStringLiteral("MESSAGE_USERRIGHT_AUTHORIZE");
    // With no message service, or any answer but Yes, nothing is saved; No is the default button.
    if (!ShowMessage ||
        presenter().message(this, m_employeeNo + ShowMessage->MessageText(key),
                            ShowMessage->MessageTitle(key), QMessageBox::Question,
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    QStringList forms;
    // Starts at 1 so the "all" row never becomes a saved right.
    for (int i = 1; i < ui->ckbName->count(); ++i)
        if (ui->ckbName->item(i)->checkState() == Qt::Checked)
            forms << ui->ckbNo->item(i)->text();
    try {
        EmployeeRights::SaveRights(dm->adocon, m_employeeNo, EmployeeRights::Rights::formList(forms));
    } catch (const DbError &e) {
        // A save error is shown through ShowErrorAndRollback, and no success message follows.
        ShowErrorAndRollback(e);
        return;
    }
    ShowMessage->show(this, QStringLiteral("MESSAGE_USERRIGHT_OK"));
}

// Registers the form at static initialisation under its class name; the "key" argument becomes the
// employee number.
static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmUserRightList"), [](QWidget *parent, const QVariantMap &args) {
        return new TFrmUserRightList(parent, args.value(QStringLiteral("key")).toString());
    });
