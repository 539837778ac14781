#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <QVector>
#include <memory>

class DataGrid;
class DatasetModel;
class QLabel;
class QTableView;
namespace Ui
{
class TFrmMaster;
}

// The master screen: the small code lists kept in editable grids (departments, failure codes,
// asset categories, bills of materials, cost centres and the nine "Misc" lists, which only take new
// rows), and a launcher for the registers with screens of their own. A page is read the first time
// it is shown and kept while the screen lives.
class TFrmMaster : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    enum Page {
        pgMasters,
        pgDepartment,
        pgFailureCode,
        pgAssetCategory,
        pgBOMList,
        pgSuppliers,
        pgLocation,
        pgAssets,
        pgEmployee,
        pgCostCenter,
        pgJobPlan,
        pgSafetyIns,
        pgMisc,
        PageCount
    };

    explicit TFrmMaster(QWidget *parent = nullptr);
    ~TFrmMaster() override;

    // The menu: shows the page and loads it the first time.
    void showPage(Page page);
    Page currentPage() const;
    // How many times each page was read (the "Misc" page counts once for its nine lists).
    int timesLoaded(Page page) const { return m_loads.value(page); }

    Dataset *adoDepartment = nullptr;
    Dataset *adoFailureCause = nullptr;
    Dataset *adoAssetCategory = nullptr;
    Dataset *adoBOM = nullptr;
    Dataset *adoCostCenter = nullptr;
    // The "Misc" lists, in page order: work status, priority, part location, work type, trade,
    // payment terms, warranty/contract, criticality, asset status.
    QVector<Dataset *> miscLists;

    QTableView *editGrid(Page page) const;
    QTableView *miscGrid(int index) const;
    DataGrid *registerGrid(Page page) const;

    void btnBOMDeleteClick();
    void btnBOMDetailClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct RegisterPage {
        DataGrid *grid = nullptr;
        QString keyField;
        QString newForm;
        QString openForm;
    };
    Dataset *makeEditable(const QString &name, const QString &table, const QString &select,
                          const QVector<std::pair<QString, QString>> &labels, const QStringList &required,
                          QTableView *grid, bool translateErrors);
    void makeMisc();
    void loadPage(Page page);
    void openRegister(Page page, const QString &key);
    void setupRegisters();

    std::unique_ptr<Ui::TFrmMaster> ui;
    QVector<QLabel *> m_menu;
    QVector<bool> m_loaded;
    QHash<int, int> m_loads;
    QHash<int, RegisterPage> m_registers;
    QVector<QTableView *> m_miscGrids;
    QString m_bomOldNo;
};
