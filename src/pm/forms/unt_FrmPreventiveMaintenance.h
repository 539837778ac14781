#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

namespace Ui
{
class TFrmPreventiveMaintenance;
}

// The entry to preventive maintenance: one button per PM work area.
class TFrmPreventiveMaintenance : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmPreventiveMaintenance(QWidget *parent = nullptr);
    ~TFrmPreventiveMaintenance() override;

    // The work area each button opens, by button name.
    static const QVector<std::pair<const char *, const char *>> &areas();

private:
    // The menu comes back whatever the work area did, also when it failed.
    void openArea(const QString &formClass);

    std::unique_ptr<Ui::TFrmPreventiveMaintenance> ui;
};
