#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class DataGrid;
namespace Ui
{
class TFrmPMScheduleListByTime;
}

// "PM Schedule List": every time-based schedule, searched by number, name, asset and task; a
// double-click opens the schedule's own editor.
class TFrmPMScheduleListByTime : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmPMScheduleListByTime(QWidget *parent = nullptr);
    ~TFrmPMScheduleListByTime() override;

    DataGrid *grid() const;
    // The edit form of a kind (TypePMgen); empty for a kind no editor keeps.
    static QString editorOf(const QString &kind);

    void btnSearchClick();
    void btnViewAllClick();
    void btnNewScheduleClick();
    void btnAnnualClick();
    void DBGridEh1DblClick();

private:
    void reopen();
    std::unique_ptr<Ui::TFrmPMScheduleListByTime> ui;
};
