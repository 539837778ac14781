/*
 * Runs the report centre screen: a catalogue grid of reports filtered by group, one parameter
 * panel per panel number, a Preview button and Excel buttons. The constructor builds every panel
 * once and keeps them hidden, then fills the group box and the catalogue. Choosing a catalogue row
 * calls reportSelected, which shows the panel whose number the row carries, enables or clears the
 * optional pickers, and fills the status box. parameters() reads the visible panel into a
 * ReportParameters that ReportCentre turns into a preview, a PDF or a workbook. m_panels,
 * m_optional and the m_ticking flag are shared by all of these methods.
 */
#include "reports/forms/unt_FrmReport.h"

#include "data/DbError.h"
#include "data/SqlExec.h"
#include "framework/BlankDateEdit.h"
#include "framework/FormRegistry.h"
#include "framework/LineHeight.h"
#include "framework/Presenter.h"
#include "framework/RColComboBox.h"
#include "framework/WaitCursor.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "report/Report.h"
#include "reports/PurchasingReports.h"
#include "ui_unt_FrmReport.h"
#include "widgets/report/unt_FrmReportPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>

namespace
{

// Both values are stored on the column-0 item of each catalogue row: the report number from
// ReportNo, and the panel number from repvalue, which is the key into m_panels.
constexpr int kReportNoRole = Qt::UserRole;
constexpr int kPanelRole = Qt::UserRole + 1;

// Returns 1 only when a message object exists and reports language 1; any other case, including a
// null ShowMessage, gives 2. A result of 1 makes the screen read the _cn columns of ReportDB.
int language()
{
    return ShowMessage && ShowMessage->language() == 1 ? 1 : 2;
}

// Returns the key in column 0 of the chosen line, or an empty string while nothing is chosen.
// addPick and reportSelected both set index -1, so an untouched picker yields an empty key.
QString keyOf(const TRColComboBox *pick)
{
    const int line = pick->currentIndex();
    return line < 0 ? QString() : pick->columnText(line, 0);
}

} // namespace

