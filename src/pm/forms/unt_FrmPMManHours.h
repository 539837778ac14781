#pragma once

#include "framework/unt_FrmFrmAncestor.h"
#include "pm/rules/PMForecast.h"

#include <memory>

class DataGrid;
namespace Ui
{
class TFrmPMManHours;
}

// "PM Man Hours": the estimated labour hours of a year's preventive work, one column per week, from the
// orders raised and the occurrences the coming runs would raise.
class TFrmPMManHours : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmPMManHours(QWidget *parent = nullptr);
    ~TFrmPMManHours() override;

    DataGrid *grid() const;
    // The year worked out last (year 0 before the first).
    const PmForecast::ManHours &shown() const { return m_shown; }
    void btnViewClick();

protected:
    void FormShow() override;

private:
    std::unique_ptr<Ui::TFrmPMManHours> ui;
    PmForecast::ManHours m_shown;
    bool m_viewed = false;
};
