#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

namespace Ui
{
class TFrmAssetDescUpdate;
}

// "Notes To Technician" of one asset: the memo is written back on "Save"; "&Close" leaves it as it was.
class TFrmAssetDescUpdate : public TFrmFrmAncestor
{
    Q_OBJECT
    Q_PROPERTY(QString NotesToTech READ notes)
public:
    TFrmAssetDescUpdate(QWidget *parent, const QString &assetNo);
    ~TFrmAssetDescUpdate() override;

    Dataset *dataset() const { return adoAssets; }
    QString notes() const;
    void btnSaveClick();
    // Closing without "Save" drops the edit, so the notes read afterwards are the stored ones.
    void reject() override;

private:
    std::unique_ptr<Ui::TFrmAssetDescUpdate> ui;
    Dataset *adoAssets = nullptr;
};
