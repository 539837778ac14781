/*
 * Collects the annual PM calendar's year, location and work trades, checks them in chosen, and
 * passes them as named arguments to TFrmPMScheduleReport_Report through FormRegistry. The report
 * form rebuilds a Filter and a Heading from those arguments. It builds the calendar from the
 * database once, on first use, and hands it to PmCalendarReport for the preview. The trade list is
 * a hidden checklist that a double-click on its box shows or hides. Its ticks go through
 * FilterListClicked, with m_ticking guarding against the ticks that call causes itself.
 */
#include "pm/forms/unt_FrmPMScheduleReport.h"

#include "ui_unt_FrmPMScheduleReport.h"

#include "data/DbError.h"
#include "data/Lookups.h"
#include "framework/FormRegistry.h"
#include "framework/Presenter.h"
#include "framework/WaitCursor.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "report/Report.h"

#include <QEvent>
#include <QListWidget>

TFrmPMScheduleReport::TFrmPMScheduleReport(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmPMScheduleReport>())
{
    ui->setupUi(this);
    // The year box starts at the server's year, not the workstation clock's.
    ui->edtYear->setText(QString::number(dm->ServerDate().year()));
    ui->rcmbLocation->setFocusControl(ui->edtLocationDescription);
    // If either lookup query fails, the form still opens, with the lists holding whatever was
    // filled before the failure.
    try {
        FillPickLists({ui->rcmbLocation}, Lookups::locations(), true);
        FillFilterLists(
            {ui->ckbWorkTrade},
            SqlStatement("SELECT WorkTradeID, WorkTrade FROM dict_worktrade ORDER BY WorkTradeID"));
    } catch (const DbError &) {
        // The query has said what went wrong.
    }
    // Selects the first line, which chosen reads as every location, whenever the list has any
    // lines.
    ui->rcmbLocation->setCurrentIndex(ui->rcmbLocation->count() > 0 ? 0 : -1);
    // The trade list drops down under its box on a double-click.
    ui->ckbWorkTrade->setVisible(false);
    // The filter on the trade box lets eventFilter catch its double-click.
    ui->edtWorkTrade->installEventFilter(this);
    connect(ui->ckbWorkTrade, &QListWidget::itemChanged, this, &TFrmPMScheduleReport::ticked);
    connect(ui->btnPreview, &QPushButton::clicked, this, &TFrmPMScheduleReport::btnPreviewClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmPMScheduleReport::~TFrmPMScheduleReport() = default;

bool TFrmPMScheduleReport::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->edtWorkTrade && event->type() == QEvent::MouseButtonDblClick) {
        // Toggles the list's visibility. Returning true consumes the double-click so the box does
        // not also act on it.
        ui->ckbWorkTrade->setVisible(ui->ckbWorkTrade->isHidden());
        if (!ui->ckbWorkTrade->isHidden())
            ui->ckbWorkTrade->setFocus();
        return true;
    }
    return TFrmFrmAncestor::eventFilter(watched, event);
}

void TFrmPMScheduleReport::ticked(QListWidgetItem *item)
{
    // Ticking the "all" entry ticks the others, which report their own changes: handle the first only.
    if (m_ticking)
        return;
    m_ticking = true;
    // FilterListClicked receives only the list, so the ticked item is made current first.
    ui->ckbWorkTrade->setCurrentItem(item);
    FilterListClicked(ui->edtWorkTrade, ui->ckbWorkTrade);
    m_ticking = false;
}

