#pragma once

#include "assets/rules/AssetSearch.h"
#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

namespace Ui
{
class TFrmLocationViewList;
}

// "Location List": every location with its department, searched by number, description and department.
class TFrmLocationViewList : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmLocationViewList(QWidget *parent = nullptr);
    ~TFrmLocationViewList() override;

    LocationListFilter filter() const;
    void btnSearchClick();
    void btnViewAllClick();
    void btnNewClick();
    void gridDoubleClick();
    void btnExportClick();

private:
    void run(const SqlStatement &statement);
    std::unique_ptr<Ui::TFrmLocationViewList> ui;
};
