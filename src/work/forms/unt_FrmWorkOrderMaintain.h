#pragma once

#include "framework/unt_FrmFrmAncestor.h"
#include "work/rules/WorkOrderBookings.h"
#include "work/rules/WorkOrderRules.h"
#include "work/rules/WorkOrderScreen.h"

#include <QSet>
#include <QVariant>
#include <QVector>
#include <memory>

class DataGrid;
class QLineEdit;
class QWidget;
class TRColComboBox;
namespace Ui
{
class TFrmWorkOrderMaintain;
}

// The number of the work order that TFrmWorkOrderMaintain saved last (the list moves to it).
extern QString LastSavedWorkOrderNo;

// "Work Order Maintain": one work order from its reception through assignment to its closing, with
// its status history, cancellation and re-opening, and what went into the work (labour, direct
// charges, parts, costs, PM task lines, purchase orders) on the tabs of a stored order. Opened with a number,
// or "0000000000" for a new order; a view-only opening disables everything but closing and printing.
class TFrmWorkOrderMaintain : public TFrmFrmAncestor
{
    Q_OBJECT
    // The number of the order on the form (empty while it holds an unsaved one).
    Q_PROPERTY(QString WorkOrderNo READ savedWorkOrderNo)
public:
    explicit TFrmWorkOrderMaintain(QWidget *parent = nullptr,
                                   const QString &key = QStringLiteral("0000000000"), bool viewOnly = false);
    ~TFrmWorkOrderMaintain() override;

    void OpenWorkOrder(const QString &key);
    Dataset *dataset() const { return adoWorkOrders; }
    bool isMaintainTwin() const { return m_maintainTwin; }
    bool isNewOrder() const { return m_isNew; }
    QString savedWorkOrderNo() const;
    // The assignments kept on screen for an order not saved yet.
    const QVector<WorkOrderRules::Assignment> &pendingAssignments() const { return m_pending; }

    // Shows the stored order's state (workOrderScreen) on the widgets.
    void ApplyWorkOrderState();
    void SetEditLock(bool locked);
    void FilterAssetsByLocation();
    void UpdateMeterControls();

    void btnAddWOClick();
    void btnSaveClick();
    void btnCloseWOClick();
    void btnReOpenClick();
    void btnMeterReadingClick();
    void btnAssetTreeClick();
    void btnAddLocationClick();
    void btnAddAssetClick();
    void btnAddEmployeeClick();
    void btnEditAssetNotesClick();
    void btnEditLocationNotesClick();
    void btnPrintWO1Click();
    void btnPrintWO2Click();
    void btnStatusHistoryClick();
    void btnCalcActualClick();
    void btnCalcDownTimeClick();
    void btnCopyJobPlanClick();
    void btnAssignSaveClick();
    void btnAssignDeleteClick();
    void btnViewWorkordersClick();
    void btnAssignSupplierClick();
    void btnClearSupplierClick();
    void printJobSafety(const QString &report);

