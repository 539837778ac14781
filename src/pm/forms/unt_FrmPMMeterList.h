#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class DataGrid;
namespace Ui
{
class TFrmPMMeterList;
}

// "Meter List": every meter with its asset and location, searched by six boxes; a double-click opens
// the meter, "New" a new one, "Meter Readings" the reading entry for every active meter.
class TFrmPMMeterList : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmPMMeterList(QWidget *parent = nullptr);
    ~TFrmPMMeterList() override;

    DataGrid *grid() const;
    void btnSearchClick();
    void btnViewAllClick();
    void btnNewClick();
    void btnMeterReadingsClick();
    void DBGridEh1DblClick();

private:
    void reopen();
    std::unique_ptr<Ui::TFrmPMMeterList> ui;
};
