/*
 * Maintains one row of dict_invdelmaster through a dataset whose fields are bound to the edit
 * boxes. OpenAddress reopens that dataset on a single number and sets up the screen for a new
 * address ("-1") or an existing one. Save posts and reopens on the saved number, while Delete goes
 * through DeliveryAddress::Unregister and then turns to a blank new address. Labels, required
 * fields and bindings are set once, on the first open, because the same dataset is reused for
 * every address.
 */
#include "purchasing/forms/unt_FrmInvDelMasterMaintain.h"

#include "ui_unt_FrmInvDelMasterMaintain.h"

#include "framework/FormRegistry.h"
#include "framework/PlainPostError.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "people/rules/DeliveryAddress.h"

namespace
{
// A key shown but not typed over: light blue.
const QColor ReadOnlyKeyColour(166, 202, 240);
} // namespace

TFrmInvDelMasterMaintain::TFrmInvDelMasterMaintain(QWidget *parent, const QString &empNo)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmInvDelMasterMaintain>())
{
    ui->setupUi(this);

    adoInvDel = new Dataset(QStringLiteral("adoInvDel"), this);
    adoInvDel->setTable(QStringLiteral("dict_invdelmaster"));
    adoInvDel->setFieldTag(10);
    attachPlainPostError(adoInvDel, this);

    connect(ui->btnAdd, &QPushButton::clicked, this, [this] { OpenAddress(QStringLiteral("-1")); });
    connect(ui->btnSave, &QPushButton::clicked, this, &TFrmInvDelMasterMaintain::btnSaveClick);
    connect(ui->btnDelete, &QPushButton::clicked, this, &TFrmInvDelMasterMaintain::btnDeleteClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);

    OpenAddress(empNo);
}

TFrmInvDelMasterMaintain::~TFrmInvDelMasterMaintain() = default;

void TFrmInvDelMasterMaintain::OpenAddress(const QString &empNo)
{
    m_new = empNo == QLatin1String("-1");
    // True only before the very first open, when no fields exist yet; later calls skip the
    // one-time setup below.
    const bool first = !adoInvDel->isOpen() && adoInvDel->fields().empty();
    adoInvDel->close();
    adoInvDel->setSelect(
        SqlStatement("SELECT * FROM dict_invdelmaster WHERE EmpNO = :no").bind(QStringLiteral(":no"), empNo));
    adoInvDel->open();
    if (first) {
        static const struct {
            const char *field, *label;
        } labels[] = {
            {"EmpNO", "No"}, {"FirstName", "Name"}, {"WorkPhone", "Work Phone"}, {"HandPhone", "Hand Phone"},
            {"Fax", "Fax"},  {"Address", "Address"}};
        for (const auto &l : labels)
            if (DatasetField *f = adoInvDel->findField(QLatin1String(l.field)))
                if (f->displayLabel() == f->name())
                    f->setDisplayLabel(QString::fromLatin1(l.label));
        adoInvDel->setRequired({QStringLiteral("EmpNO"), QStringLiteral("FirstName")});
        DatasetBinder &b = DatasetBinder::of(adoInvDel);
        b.bind(ui->edtEmpNo, QStringLiteral("EmpNO"));
        b.bind(ui->edtFirstName, QStringLiteral("FirstName"));
        b.bind(ui->edtWorkPhone, QStringLiteral("WorkPhone"));
        b.bind(ui->edtHandPhone, QStringLiteral("HandPhone"));
        b.bind(ui->edtFax, QStringLiteral("Fax"));
        b.bind(ui->memAddress, QStringLiteral("Address"));
    }
    // An existing number is read-only and tinted so the key cannot be retyped. A new one keeps the
    // dialog's normal base colour, and Delete stays disabled until a stored address is shown.
    ui->edtEmpNo->setReadOnly(!m_new);
    QPalette p = ui->edtEmpNo->palette();
    p.setColor(QPalette::Base, m_new ? palette().color(QPalette::Base) : ReadOnlyKeyColour);
    ui->edtEmpNo->setPalette(p);
    ui->btnDelete->setEnabled(!m_new);
    if (m_new)
        ui->edtEmpNo->setFocus();
}

void TFrmInvDelMasterMaintain::btnSaveClick()
{
    // The number is read before posting, because it is needed afterwards to reopen on the row just
    // saved.
    const QString no = adoInvDel->asString(QStringLiteral("EmpNO"));
    // A nonzero result means the post failed; the typed values stay on screen.
    if (SaveRecord(adoInvDel, true) != 0)
        return;
    if (no.isEmpty())
        return; // nothing was typed
    // Recorded before reopening, so savedEmpNo reports the last number saved here.
    m_savedNo = no;
    OpenAddress(no);
}

void TFrmInvDelMasterMaintain::btnDeleteClick()
{
    // A new, unsaved address has nothing to delete.
    if (m_new)
        return;
    const QString no = adoInvDel->asString(QStringLiteral("EmpNO"));
    if (!ShowMessage->ask(this, QStringLiteral("MESSAGE_DELETEDATA")))
        return;
    try {
        // When Unregister answers false, the address is in use and stays; the message says so and
        // the screen is unchanged.
        if (!DeliveryAddress::Unregister(dm->adocon, no)) {
            ShowMessage->show(this, QStringLiteral("MESSAGE_ERROR_HASBENNUSED"), QMessageBox::Critical);
            return;
        }
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    // After a deletion the screen turns to a blank new address instead of keeping the removed row.
    OpenAddress(QStringLiteral("-1"));
}

// Without a "key" argument the dialog opens on a new address.
static const bool registered = FormRegistry::add(
    QStringLiteral("TFrmInvDelMasterMaintain"), [](QWidget *parent, const QVariantMap &args) {
        return new TFrmInvDelMasterMaintain(
            parent, args.value(QStringLiteral("key"), QStringLiteral("-1")).toString());
    });