    // The tabs of what went into the work; each books through WorkOrderBookings and shows the totals.
    void btnLabourSaveClick();
    void btnLabourDeleteClick();
    void btnLabourCalcClick(QLineEdit *band);
    void btnLabourAddEmployeeClick();
    void btnDirectSaveClick();
    void btnDirectDeleteClick();
    void btnIssueSaveClick();
    void btnIssueDeleteClick();
    void btnStockCodeListClick();
    void btnTaskSaveClick();
    // Shows the order's three cost totals as its rows give them.
    void CalcWorkOrderCost();

protected:
    TFrmWorkOrderMaintain(QWidget *parent, const QString &key, bool maintainTwin, bool viewOnly);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void init(const QString &key, bool viewOnly);
    void bindFields();
    void connectButtons();
    void fillLookup(TRColComboBox *list, const char *field, const QString &allSql, const QString &oneSql,
                    bool all, bool *isAll);
    void fillLocations(bool all);
    void fillRequesters(bool all);
    void fillTechnicians();
    void fillAssets(const QString &location);
    void fillPickLists();
    void setDefaults(Dataset *d);
    QString workOrderNo() const;
    QString text(const char *field) const;
    int number(const char *field) const;
    void onFieldChanged(DatasetField *field);
    void statusChanged();
    void assetChanged(bool loading);
    void showAssetInformation(const QString &asset, QString *assetLocation);
    void showRequesterContacts();
    void showNames();
    void showCancelledBy();
    void copyPlanText(const char *keyField, const char *textField, const char *sql);
    void setReadingsVisible(bool atGeneration, bool afterWork);
    void setActualDatesEditable(bool editable);
    void setPmTargetsEditable(bool editable);
    void setEnabledIfUnlocked(QWidget *w, bool enabled);
    void setTabShown(QWidget *page, bool shown);
    void applyScreenState(const WorkOrderRules::ScreenState &s);
    void focusField(const QString &field);
    void refuse(const WorkOrderRules::Refusal &r);
    void loadAssignments();
    void clearAssignInputs();
    void showAssignments();
    void disableForView();
    // The booking tabs: emptied when an order is opened, their lists read when a tab is first shown.
    void setupBookingTabs();
    void resetBookingTabs();
    void loadTab(QWidget *page);
    void showCosts(const WorkOrderRules::CostTotals &totals);
    void bookingRefused(const DbError &e, QWidget *focus);
    void refuseOn(const QString &key, QWidget *focus);
    void resetLabourPanel();
    void labourBandsChanged();
    bool readLabourBands(WorkOrderRules::LabourHours *hours);
    void resetDirectPanel();
    void fillDirectLists();
    void resetIssuePanel();
    void issuePartChosen();
    void fillTaskLines();
    void reopenGrid(DataGrid *grid);
    using DeleteBooking = WorkOrderRules::CostTotals (*)(QSqlDatabase, const QString &, qlonglong);
    bool deleteBooking(DataGrid *grid, const QString &idField, DeleteBooking remove);
    // The record as it was before a save or close began, to put back when the transaction fails.
    QVector<std::pair<QString, QVariant>> snapshot() const;
    void restoreUnsaved(const QVector<std::pair<QString, QVariant>> &values, bool wasNew);
    // A save whose transaction failed: the record back as the user left it, then the engine's reason
    // (through the post-error handling when the record itself was being written).
    void saveFailed(const DbError &e, bool posting, const QVector<std::pair<QString, QVariant>> &before,
                    bool wasNew);

    std::unique_ptr<Ui::TFrmWorkOrderMaintain> ui;
    Dataset *adoWorkOrders = nullptr;
    bool m_maintainTwin = false;
    bool m_isNew = true;
    bool m_loading = false;
    bool m_locked = false;
    bool m_inStatusChange = false;
    bool m_allLocations = false;      // the location list holds every location
    bool m_allRequesters = false;     // the requester list holds every employee
    bool m_techniciansFilled = false; // the technician list has been read
    bool m_assetsForAll = false;      // the asset list holds every asset (no location chosen)
    QString m_assetsLocation;         // the location whose assets the asset list holds
    int m_loadedStatus = 0;
    int m_loadedType = 0;
    int m_lastStatus = 0;
    QVector<WorkOrderRules::Assignment> m_pending;
    QVector<WorkOrderRules::Assignment> m_shown;
    QVector<QWidget *> m_lockable; // editing controls that the lock of a closed order reaches
    QSet<QWidget *> m_loadedTabs;  // booking tabs whose lists have been read for this order
};

// The same screen opened from the lists to edit an existing order: no "&New WO", the close posts
// without the saved box, and the job-plan and safety print buttons show.
class TFrmWorkOrderMaintain_Maintain : public TFrmWorkOrderMaintain
{
    Q_OBJECT
public:
    explicit TFrmWorkOrderMaintain_Maintain(QWidget *parent = nullptr,
                                            const QString &key = QStringLiteral("0000000000"),
                                            bool viewOnly = false);
};
