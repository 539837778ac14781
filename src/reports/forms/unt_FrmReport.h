#pragma once

#include "framework/unt_FrmFrmAncestor.h"
#include "reports/ReportCentre.h"

#include <QHash>
#include <QVector>
#include <memory>

class QComboBox;
class BlankDateEdit;
class QLineEdit;
class QListWidget;
class QSpinBox;
class TRColComboBox;
namespace Ui
{
class TFrmReport;
}

// The report centre: the catalogue's reports by group, the parameter panel of the chosen report
// (USERPANEL1 … USERPANEL20), and Preview. What each report uses and how it is built is decided by
// report number in ReportCentre; this screen only reads the panel and shows the outcome.
class TFrmReport : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmReport(QWidget *parent = nullptr);
    ~TFrmReport() override;

    // The report number of the current row; 0 when the list is empty.
    int selectedReport() const;
    // What the visible panel says, for the selected report.
    ReportParameters parameters() const;

    void cmbGroupChange();
    void btnPreViewClick();
    // The "Excel" buttons of the spreadsheet panels.
    void excelClick();

private:
    struct Panel {
        QWidget *widget = nullptr;
        BlankDateEdit *from = nullptr, *to = nullptr;
        TRColComboBox *trade = nullptr;
    };
    // A picker that only some reports of its panel use: enabled for them, empty and disabled otherwise.
    struct Optional {
        QWidget *widget;
        int parameter;
    };

    void buildPanels();
    QWidget *addPanel(int number);
    void addRow(QWidget *panel, const QString &labelName, const QString &caption, QWidget *field);
    BlankDateEdit *addDate(QWidget *panel, const QString &name, const QString &caption);
    TRColComboBox *addPick(QWidget *panel, const QString &name, const QString &caption,
                           const SqlStatement &rows);
    QLineEdit *addEdit(QWidget *panel, const QString &name, const QString &caption);
    QListWidget *addCheckList(QWidget *panel, const QString &editName, const QString &listName,
                              const QString &caption, const SqlStatement &rows);
    void addExcelButton(QWidget *panel, const QString &name);
    void openCatalogue();
    void reportSelected();
    void showOutcome(ReportCentre::Prepared &prepared, const Panel &panel);

    std::unique_ptr<Ui::TFrmReport> ui;
    QHash<int, Panel> m_panels;
    QVector<Optional> m_optional;
    QListWidget *m_workTypes = nullptr, *m_trades = nullptr, *m_priorities = nullptr;
    QSpinBox *m_agingDays = nullptr;
    QComboBox *m_poStatus = nullptr; // UU18_cmbStatus
    bool m_ticking = false;
};