bool TFrmPMScheduleReport::chosen(PmCalendar::Filter *filter, PmCalendarReport::Heading *heading)
{
    bool ok = false;
    const int year = ui->edtYear->text().trimmed().toInt(&ok);
    const int thisYear = dm->ServerDate().year();
    // A non-number or a year that yearAccepted refuses gets a message naming the range thisYear
    // minus kYearReach to thisYear plus kYearReach, and focus returns to the year box.
    if (!ok || !PmCalendar::yearAccepted(year, thisYear)) {
        const QString key = QStringLiteral("MESSAGE_PMCALENDAR_YEARRANGE");
        presenter().message(this,
                            ShowMessage->MessageText(key) + QStringLiteral("[%1 - %2]")
                                                                .arg(thisYear - PmCalendar::kYearReach)
                                                                .arg(thisYear + PmCalendar::kYearReach),
                            ShowMessage->MessageTitle(key), QMessageBox::Information);
        ui->edtYear->setFocus();
        return false;
    }

    // The location typed or chosen; the first line means every location.
    TRColComboBox *box = ui->rcmbLocation;
    const QString typed = box->currentText().trimmed();
    int line = box->currentIndex();
    // The current line counts only while its first column still equals the typed text. Otherwise
    // the first line whose first column matches case-insensitively is used, so a typed "b2" picks
    // a line "B2". Empty text matches no line, so a cleared box is refused.
    if (line < 0 || box->columnText(line, 0) != typed) {
        line = -1;
        for (int i = 0; i < box->count() && line < 0; ++i)
            if (!typed.isEmpty() && box->columnText(i, 0).compare(typed, Qt::CaseInsensitive) == 0)
                line = i;
    }
    if (line < 0) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_LOCATIONNOTEXISTS"), QMessageBox::Information);
        box->setFocus();
        return false;
    }

    filter->year = year;
    filter->location = line == 0 ? QString() : box->columnText(line, 0);
    heading->location = filter->location.isEmpty()
                            ? QString()
                            : filter->location + QStringLiteral(" ") + box->columnText(line, 1);
    // Every trade when the "all" entry is ticked, also orders without a trade.
    const QListWidget *list = ui->ckbWorkTrade;
    // When item 0, the "all" entry, is ticked, trades and their heading text stay empty whatever
    // else is ticked.
    const bool all = list->count() > 0 && list->item(0)->checkState() == Qt::Checked;
    filter->trades = all ? QStringList() : TickedKeys(list);
    heading->trades = all ? QString() : TickedDescriptions(list);
    return true;
}

void TFrmPMScheduleReport::btnPreviewClick()
{
    PmCalendar::Filter filter;
    PmCalendarReport::Heading heading;
    if (!chosen(&filter, &heading))
        return;
    // These argument names must match the ones the TFrmPMScheduleReport_Report registration reads.
    FormRegistry::open(QStringLiteral("TFrmPMScheduleReport_Report"), this,
                       {{QStringLiteral("year"), filter.year},
                        {QStringLiteral("location"), filter.location},
                        {QStringLiteral("trades"), filter.trades},
                        {QStringLiteral("locationText"), heading.location},
                        {QStringLiteral("tradesText"), heading.trades}});
}

TFrmPMScheduleReport_Report::TFrmPMScheduleReport_Report(QWidget *parent, const PmCalendar::Filter &filter,
                                                         const PmCalendarReport::Heading &heading)
    : TReportPrintForm(parent), m_filter(filter), m_heading(heading)
{
    setObjectName(QStringLiteral("FrmPMScheduleReport_Report"));
}

const PmCalendar::Calendar &TFrmPMScheduleReport_Report::calendar()
{
    // The calendar is built at most once per form, under a wait cursor, and sheetCount and
    // buildReport then share it.
    if (!m_calendar) {
        WaitCursor wait;
        m_calendar = std::make_shared<const PmCalendar::Calendar>(PmCalendar::build(dm->adocon, m_filter));
    }
    return *m_calendar;
}

int TFrmPMScheduleReport_Report::sheetCount()
{
    // Zero lines give zero sheets.
    return calendar().lines.isEmpty() ? 0 : -1;
}

std::unique_ptr<Report> TFrmPMScheduleReport_Report::buildReport()
{
    // Makes sure m_calendar is built before the shared pointer is handed to the report, so the
    // report and this form hold the same calendar.
    calendar();
    return PmCalendarReport::build(m_calendar, m_heading);
}

static const bool registeredPMScheduleReport = FormRegistry::add(
    QStringLiteral("TFrmPMScheduleReport"),
    [](QWidget *parent, const QVariantMap &) -> QDialog * { return new TFrmPMScheduleReport(parent); });

// Arguments: "year", "location" (empty: all), "trades" (WorkTradeIDs; none: all) and the texts the
// heading shows for them, "locationText" and "tradesText".
static const bool registeredPMScheduleReportReport = FormRegistry::add(
    QStringLiteral("TFrmPMScheduleReport_Report"), [](QWidget *parent, const QVariantMap &a) -> QDialog * {
        // Arguments that are absent become 0 or empty, and an empty location or trade list then
        // means all.
        PmCalendar::Filter filter;
        filter.year = a.value(QStringLiteral("year")).toInt();
        filter.location = a.value(QStringLiteral("location")).toString();
        filter.trades = a.value(QStringLiteral("trades")).toStringList();
        return new TFrmPMScheduleReport_Report(parent, filter,
                                               {a.value(QStringLiteral("locationText")).toString(),
                                                a.value(QStringLiteral("tradesText")).toString()});
    });