TFrmReport::TFrmReport(QWidget *parent) : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmReport>())
{
    // The grid's row height is the font's line height plus 8 pixels, and the first column is fixed
    // at 160 pixels.
    ui->setupUi(this);
    ui->DBGridEh1->verticalHeader()->hide();
    ui->DBGridEh1->verticalHeader()->setDefaultSectionSize(lineHeight(ui->DBGridEh1->font()) + 8);
    ui->DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    ui->DBGridEh1->setColumnWidth(0, 160);
    if (ShowMessage)
        ui->PanelShow->setTitle(ShowMessage->MessageText(QStringLiteral("MESSAGE_REPORTCWORKSREPORTS")));
    // The panels must exist before openCatalogue runs, because reportSelected dereferences
    // m_panels[2], [3] and [5].trade and m_poStatus.
    buildPanels();

    // The groups in the user's language, after the all-entry.
    ui->cmbGroup->addItem(ShowMessage ? ShowMessage->MessageText(QStringLiteral("MESSAGE_ALL")) : QString());
    // If the query fails, the box holds only the all-entry, and the catalogue is then shown
    // unfiltered.
    try {
        QSqlQuery q = execStatement(
            dm->adocon, SqlStatement(language() == 1 ? "SELECT DISTINCT ReportDesc_cn FROM ReportDB "
                                                       "ORDER BY ReportDesc_cn"
                                                     : "SELECT DISTINCT ReportDesc FROM ReportDB "
                                                       "ORDER BY ReportDesc"));
        while (q.next())
            ui->cmbGroup->addItem(q.value(0).toString());
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
    // Index 0 is the all-entry; openCatalogue adds a WHERE clause only for an index above 0.
    ui->cmbGroup->setCurrentIndex(0);

    // The signals are connected only after the group box is filled and set. Otherwise each addItem
    // and the setCurrentIndex(0) call could rerun openCatalogue, which the constructor calls once
    // itself at the end.
    connect(ui->cmbGroup, &QComboBox::currentIndexChanged, this, &TFrmReport::cmbGroupChange);
    connect(ui->DBGridEh1, &QTableWidget::currentCellChanged, this, &TFrmReport::reportSelected);
    connect(ui->btnPreView, &QPushButton::clicked, this, &TFrmReport::btnPreViewClick);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    openCatalogue();
}

TFrmReport::~TFrmReport() = default;

// The label is named after its field so that it can be found later by name; reportSelected looks
// up "lblUU18_cmbStatus" this way to change its text. The cast assumes the panel's layout is the
// QFormLayout created in addPanel.
void TFrmReport::addRow(QWidget *panel, const QString &labelName, const QString &caption, QWidget *field)
{
    auto *label = new QLabel(caption, panel);
    label->setObjectName(labelName);
    label->setProperty("tag", 10);
    static_cast<QFormLayout *>(panel->layout())->addRow(label, field);
}

BlankDateEdit *TFrmReport::addDate(QWidget *panel, const QString &name, const QString &caption)
{
    // The date box of the screens: a date typed as "2026-11-01" goes into its sections as typed.
    auto *edit = new BlankDateEdit(panel);
    edit->setDateValue(QDate::currentDate());
    edit->setObjectName(name);
    addRow(panel, QStringLiteral("lbl") + name, caption, edit);
    return edit;
}

// Builds a two-column picker. Column 0 holds the key that keyOf returns, and column 1 holds the
// text that panels 7 and 8 send instead. If the fill query throws, the picker is left empty.
TRColComboBox *TFrmReport::addPick(QWidget *panel, const QString &name, const QString &caption,
                                   const SqlStatement &rows)
{
    auto *pick = new TRColComboBox(panel);
    pick->setObjectName(name);
    pick->setColumnCount(2);
    try {
        FillPickLists({pick}, rows, false);
    } catch (const DbError &) {
        // The query has said what went wrong.
    }
    // Nothing is chosen at first, so a report that ignores this picker receives an empty key.
    pick->setCurrentIndex(-1);
    addRow(panel, QStringLiteral("lbl") + name, caption, pick);
    return pick;
}

QLineEdit *TFrmReport::addEdit(QWidget *panel, const QString &name, const QString &caption)
{
    auto *edit = new QLineEdit(panel);
    edit->setObjectName(name);
    addRow(panel, QStringLiteral("lbl") + name, caption, edit);
    return edit;
}

// Adds a read-only edit with its caption and puts the checkable list on its own unlabelled row
// below it. The list returned is what TickedKeys reads in parameters().
QListWidget *TFrmReport::addCheckList(QWidget *panel, const QString &editName, const QString &listName,
                                      const QString &caption, const SqlStatement &rows)
{
    auto *edit = new QLineEdit(panel);
    edit->setObjectName(editName);
    edit->setReadOnly(true);
    auto *list = new QListWidget(panel);
    list->setObjectName(listName);
    list->setMaximumHeight(80);
    try {
        FillFilterLists({list}, rows);
    } catch (const DbError &) {
        // The query has said what went wrong.
    }
    connect(list, &QListWidget::itemChanged, this, [this, edit, list](QListWidgetItem *item) {
        // Ticking the all-entry ticks the others, which report their own changes: handle the first.
        if (m_ticking)
            return;
        // A single flag serves every check list on the screen. Item changes caused by
        // FilterListClicked therefore return at once in any list, and the flag is cleared
        // afterwards so that the next tick made by the user is handled.
        m_ticking = true;
        list->setCurrentItem(item);
        FilterListClicked(edit, list);
        m_ticking = false;
    });
    addRow(panel, QStringLiteral("lbl") + editName, caption, edit);
    static_cast<QFormLayout *>(panel->layout())->addRow(QString(), list);
    return list;
}

// Every Excel button goes to the same excelClick. That method finds the panel from the current
// catalogue row, not from the button that was pressed.
void TFrmReport::addExcelButton(QWidget *panel, const QString &name)
{
    auto *button = new QPushButton(QStringLiteral("Excel"), panel);
    button->setObjectName(name);
    button->setProperty("tag", 10);
    connect(button, &QPushButton::clicked, this, &TFrmReport::excelClick);
    static_cast<QFormLayout *>(panel->layout())->addRow(QString(), button);
}

// Panel numbers are the repvalue numbers of ReportDB; reportSelected shows the panel whose key
// equals the row's kPanelRole value. Each panel starts hidden and uses a QFormLayout, which addRow
// and the other add methods cast to.
QWidget *TFrmReport::addPanel(int number)
{
    auto *panel = new QWidget(ui->PanelShow);
    panel->setObjectName(QStringLiteral("USERPANEL%1").arg(number));
    auto *form = new QFormLayout(panel);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    ui->layoutPanels->addWidget(panel);
    panel->hide();
    m_panels[number].widget = panel;
    return panel;
}

// Each m_optional entry pairs a widget with a parameter bit. reportSelected enables the widget
// only when the chosen report's entry has that bit in its uses. Pickers left out of m_optional,
// such as those of panels 9 and 13 to 15, are never disabled.
void TFrmReport::buildPanels()
{
    const SqlStatement trades("SELECT WorkTradeID, WorkTrade FROM dict_worktrade ORDER BY WorkTradeID");
    const SqlStatement locations(
        "SELECT LocationNo, LocationDescription FROM dict_location ORDER BY LocationNo");
    const SqlStatement categories(
        "SELECT AssetCatCode, AssetCategory FROM dict_assetcategories ORDER BY AssetCategory");
    const SqlStatement workTypes(
        "SELECT WorkTypeID, WorkTypeDescription FROM dict_worktype ORDER BY WorkTypeID");
    const QString from = QStringLiteral("Date From:"), to = QStringLiteral("Date To:");
    const QString trade = QStringLiteral("Trade:");
    // Stores the date pair in m_panels[n], where parameters(), showOutcome and excelClick look for
    // it. It must run after addPanel(n), because it reads m_panels[n].widget.
    auto dates = [&](int n, const QString &fromName, const QString &toName) {
        m_panels[n].from = addDate(m_panels[n].widget, fromName, from);
        m_panels[n].to = addDate(m_panels[n].widget, toName, to);
    };
    // Assets and parts are typed, not listed: a plant holds too many of them for a pick list.
    QWidget *p = addPanel(1);
    m_optional << Optional{
        addPick(p, QStringLiteral("P1_cmbDepart"), QStringLiteral("Department:"),
                SqlStatement("SELECT DepartmentNo, DepartmentDescription FROM dict_department "
                             "ORDER BY DepartmentNo")),
        RpDepartment};
    m_optional << Optional{addEdit(p, QStringLiteral("P1_cmbAssetFrom"), QStringLiteral("Asset From:")),
                           RpAssetFrom};
    m_optional << Optional{addEdit(p, QStringLiteral("P1_cmbAssetTo"), QStringLiteral("Asset To:")),
                           RpAssetTo};
    auto *withDates = new QCheckBox(QStringLiteral("Date(From)"), p);
    withDates->setObjectName(QStringLiteral("P1_ckbDate"));
    withDates->setProperty("tag", 10);
    static_cast<QFormLayout *>(p->layout())->addRow(QString(), withDates);
    dates(1, QStringLiteral("P1_dtpFrom"), QStringLiteral("P1_dtpTo"));
    // Panel 1's dates stay disabled until the box is ticked. reportSelected unticks the box on
    // every selection, which also turns the dates off again through the toggled connection.
    for (BlankDateEdit *d : {m_panels[1].from, m_panels[1].to}) {
        d->setEnabled(false);
        connect(withDates, &QCheckBox::toggled, d, &QWidget::setEnabled);
    }
    m_optional << Optional{withDates, RpDates};

    p = addPanel(2);
    dates(2, QStringLiteral("UU2_dtpDateFrom"), QStringLiteral("UU2_dtpDateTo"));
    m_panels[2].trade = addPick(p, QStringLiteral("UU2_cmbTrade"), trade, trades);
    // Trade pickers on panels 2 and 3 are optional; on panel 5 the trade picker is not in
    // m_optional and is always enabled.
    m_optional << Optional{m_panels[2].trade, RpTrade};

    p = addPanel(3);
    dates(3, QStringLiteral("UU3_DateFrom"), QStringLiteral("UU3_DateTo"));
    m_panels[3].trade = addPick(p, QStringLiteral("UU3_cmbTrade"), trade, trades);
    m_optional << Optional{m_panels[3].trade, RpTrade};

    p = addPanel(4);
    auto *location = addPick(p, QStringLiteral("UU4_LocationNo"), QStringLiteral("Location:"), locations);
    // The description box is read-only, so only the location picker can be changed by the user.
    auto *locationName = addEdit(p, QStringLiteral("UU4_LocationName"), QStringLiteral("Description:"));
    locationName->setReadOnly(true);
    location->setFocusControl(locationName);

    p = addPanel(5);
    m_panels[5].trade = addPick(p, QStringLiteral("UU5_cmbTrade"), trade, trades);

    p = addPanel(6);
    dates(6, QStringLiteral("UU6_DateFrom"), QStringLiteral("UU6_DateTo"));
    m_optional << Optional{addEdit(p, QStringLiteral("UU6_SocketNo"), QStringLiteral("Part No:")), RpPart};

    // Parts hold the group's and the bin's text, not these lists' numbers: the report takes the text.
    m_optional << Optional{addPick(addPanel(7), QStringLiteral("UU7_cmbAttr"),
                                   QStringLiteral("Attribute Group:"),
                                   SqlStatement("SELECT AttrNO, Attr FROM dict_attrgroup ORDER BY AttrNO")),
                           RpAttrGroup};
    m_optional << Optional{
        addPick(addPanel(8), QStringLiteral("UU8_cmbPartLocation"), QStringLiteral("Part Location:"),
                SqlStatement("SELECT LocId, PartLocNo FROM dict_partlocation ORDER BY LocId")),
        RpPartLocation};
    // Panel 9's task picker is read back by its name in parameters().
    addPick(addPanel(9), QStringLiteral("UU9_cmbTask"), QStringLiteral("Task:"),
            SqlStatement("SELECT ChecklistNo, CheckListName FROM pm_PMChecklist ORDER BY ChecklistNo"));
    addPanel(10); // reports without parameters

    p = addPanel(11);
    dates(11, QStringLiteral("UU11_dtpDateFrom"), QStringLiteral("UU11_dtpDateTo"));
    addExcelButton(p, QStringLiteral("BitBtn3"));

    p = addPanel(12);
    dates(12, QStringLiteral("UU12_dtpDateFrom"), QStringLiteral("UU12_dtpDateTo"));
    m_optional << Optional{addEdit(p, QStringLiteral("UU12_cmbAssetFrom"), QStringLiteral("Asset From:")),
                           RpAssetFrom};
    m_optional << Optional{addEdit(p, QStringLiteral("UU12_cmbAssetTo"), QStringLiteral("Asset To:")),
                           RpAssetTo};

    p = addPanel(13);
    addPick(p, QStringLiteral("UU13_cmbAsset"), QStringLiteral("Asset Category:"), categories);
    addPick(p, QStringLiteral("UU13_cmbLocation"), QStringLiteral("Location:"), locations);
    dates(13, QStringLiteral("UU13_dtpDateFrom"), QStringLiteral("UU13_dtpDateTo"));
    addCheckList(p, QStringLiteral("UU13_edtWorkType"), QStringLiteral("UU13_ckbWorkTypeList"),
                 QStringLiteral("Work Type:"), workTypes);
    addExcelButton(p, QStringLiteral("BitBtn1"));

    p = addPanel(14);
    addPick(p, QStringLiteral("UU14_cmbMeter"), QStringLiteral("Meter:"),
            SqlStatement("SELECT MeterNo, MeterDescription FROM pm_PMMeters ORDER BY MeterNo"));
    dates(14, QStringLiteral("UU14_dtpDateFrom"), QStringLiteral("UU14_dtpDateTo"));
    addExcelButton(p, QStringLiteral("UU14_btnExcel"));

    p = addPanel(15);
    addPick(p, QStringLiteral("UU15_cmbAssetctgCode"), QStringLiteral("Asset Category:"), categories);
    addEdit(p, QStringLiteral("UU15_cmbAssetCode"), QStringLiteral("Asset No:"));
    dates(15, QStringLiteral("UU15_dtpDateFrom"), QStringLiteral("UU15_dtpDateTo"));
    addCheckList(p, QStringLiteral("UU15_edtWorkType"), QStringLiteral("UU15_ckbWorkTypeList"),
                 QStringLiteral("Work Type:"), workTypes);
    addExcelButton(p, QStringLiteral("BitBtn4"));

    p = addPanel(16);
    dates(16, QStringLiteral("UU16_dtpDateFrom"), QStringLiteral("UU16_dtpDateTo"));
    addExcelButton(p, QStringLiteral("Button1"));

    p = addPanel(17);
    dates(17, QStringLiteral("UU17_dtpDateFrom"), QStringLiteral("UU17_dtpDateTo"));
    m_workTypes = addCheckList(p, QStringLiteral("UU17_edtWorkType"), QStringLiteral("UU17_ckbWorkTypeList"),
                               QStringLiteral("Work Type:"), workTypes);
    m_trades = addCheckList(p, QStringLiteral("UU17_edtWorkTrade"), QStringLiteral("UU17_ckbWorkTrade"),
                            trade, trades);
    m_priorities = addCheckList(
        p, QStringLiteral("UU17_WorkPriority"), QStringLiteral("UU17_ckbWorkPriority"),
        QStringLiteral("Priority:"),
        SqlStatement("SELECT WorkPriorityID, WorkPriority FROM dict_workpriority ORDER BY WorkPriorityID"));
    // Aging days may range from 0 to 36500 and start at 5; only panel 17 reads this value.
    m_agingDays = new QSpinBox(p);
    m_agingDays->setObjectName(QStringLiteral("UU17_edtAging"));
    m_agingDays->setRange(0, 36500);
    m_agingDays->setValue(5);
    addRow(p, QStringLiteral("lblUU17_edtAging"), QStringLiteral("Aging Days:"), m_agingDays);

    p = addPanel(18);
    dates(18, QStringLiteral("UU18_dtpDateFrom"), QStringLiteral("UU18_dtpDateTo"));
    // The status words of the chosen list, filled when a report is chosen; a word may be typed too.
    m_poStatus = new QComboBox(p);
    m_poStatus->setObjectName(QStringLiteral("UU18_cmbStatus"));
    m_poStatus->setEditable(true);
    addRow(p, QStringLiteral("lblUU18_cmbStatus"), QStringLiteral("Delivery Status:"), m_poStatus);

    p = addPanel(19);
    // Cover that has run out (expiry before today) or is still in force (today or later).
    auto *warranty = new QComboBox(p);
    warranty->setObjectName(QStringLiteral("UU19_cmbStatus"));
    // Each item shows the translated message, or the bare key when there is no message object. The
    // item data is always the English key, so parameters() sends "Active" or "Expired" whatever
    // the display language.
    for (const auto &[key, message] : {std::pair{"Active", "MESSAGE_REPORTWARRANTYACTIVE"},
                                       std::pair{"Expired", "MESSAGE_REPORTWARRANTYEXPIRED"}})
        warranty->addItem(ShowMessage ? ShowMessage->MessageText(QLatin1String(message)) : QLatin1String(key),
                          QLatin1String(key));
    addRow(p, QStringLiteral("lblUU19_cmbStatus"), QStringLiteral("Warranty Status:"), warranty);
    dates(19, QStringLiteral("UU19_dtpDateFrom"), QStringLiteral("UU19_dtpDateTo"));
    // Panel 19's two date boxes are the only dates listed as optional, so they are disabled for
    // reports on that panel whose entry lacks RpDates.
    m_optional << Optional{m_panels[19].from, RpDates} << Optional{m_panels[19].to, RpDates};

    addPick(addPanel(20), QStringLiteral("UU20_cmbEmployee"), QStringLiteral("Employee:"),
            SqlStatement("SELECT EmployeeNO, FirstName FROM base_employees ORDER BY FirstName"));
    // The stretch keeps the visible panel at the top of PanelShow.
    ui->layoutPanels->addStretch(1);
}

// Refills the grid from ReportDB. Column 0 shows the group and carries the report number and panel
// number as item data, and column 1 shows the report name. For example, with the English language
// and a group chosen, the statement becomes "SELECT ... FROM ReportDB WHERE ReportDesc = :grp
// ORDER BY ReportDesc, ReportName", with the group text bound to :grp.
void TFrmReport::openCatalogue()
{
    const bool chinese = language() == 1;
    SqlStatement s(chinese ? "SELECT ReportNo, ReportDesc_cn, ReportName_cn, repvalue FROM ReportDB"
                           : "SELECT ReportNo, ReportDesc, ReportName, repvalue FROM ReportDB");
    if (ui->cmbGroup->currentIndex() > 0) {
        s += chinese ? QStringLiteral(" WHERE ReportDesc_cn = :grp")
                     : QStringLiteral(" WHERE ReportDesc = :grp");
        s.bind(QStringLiteral(":grp"), ui->cmbGroup->currentText());
    }
    s += chinese ? QStringLiteral(" ORDER BY ReportDesc_cn, ReportName_cn")
                 : QStringLiteral(" ORDER BY ReportDesc, ReportName");
    QTableWidget *grid = ui->DBGridEh1;
    // The blocker lasts until the function returns, so neither the row inserts nor setCurrentCell
    // fire reportSelected. The function therefore calls reportSelected once itself at the end.
    const QSignalBlocker quiet(grid);
    grid->setRowCount(0);
    try {
        QSqlQuery q = execStatement(dm->adocon, s);
        while (q.next()) {
            const int row = grid->rowCount();
            grid->insertRow(row);
            auto *group = new QTableWidgetItem(q.value(1).toString());
            group->setData(kReportNoRole, q.value(0).toInt());
            group->setData(kPanelRole, q.value(3).toInt());
            grid->setItem(row, 0, group);
            grid->setItem(row, 1, new QTableWidgetItem(q.value(2).toString()));
        }
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
    }
    // An empty catalogue hides the parameter area. reportSelected then sees row -1, uses panel
    // number 0, which no panel has, and hides every panel.
    ui->PanelShow->setVisible(grid->rowCount() > 0);
    if (grid->rowCount() > 0)
        grid->setCurrentCell(0, 1);
    reportSelected();
}

void TFrmReport::cmbGroupChange()
{
    openCatalogue();
}

// Returns 0 when there is no current row or the row has no column-0 item.
int TFrmReport::selectedReport() const
{
    const int row = ui->DBGridEh1->currentRow();
    const QTableWidgetItem *item = row < 0 ? nullptr : ui->DBGridEh1->item(row, 0);
    return item ? item->data(kReportNoRole).toInt() : 0;
}

// Every change of catalogue row resets the screen: it shows the row's panel, enables and clears
// the optional pickers, and clears and refills the status box. Values typed for one report are
// therefore not carried over to the next.
void TFrmReport::reportSelected()
{
    const int row = ui->DBGridEh1->currentRow();
    const QTableWidgetItem *item = row < 0 ? nullptr : ui->DBGridEh1->item(row, 0);
    const int panel = item ? item->data(kPanelRole).toInt() : 0;
    for (auto it = m_panels.constBegin(); it != m_panels.constEnd(); ++it)
        it->widget->setVisible(it.key() == panel);
    // A null entry counts as a report that uses no optional parameter, so every optional picker is
    // disabled.
    const ReportEntry *e = ReportCentre::entry(selectedReport());
    for (const Optional &o : m_optional) {
        const bool used = e && (e->uses & o.parameter);
        o.widget->setEnabled(used);
        if (auto *pick = qobject_cast<TRColComboBox *>(o.widget))
            pick->setCurrentIndex(-1);
        else if (auto *edit = qobject_cast<QLineEdit *>(o.widget))
            edit->clear();
        else if (auto *box = qobject_cast<QCheckBox *>(o.widget))
            box->setChecked(false);
    }
    // Every report starts without a trade chosen.
    for (int n : {2, 3, 5})
        m_panels[n].trade->setCurrentIndex(-1);
    // The status box is emptied for every report and enabled only for reports that use RpStatus.
    // Its choices are loaded only for panel 18 reports.
    m_poStatus->clear();
    m_poStatus->setEnabled(e && (e->uses & RpStatus));
    if (e && (e->uses & RpStatus) && e->panel == 18) {
        try {
            m_poStatus->addItems(PurchasingReports::statusChoices(dm->adocon, e->reportNo, language()));
        } catch (const DbError &) {
            // The words can still be typed.
        }
        // If loading the words fails, the box stays empty but editable, so a status can still be
        // typed.
        m_poStatus->setCurrentIndex(-1);
        // One box serves the delivery status (90) and the order status (91): its label says which.
        if (auto *label = findChild<QLabel *>(QStringLiteral("lblUU18_cmbStatus")); label && ShowMessage)
            label->setText(ShowMessage->MessageText(e->reportNo == 91
                                                        ? QStringLiteral("MESSAGE_REPORTORDERSTATUS")
                                                        : QStringLiteral("MESSAGE_REPORTDELIVERYSTATUS")));
    }
    // The status charts exist only as spreadsheets: their panel's Excel button makes them.
    const int no = selectedReport();
    ui->btnPreView->setVisible(no != 48 && no != 49);
}

// Builds the parameters from the panel of the current row; for a panel number with no panel,
// m_panels.value returns an empty Panel and only the report number and language are set. Reading
// assumes the current row has a column-0 item.
ReportParameters TFrmReport::parameters() const
{
    ReportParameters p;
    p.reportNo = selectedReport();
    p.language = language();
    const int row = ui->DBGridEh1->currentRow();
    const int number = row < 0 ? 0 : ui->DBGridEh1->item(row, 0)->data(kPanelRole).toInt();
    const Panel panel = m_panels.value(number);
    // The pickers' dates only: they start at the time the screen opened.
    if (panel.from && panel.to) {
        p.from = panel.from->date();
        p.to = panel.to->date();
    }
    // No enabled check is needed here, because reportSelected has already reset every trade picker
    // to -1. A picker the report does not use therefore still gives keyOf's empty string.
    if (panel.trade)
        p.trade = keyOf(panel.trade);
    // Panel 17's lists and spin box are read directly, with no enabled check, because none of them
    // is in m_optional.
    if (number == 17) {
        p.workTypes = TickedKeys(m_workTypes);
        p.trades = TickedKeys(m_trades);
        p.priorities = TickedKeys(m_priorities);
        p.agingDays = m_agingDays->value();
    }
    // The asset, location and task pickers, read by name; a picker the report does not use is off.
    auto typed = [this](const char *name) {
        const auto *edit = findChild<QLineEdit *>(QLatin1String(name));
        return edit && edit->isEnabled() ? edit->text().trimmed() : QString();
    };
    auto picked = [this](const char *name) {
        const auto *pick = findChild<TRColComboBox *>(QLatin1String(name));
        return pick && pick->isEnabled() ? keyOf(pick) : QString();
    };
    if (number == 1) {
        p.department = picked("P1_cmbDepart");
        p.assetFrom = typed("P1_cmbAssetFrom");
        p.assetTo = typed("P1_cmbAssetTo");
        // The dates count only when their box is ticked.
        if (!findChild<QCheckBox *>(QStringLiteral("P1_ckbDate"))->isChecked())
            p.from = p.to = QDate();
    } else if (number == 12) {
        p.assetFrom = typed("UU12_cmbAssetFrom");
        p.assetTo = typed("UU12_cmbAssetTo");
    } else if (number == 4) {
        p.location = picked("UU4_LocationNo");
    } else if (number == 9) {
        p.task = picked("UU9_cmbTask");
    } else if (number == 19) {
        // Reads the item data rather than the text, so the value is "Active" or "Expired" in
        // either language.
        p.status = findChild<QComboBox *>(QStringLiteral("UU19_cmbStatus"))->currentData().toString();
    } else if (number == 6) {
        p.part = typed("UU6_SocketNo");
    } else if (number == 7 || number == 8) {
        // The text the parts store, from the list's second column.
        const auto *pick = findChild<TRColComboBox *>(number == 7 ? QStringLiteral("UU7_cmbAttr")
                                                                  : QStringLiteral("UU8_cmbPartLocation"));
        // For example, choosing a bin on panel 8 sends its PartLocNo text, not its LocId.
        const QString text = pick->currentIndex() < 0 ? QString() : pick->columnText(pick->currentIndex(), 1);
        (number == 7 ? p.attrGroup : p.partLocation) = text;
    } else if (number == 18) {
        // A disabled box sends an empty status even if it still shows text.
        p.status = m_poStatus->isEnabled() ? m_poStatus->currentText().trimmed() : QString();
    }
    // The pickers of the spreadsheet analyses.
    auto ticked = [this](const char *name) {
        return TickedKeys(findChild<QListWidget *>(QLatin1String(name)));
    };
    if (number == 13) {
        p.assetCategory = picked("UU13_cmbAsset");
        p.location = picked("UU13_cmbLocation");
        p.workTypes = ticked("UU13_ckbWorkTypeList");
    } else if (number == 14) {
        p.meter = picked("UU14_cmbMeter");
    } else if (number == 15) {
        p.assetCategory = picked("UU15_cmbAssetctgCode");
        p.assetFrom = typed("UU15_cmbAssetCode");
        p.workTypes = ticked("UU15_ckbWorkTypeList");
    }
    return p;
}

// With no report selected, the user is only told to pick one. Otherwise the panel is looked up so
// that showOutcome can move focus to the date or trade picker that failed.
void TFrmReport::btnPreViewClick()
{
    if (selectedReport() == 0) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_PLEASESELECTAREPORT"), QMessageBox::Information);
        return;
    }
    const int row = ui->DBGridEh1->currentRow();
    const Panel panel = m_panels.value(ui->DBGridEh1->item(row, 0)->data(kPanelRole).toInt());
    try {
        ReportCentre::Prepared prepared = ReportCentre::prepare(dm->adocon, parameters());
        showOutcome(prepared, panel);
    } catch (const DbError &e) {
        presenter().message(this, e.text(), ShowMessage->MessageText(QStringLiteral("MESSAGE_HINT")),
                            QMessageBox::Critical);
    }
}

