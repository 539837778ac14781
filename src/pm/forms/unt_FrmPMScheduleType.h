#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

namespace Ui
{
class TFrmPMScheduleType;
}

// "PM Schedule Type": which kind of schedule to create; OK opens the add form of that kind.
class TFrmPMScheduleType : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmPMScheduleType(QWidget *parent = nullptr);
    ~TFrmPMScheduleType() override;

    // The add form of a line of the list (0 interval, 1 weekday of the month, 2 by month).
    static QString addFormOf(int line);

    void btnOKClick();

private:
    std::unique_ptr<Ui::TFrmPMScheduleType> ui;
};
