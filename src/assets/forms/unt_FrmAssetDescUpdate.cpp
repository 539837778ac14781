/*
 * Edits the NotesToTech memo of one base_assets row. The constructor opens the row by asset
 * number, binds three widgets to it, and enables editing and saving only when the row was found.
 * btnSaveClick posts through SaveRecord and accepts on 0. reject cancels any edit before closing,
 * so notes() read afterwards gives the stored value.
 */
#include "assets/forms/unt_FrmAssetDescUpdate.h"

#include "framework/FormRegistry.h"
#include "framework/unt_ShowMessage.h"
#include "ui_unt_FrmAssetDescUpdate.h"

TFrmAssetDescUpdate::TFrmAssetDescUpdate(QWidget *parent, const QString &assetNo)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmAssetDescUpdate>())
{
    ui->setupUi(this);
    adoAssets = new Dataset(QStringLiteral("adoAssets"), this);
    adoAssets->setTable(QStringLiteral("base_assets"));
    adoAssets->setSelect(SqlStatement("SELECT * FROM base_assets WHERE AssetNumber = :no")
                             .bind(QStringLiteral(":no"), assetNo));
    attachPostError(adoAssets);
    try {
        adoAssets->open();
    } catch (const DbError &e) {
        // A failed open is reported here, and the form still opens, with the memo read-only and
        // Save disabled by the check below.
        ShowErrorAndRollback(e);
    }
    DatasetBinder::of(adoAssets).bind(ui->edtAssetNo, QStringLiteral("AssetNumber"));
    DatasetBinder::of(adoAssets).bind(ui->edtAssetDescription, QStringLiteral("AssetDescription"));
    DatasetBinder::of(adoAssets).bind(ui->memNotesToTech, QStringLiteral("NotesToTech"));
    const bool found = adoAssets->isOpen() && !adoAssets->isEmpty();
    ui->memNotesToTech->setReadOnly(!found);
    ui->btnSave->setEnabled(found);
    connect(ui->btnSave, &QPushButton::clicked, this, &TFrmAssetDescUpdate::btnSaveClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmAssetDescUpdate::~TFrmAssetDescUpdate() = default;

QString TFrmAssetDescUpdate::notes() const
{
    return adoAssets->isOpen() && !adoAssets->isEmpty() ? adoAssets->asString(QStringLiteral("NotesToTech"))
                                                        : QString();
}

void TFrmAssetDescUpdate::reject()
{
    if (adoAssets->isEditing())
        adoAssets->cancel();
    TFrmFrmAncestor::reject();
}

void TFrmAssetDescUpdate::btnSaveClick()
{
    // Any nonzero result keeps the dialog open with the edit still in place.
    if (SaveRecord(adoAssets, false) == 0)
        accept();
}

static const bool registeredAssetDescUpdate = FormRegistry::add(
    QStringLiteral("TFrmAssetDescUpdate"), [](QWidget *parent, const QVariantMap &args) -> QDialog * {
        // The asset number arrives in the "key" argument; without that argument the number is
        // empty.
        return new TFrmAssetDescUpdate(parent, args.value(QStringLiteral("key")).toString());
    });
