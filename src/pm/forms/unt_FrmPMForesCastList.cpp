/*
 * Lists a PM schedule's forecast occurrences in a read-only grid. The constructor computes
 * forecast(input) and fills one row per occurrence with its date, its sequence and seven task
 * columns. In mode 2 the hint is shown, and double-clicking a row that has a sequence picks that
 * date and count and accepts the dialog. In other modes the grid only displays. inputOf builds the
 * ForecastInput from a stored pm_PMSchedule row, and the registry uses it with mode 1.
 */
#include "pm/forms/unt_FrmPMForesCastList.h"

#include "ui_unt_FrmPMForesCastList.h"

#include "data/DbTime.h"
#include "data/SqlExec.h"
#include "framework/FormRegistry.h"
#include "framework/LineHeight.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"

#include <QHeaderView>
#include <QSqlQuery>

using namespace PmSchedules;

TFrmPMForesCastList::TFrmPMForesCastList(QWidget *parent, const ForecastInput &input, int mode,
                                         const QString &pmNo, const QString &pmName)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmPMForesCastList>()), m_mode(mode)
{
    ui->setupUi(this);
    ui->lblHint->setVisible(mode == 2);
    // For example, "PM7 (Pump check)", or just "PM7" when there is no name.
    setStatusText(1, pmName.isEmpty() ? pmNo : pmNo + QStringLiteral(" (") + pmName + QLatin1Char(')'));

    // Kept so that a double-click indexes the same rows the grid shows.
    m_forecast = forecast(input);
    QTableWidget *g = ui->DBGridEh1;
    // Two fixed columns plus Task 1 to Task 7 give nine columns.
    QStringList titles{QStringLiteral("PM Sch Date"), QStringLiteral("PM Seq")};
    for (int i = 1; i <= 7; ++i)
        titles << QStringLiteral("Task %1").arg(i);
    g->setColumnCount(titles.size());
    g->setHorizontalHeaderLabels(titles);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(lineHeight(g->font()) + 6);
    g->setRowCount(m_forecast.rows.size());
    for (int r = 0; r < m_forecast.rows.size(); ++r) {
        const ForecastRow &row = m_forecast.rows.at(r);
        g->setItem(r, 0, new QTableWidgetItem(row.day.toString(QStringLiteral("yyyy-MM-dd"))));
        // A count of 0 leaves the cell blank. Such rows cannot be picked in mode 2.
        g->setItem(r, 1, new QTableWidgetItem(row.count ? QString::number(row.count) : QString()));
        for (int t = 0; t < 7; ++t)
            g->setItem(r, 2 + t, new QTableWidgetItem(row.tasks[t]));
    }
    connect(g, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { DBGridEh1DblClick(row); });
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmPMForesCastList::~TFrmPMForesCastList() = default;

void TFrmPMForesCastList::DBGridEh1DblClick(int row)
{
    // Rows outside the forecast and any mode other than 2 are ignored.
    if (m_mode != 2 || row < 0 || row >= m_forecast.rows.size())
        return;
    const ForecastRow &r = m_forecast.rows.at(row);
    if (r.count == 0) {
        // Without ShowMessage the row is still refused, only silently.
        if (ShowMessage)
            ShowMessage->show(this, QStringLiteral("MESSAGE_SELECTEDDATEISNOTVALID"), QMessageBox::Critical);
        return;
    }
    m_pickedDate = r.day;
    m_pickedCount = r.count;
    // Accepting closes the dialog with m_pickedDate and m_pickedCount holding the choice.
    accept();
}

ForecastInput TFrmPMForesCastList::inputOf(QSqlDatabase db, const QString &pmNo, QString *pmName)
{
    QSqlQuery q = execStatement(
        db, SqlStatement("SELECT TypePMgen, FreqUnits, Frequency, ChecklistNo, PMCounter, TargetStartDate, "
                         "NextDate, WeekofMonth, DayofWeek, PMName FROM pm_PMSchedule WHERE PMNo = :no")
                .bind(QStringLiteral(":no"), pmNo));
    ForecastInput in;
    // An unknown PM number returns a default ForecastInput.
    if (!q.next())
        return in;
    in.kind = q.value(0).toString();
    const bool interval = in.kind == QLatin1String("1") || in.kind == QLatin1String("2");
    // Kinds "1" and "2" turn FreqUnits and Frequency into days through intervalDays. Any other
    // kind uses Frequency as it is, so kind "3" with Frequency 2 gives 2.
    in.interval = interval ? intervalDays(q.value(1).toInt(), q.value(2).toInt()) : q.value(2).toInt();
    in.mainTask = q.value(3).toString();
    // A null PMCounter counts as 1.
    in.pmCounter = q.value(4).isNull() ? 1 : q.value(4).toInt();
    in.firstDate = DbTime::toDate(q.value(5));
    const QDate next = DbTime::toDate(q.value(6));
    // Kind "2" starts from NextDate when that date is valid, otherwise from TargetStartDate.
    if (in.kind == QLatin1String("2") && next.isValid())
        in.firstDate = next;
    in.weekOfMonth = q.value(7).toInt();
    in.dayOfWeek = q.value(8).toInt();
    if (pmName)
        *pmName = q.value(9).toString();
    in.extras = loadExtraTasks(db, pmNo);
    in.nextFreeSlot = 2;
    return in;
}

// Opened by key alone, it shows a stored schedule's year.
static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmPMForesCastList"), [](QWidget *parent, const QVariantMap &args) {
        // Without "key", pmNo is empty, so inputOf finds no schedule and returns a default input.
        const QString pmNo = args.value(QStringLiteral("key")).toString();
        QString name;
        const ForecastInput in = TFrmPMForesCastList::inputOf(dm->adocon, pmNo, &name);
        // Mode 1 hides the hint and ignores double-clicks.
        return new TFrmPMForesCastList(parent, in, 1, pmNo, name);
    });
