#pragma once

#include "framework/unt_FrmFrmAncestor.h"
#include "pm/rules/MeterRules.h"

#include <memory>
#include <optional>

class DataGrid;
namespace Ui
{
class TFrmPMMeterReadings;
}

// "Meter Readings": choose an active meter, see its data, last PM work order and readings, and enter a
// new reading, judged as it is saved. Opened from a work order (`fromWorkOrder`), it offers the meters
// of that order's asset and hands the saved reading back (property "PMMetReading"): the work order keeps
// it as an edit of its own record.
class TFrmPMMeterReadings : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    TFrmPMMeterReadings(QWidget *parent, const QString &assetNo = QString(), bool fromWorkOrder = false);
    ~TFrmPMMeterReadings() override;

    DataGrid *grid() const;
    // Shows the meter typed or chosen in the box; says so when it is not an active meter.
    void cboMeterNoExit();
    void btnSaveClick();
    void btnViewPMClick();
    void btnExportClick();

private:
    void fillMeterList();
    void showMeter();
    void clearMeter();

    std::unique_ptr<Ui::TFrmPMMeterReadings> ui;
    QString m_assetNo;
    bool m_fromWorkOrder;
    std::optional<PmMeters::Meter> m_meter;
};
