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
    void btnPrintLabelsClick();
    // The location's screen, as a double-click on its row opens it.
    void openLocation(const QString &no);

private:
    void run(const SqlStatement &statement);
    std::unique_ptr<Ui::TFrmLocationViewList> ui;
};
