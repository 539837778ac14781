/*
 * Opens one location's row by number and binds its number, description and technician notes to the
 * dialog's editors. Only the notes can be edited, and only when the row exists. Save posts the row
 * through SaveRecord and closes the dialog on a zero result. Close goes through reject, which
 * cancels a pending edit first, so notes() then returns the stored text.
 */
#include "assets/forms/unt_FrmLocationDescUpdate.h"

#include "framework/FormRegistry.h"
#include "ui_unt_FrmLocationDescUpdate.h"

TFrmLocationDescUpdate::TFrmLocationDescUpdate(QWidget *parent, const QString &locationNo)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmLocationDescUpdate>())
{
    ui->setupUi(this);
    adoLocation = new Dataset(QStringLiteral("adoLocation"), this);
    adoLocation->setTable(QStringLiteral("dict_location"));
    adoLocation->setSelect(SqlStatement("SELECT * FROM dict_location WHERE LocationNo = :no")
                               .bind(QStringLiteral(":no"), locationNo));
    attachPostError(adoLocation);
    // A failed open is reported and construction goes on. The found test below then sees a closed
    // dataset and leaves the form read-only.
    try {
        adoLocation->open();
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
    DatasetBinder::of(adoLocation).bind(ui->edtLocationNo, QStringLiteral("LocationNo"));
    DatasetBinder::of(adoLocation).bind(ui->edtLocationDescription, QStringLiteral("LocationDescription"));
    DatasetBinder::of(adoLocation).bind(ui->memNotetoTech, QStringLiteral("NotetoTech"));
    // An unknown number leaves the dataset empty, so the notes stay read-only and Save stays
    // disabled.
    const bool found = adoLocation->isOpen() && !adoLocation->isEmpty();
    ui->memNotetoTech->setReadOnly(!found);
    ui->btnSave->setEnabled(found);
    connect(ui->btnSave, &QPushButton::clicked, this, &TFrmLocationDescUpdate::btnSaveClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmLocationDescUpdate::~TFrmLocationDescUpdate() = default;

QString TFrmLocationDescUpdate::notes() const
{
    return adoLocation->isOpen() && !adoLocation->isEmpty()
               ? adoLocation->asString(QStringLiteral("NotetoTech"))
               : QString();
}

void TFrmLocationDescUpdate::reject()
{
    if (adoLocation->isEditing())
        adoLocation->cancel();
    TFrmFrmAncestor::reject();
}

void TFrmLocationDescUpdate::btnSaveClick()
{
    // A zero result is taken as success. Any other result keeps the dialog open with the edit in
    // place.
    if (SaveRecord(adoLocation, false) == 0)
        accept();
}

static const bool registeredLocationDescUpdate = FormRegistry::add(
    QStringLiteral("TFrmLocationDescUpdate"), [](QWidget *parent, const QVariantMap &args) -> QDialog * {
        // A missing "key" becomes an empty string, which is then bound as the location number.
        return new TFrmLocationDescUpdate(parent, args.value(QStringLiteral("key")).toString());
    });
