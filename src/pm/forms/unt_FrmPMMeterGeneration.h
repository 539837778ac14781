#pragma once

#include "framework/unt_FrmFrmAncestor.h"
#include "pm/rules/MeterGeneration.h"

#include <memory>

class DataGrid;
namespace Ui
{
class TFrmPMMeterGeneration;
}

// "PM Meter Generation": on opening, meters due by date get their pending reading; the pending readings
// of incremental and threshold meters are listed, "Generate" turns them into work orders, one per meter.
class TFrmPMMeterGeneration : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmPMMeterGeneration(QWidget *parent = nullptr);
    ~TFrmPMMeterGeneration() override;

    DataGrid *incrementalGrid() const;
    DataGrid *thresholdGrid() const;
    const PmMeterGeneration::Result &result() const { return m_result; }

    void btnGenerateClick();
    void btnPrintClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showRows(const QVector<PmMeterGeneration::Row> &rows);

    std::unique_ptr<Ui::TFrmPMMeterGeneration> ui;
    QVector<PmMeterGeneration::Row> m_rows;
    PmMeterGeneration::Result m_result;
    bool m_caughtUp = false;
};
