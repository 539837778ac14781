#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

namespace Ui
{
class TFrmForestPM;
}

// "Meter PM": the reminder at start-up that meters are due by date; "Yes" accepts, and the main form
// then opens the meter generation.
class TFrmForestPM : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    TFrmForestPM(QWidget *parent, int count);
    ~TFrmForestPM() override;

    int count() const { return m_count; }

protected:
    void FormShow() override;

private:
    std::unique_ptr<Ui::TFrmForestPM> ui;
    int m_count;
};
