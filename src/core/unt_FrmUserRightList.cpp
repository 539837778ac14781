/*
 * Lets an administrator choose which listed forms (formlist rows with show '2') one employee may
 * open, and stores that choice as UserRight rows without a formid. The constructor fills two lists
 * row by row. The visible, checkable ckbName holds the captions, and the hidden ckbNo holds the
 * form names at the same row indexes. Row 0 of both is the "all" entry. Ticking row 0 while it is
 * the current row copies its state to every other row. Authorizing runs in one transaction: it
 * deletes the employee's form-name rows, then writes one row per ticked form and one per show '1'
 * form. The form registers itself by class name, with the employee number passed as "key".
 */
#include "unt_FrmUserRightList.h"

#include "DbError.h"
#include "FormRegistry.h"
#include "Presenter.h"
#include "TransactionGuard.h"
#include "ui_unt_FrmUserRightList.h"
#include "unt_DataModule.h"
#include "unt_ShowMessage.h"

TFrmUserRightList::TFrmUserRightList(QWidget *parent, const QString &employeeNo)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmUserRightList>()), m_employeeNo(employeeNo)
{
    ui->setupUi(this);
    // ckbNo only holds each row's form name at the same index as ckbName; it is never shown.
    ui->ckbNo->hide();
    connect(ui->bntAuthorize, &QPushButton::clicked, this, &TFrmUserRightList::bntAuthorizeClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // itemChanged also fires for check states set in code. FormCreate blocks it while filling, and
    // m_spreading stops ckbNameClickCheck from re-entering itself.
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
    // Without this block, setting the stored ticks while filling would run ckbNameClickCheck.
    const QSignalBlocker block(ui->ckbName);
    // Each call appends to both lists at once, so ckbName row i and ckbNo row i always describe
    // the same form.
    auto add = [this](const QString &caption, const QString &form, bool ticked) {
        auto *item = new QListWidgetItem(caption, ui->ckbName);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        ui->ckbNo->addItem(form);
    };
    // Row 0 is the "all" entry and always starts unticked. Its form name is never saved, because
    // saving starts at row 1. Without a message service its caption is empty.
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
    // Language 1 shows fromcaption_cn (column 2); any other language shows fromcaption_en (column
    // 3).
    const bool chinese = ShowMessage && ShowMessage->language() == 1;
    // A form is ticked when its MAX(userright), trimmed, is "1". A form with no row for this
    // employee gets NULL from the LEFT JOIN, which reads as empty and stays unticked.
    while (dm->adoTemp.next())
        add(dm->adoTemp.value(chinese ? 2 : 3).toString(), dm->adoTemp.value(0).toString(),
            dm->adoTemp.value(1).toString().trimmed() == QLatin1String("1"));
    dm->adoTemp.finish();
}

void TFrmUserRightList::ckbNameClickCheck(QListWidgetItem *item)
{
    // Reacts only when row 0 itself changed while it is the current row. The setCheckState calls
    // below fire itemChanged again and are ignored through m_spreading.
    if (m_spreading || ui->ckbName->row(item) != 0 || ui->ckbName->currentRow() != 0)
        return;
    m_spreading = true;
    // Example: unticking "all" in a list of 5 rows unticks rows 1 to 4.
    for (int i = 1; i < ui->ckbName->count(); ++i)
        ui->ckbName->item(i)->setCheckState(item->checkState());
    m_spreading = false;
}

void TFrmUserRightList::bntAuthorizeClick()
{
    const QString key = QStringLiteral("MESSAGE_USERRIGHT_AUTHORIZE");
    // Nothing is saved without a message service, or on any answer but Yes. No is the default
    // button, and the employee number is placed in front of the question text.
    if (!ShowMessage ||
        presenter().message(this, m_employeeNo + ShowMessage->MessageText(key),
                            ShowMessage->MessageTitle(key), QMessageBox::Question,
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    try {
        // All or nothing: a half-written set of rights would lock the employee out of forms.
        TransactionGuard guard(dm->adocon);
        // The main-form grants (formid rows) stay as the employee screen wrote them.
        dm->ExecSQL(SqlStatement("DELETE FROM UserRight WHERE userno = :no AND formid IS NULL")
                        .bind(QStringLiteral(":no"), m_employeeNo));
        // Starts at 1 to skip the "all" row. The form name comes from the hidden list at the same
        // row.
        for (int i = 1; i < ui->ckbName->count(); ++i) {
            if (ui->ckbName->item(i)->checkState() != Qt::Checked)
                continue;
            dm->ExecSQL(
                SqlStatement("INSERT INTO UserRight (userno, formname, userright) VALUES (:no, :form, '1')")
                    .bind(QStringLiteral(":no"), m_employeeNo)
                    .bind(QStringLiteral(":form"), ui->ckbNo->item(i)->text()));
        }
        // Forms with show '1' are granted on every save whatever is ticked. The list only shows
        // show '2' forms, so these never repeat a ticked one.
        dm->ExecSQL(SqlStatement("INSERT INTO UserRight (userno, formname, userright) "
                                 "SELECT :no, formname, '1' FROM formlist WHERE show = '1'")
                        .bind(QStringLiteral(":no"), m_employeeNo));
        // Only reaching this commit keeps the delete and the inserts. On a DbError the handler
        // below shows the text and rolls back.
        guard.commit();
    } catch (const DbError &e) {
        ShowErrorAndRollback(e.text());
        return;
    }
    // Reached only after a successful commit.
    ShowMessage->show(this, QStringLiteral("MESSAGE_USERRIGHT_OK"));
}

// Runs during static initialisation. A missing "key" argument gives an empty employee number.
static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmUserRightList"), [](QWidget *parent, const QVariantMap &args) {
        return new TFrmUserRightList(parent, args.value(QStringLiteral("key")).toString());
    });