// A verdict other than Ready shows its message and focuses the named parameter's picker when this
// panel has one. Above previewRowLimit rows the user is asked whether to save a PDF instead, with
// No as the default button. Otherwise the report opens in the preview.
void TFrmReport::showOutcome(ReportCentre::Prepared &prepared, const Panel &panel)
{
    using V = ReportCentre::Prepared::Verdict;
    if (prepared.verdict != V::Ready) {
        ShowMessage->show(this, prepared.messageKey, QMessageBox::Information);
        if (prepared.parameter == RpDates && panel.from)
            panel.from->setFocus();
        else if (prepared.parameter == RpTrade && panel.trade)
            panel.trade->setFocus();
        return;
    }
    if (prepared.rows > ReportCentre::previewRowLimit) {
        const QString key = QStringLiteral("MESSAGE_REPORTTOOLARGEFORPREVIEW");
        if (presenter().message(this, ShowMessage->MessageText(key).arg(prepared.rows),
                                ShowMessage->MessageTitle(key), QMessageBox::Question,
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes)
            saveReportAsPdf(*prepared.report, this);
        return;
    }
    previewReport(*prepared.report, this);
}

// Checks the date order before any work is done. For example, a From date later than the To date
// stops here with a message and moves focus to From, without a database call.
void TFrmReport::excelClick()
{
    const int row = ui->DBGridEh1->currentRow();
    const Panel panel =
        row < 0 ? Panel() : m_panels.value(ui->DBGridEh1->item(row, 0)->data(kPanelRole).toInt());
    if (panel.from && panel.to && panel.from->date() > panel.to->date()) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_BEGINDATEBIGGERNDDATE"), QMessageBox::Information);
        panel.from->setFocus();
        return;
    }
    // The workbook goes where the user's temporary files go and opens in the spreadsheet program, which
    // saves it wherever the user wants.
    const ReportParameters p = parameters();
    // For report 13 the name is karv-13- followed by the current time down to milliseconds. Two
    // clicks in the same second therefore still write different files.
    const QString path =
        QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
            .filePath(QStringLiteral("karv-%1-%2.xlsx")
                          .arg(p.reportNo)
                          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"))));
    using W = ReportCentre::Written::Verdict;
    ReportCentre::Written written;
    try {
        // The wait cursor is scoped to the try block, so it is restored before any message below
        // is shown.
        WaitCursor wait;
        written = ReportCentre::writeWorkbook(dm->adocon, p, path);
    } catch (const DbError &e) {
        presenter().message(this, e.text(), ShowMessage->MessageText(QStringLiteral("MESSAGE_HINT")),
                            QMessageBox::Critical);
        return;
    }
    // A workbook that was written is handed to the desktop to open. Only when that fails is its
    // native path shown.
    if (written.verdict == W::Written) {
        // A desktop without a spreadsheet program: say where the workbook is.
        if (!presenter().openUrl(QUrl::fromLocalFile(path)))
            presenter().message(this,
                                ShowMessage->MessageText(QStringLiteral("MESSAGE_WORKBOOKNOTOPENED")) +
                                    QLatin1Char('\n') + QDir::toNativeSeparators(path),
                                ShowMessage->MessageTitle(QStringLiteral("MESSAGE_WORKBOOKNOTOPENED")),
                                QMessageBox::Information);
        return;
    }
    // Only WriteFailed is shown as critical; the other verdicts name a parameter problem, and
    // focus moves to the From date or to the work-type list that is visible. Panels 13 and 15 have
    // such lists, and the isVisible test skips the list of the hidden panel.
    ShowMessage->show(this, written.messageKey,
                      written.verdict == W::WriteFailed ? QMessageBox::Critical : QMessageBox::Information);
    if (written.parameter == RpDates && panel.from)
        panel.from->setFocus();
    else if (written.parameter == RpWorkTypes)
        for (const char *name : {"UU13_ckbWorkTypeList", "UU15_ckbWorkTypeList"})
            if (auto *list = findChild<QListWidget *>(QLatin1String(name)); list && list->isVisible())
                list->setFocus();
}

// Runs at static initialisation and registers a factory under "TFrmReport" that builds the screen
// with the given parent. The factory ignores the variant map.
static const bool registeredReport =
    FormRegistry::add(QStringLiteral("TFrmReport"), [](QWidget *parent, const QVariantMap &) -> QDialog * {
        return new TFrmReport(parent);
    });
