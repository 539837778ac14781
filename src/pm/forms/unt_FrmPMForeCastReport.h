#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class Report;
namespace Ui
{
class TFrmPMForeCastReport;
}

// "Material Requirement By Work Orders": the parts the preventive work of a range of days needs, printed
// as the "PM Materials Forecast".
class TFrmPMForeCastReport : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmPMForeCastReport(QWidget *parent = nullptr);
    ~TFrmPMForeCastReport() override;

    // The report of the chosen range, worked out afresh, or nullptr after saying what is wrong with the
    // range. Throws DbError.
    std::unique_ptr<Report> buildReport();
    void btnViewClick();

private:
    std::unique_ptr<Ui::TFrmPMForeCastReport> ui;
};
