#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

namespace Ui
{
class TFrmLocationDescUpdate;
}

// "Notes To Technician - Location": the location's notes, written back on "&Save".
class TFrmLocationDescUpdate : public TFrmFrmAncestor
{
    Q_OBJECT
    Q_PROPERTY(QString NotetoTech READ notes)
public:
    TFrmLocationDescUpdate(QWidget *parent, const QString &locationNo);
    ~TFrmLocationDescUpdate() override;

    Dataset *dataset() const { return adoLocation; }
    QString notes() const;
    void btnSaveClick();
    // Closing without "Save" drops the edit, so the notes read afterwards are the stored ones.
    void reject() override;

private:
    std::unique_ptr<Ui::TFrmLocationDescUpdate> ui;
    Dataset *adoLocation = nullptr;
};
