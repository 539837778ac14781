#pragma once

#include "framework/unt_FrmFrmAncestor.h"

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
    void showRows(const char *table, bool generated);
    void exportGrid(DataGrid *grid);
    // A progress dialog with Cancel, shown when a run takes a while.
    std::function<bool(int, int)> progressOf(QProgressDialog &dialog);
    std::unique_ptr<Ui::TFrmPMGeneration> ui;
};
