#pragma once

#include "pm/rules/PMScheduleRules.h"

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

namespace Ui
{
class TFrmPMForesCastList;
}

// "PM Plan Forecast": the coming year of one schedule, day by day, with the main task on each due day
// and the extra tasks in their columns. Mode 1 only shows it; mode 2 lets the user pick a due day
// (double-click) for an extra task.
class TFrmPMForesCastList : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    TFrmPMForesCastList(QWidget *parent, const PmSchedules::ForecastInput &input, int mode,
                        const QString &pmNo, const QString &pmName);
    ~TFrmPMForesCastList() override;

    // The forecast of a stored schedule as it stands, with its extra tasks. Throws DbError.
    static PmSchedules::ForecastInput inputOf(QSqlDatabase db, const QString &pmNo,
                                              QString *pmName = nullptr);

    const PmSchedules::Forecast &forecastResult() const { return m_forecast; }
    int mode() const { return m_mode; }
    int nextFreeSlot() const { return m_forecast.nextFreeSlot; }
    // The due day picked in mode 2 (count 0 when none was).
    QDate pickedDate() const { return m_pickedDate; }
    int pickedCount() const { return m_pickedCount; }

    void DBGridEh1DblClick(int row);

private:
    std::unique_ptr<Ui::TFrmPMForesCastList> ui;
    PmSchedules::Forecast m_forecast;
    int m_mode;
    QDate m_pickedDate;
    int m_pickedCount = 0;
};
