#pragma once

#include "framework/unt_FrmFrmAncestor.h"
#include "pm/rules/PMGeneration.h"

#include <memory>

class DataGrid;
class QProgressDialog;
namespace Ui
{
class TFrmPMGeneration;
}

// "PM Generation": previews the time-based PM occurrences of a range of days, then raises their work
// orders and advances the schedules past the range. The range starts the day after the last run.
class TFrmPMGeneration : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmPMGeneration(QWidget *parent = nullptr);
    ~TFrmPMGeneration() override;

    DataGrid *upperGrid() const;
    DataGrid *lowerGrid() const;

    void BitBtn1Click(); // View PM
    void btnOpenClick(); // Open PM WO
    void btnExcelClick();
    void btnPrintClick();
    void BitBtn2Click();
    void BitBtn3Click();

private:
    void showLastRun();
    bool checkRange();
    // The occurrences in the two grids, by kind; `workOrders` gives each its order once generated.
    void showRows(const QVector<PmGeneration::Occurrence> &occurrences, const QStringList &workOrders);
    // Says which schedules no range can reach any more, when there are any.
    void reportOverdue(const QDate &from);
    void showRefusal(const PmGeneration::Refusal &refusal);
    void exportGrid(DataGrid *grid);
    // A progress dialog with Cancel, shown when a run takes a while.
    std::function<bool(int, int)> progressOf(QProgressDialog &dialog);
    std::unique_ptr<Ui::TFrmPMGeneration> ui;
    // This seat's preview and the result of its last run, in memory.
    PmGeneration::Preview m_preview;
    PmGeneration::Result m_result;
};
