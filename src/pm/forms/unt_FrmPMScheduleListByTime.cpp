/*
 * Lists the time-based PM schedules in a grid and lets the user filter them by number, name, asset
 * and task. Each row carries an Overdue column that the SQL works out from the start of the next
 * generation run. Every query starts from listStatement, which has no WHERE, and then gets filters
 * and an ORDER BY appended. A double-click maps the row's TypePMgen to an editor name through
 * editorOf and opens that editor through FormRegistry with the PMNo as "key". Once the editor
 * returns, reopen refreshes the grid so the edits show.
 */
#include "pm/forms/unt_FrmPMScheduleListByTime.h"

#include "ui_unt_FrmPMScheduleListByTime.h"

#include "framework/FormRegistry.h"
#include "framework/unt_DataModule.h"
#include "pm/rules/PMGeneration.h"
#include "widgets/import/unt_FrmImport.h"

namespace
{
// The schedules, each marked overdue when no generation range can reach it any more.
SqlStatement listStatement()
{
    // The INNER JOIN on PMActive leaves out any schedule whose PMActive has no dict_YesNo row. The
    // text stops inside the CASE, and the next two steps finish it, so the LEFT JOIN matches Due
    // on -1 or 0.
    SqlStatement st("SELECT PMSchedule.PMNo, PMSchedule.PMName, YesNo.Description, "
                    "PMSchedule.ChecklistNo, PMSchedule.AssetNo, "
                    "PMSchedule.PhyLocationNo, PMSchedule.TypePMgen, Due.Description AS Overdue "
                    "FROM pm_PMSchedule PMSchedule "
                    "INNER JOIN dict_YesNo YesNo ON PMSchedule.PMActive = YesNo.Num "
                    "LEFT JOIN dict_YesNo Due ON Due.Num = CASE WHEN ");
    // The next run start is read from the connection each time the statement is built, so every
    // search and View All works out Overdue afresh.
    st.append(
        PmGeneration::overdueCondition(QStringLiteral("PMSchedule"), PmGeneration::nextRunStart(dm->adocon)));
    // Closes the CASE so that an overdue schedule joins the -1 row of dict_YesNo and any other
    // schedule joins the 0 row.
    st += QStringLiteral(" THEN -1 ELSE 0 END");
    return st;
}
} // namespace

TFrmPMScheduleListByTime::TFrmPMScheduleListByTime(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmPMScheduleListByTime>())
{
    ui->setupUi(this);
    DataGrid *g = ui->DBGridEh1;
    g->addColumn(QStringLiteral("PMNo"), QStringLiteral("PM No"));
    g->addColumn(QStringLiteral("PMName"), QStringLiteral("PM Name"));
    g->addColumn(QStringLiteral("Description"), QStringLiteral("PM Active"));
    g->addColumn(QStringLiteral("ChecklistNo"), QStringLiteral("Task No"));
    g->addColumn(QStringLiteral("AssetNo"), QStringLiteral("Asset No"));
    g->addColumn(QStringLiteral("PhyLocationNo"), QStringLiteral("Phy Location"));
    g->addColumn(QStringLiteral("TypePMgen"), QStringLiteral("PM Type"));
    g->addColumn(QStringLiteral("Overdue"), QStringLiteral("Overdue"));

    connect(ui->btnSearch, &QPushButton::clicked, this, &TFrmPMScheduleListByTime::btnSearchClick);
    connect(ui->btnViewAll, &QPushButton::clicked, this, &TFrmPMScheduleListByTime::btnViewAllClick);
    connect(ui->btnNewSchedule, &QPushButton::clicked, this, &TFrmPMScheduleListByTime::btnNewScheduleClick);
    // Records of the list's kind from a file; the list shows them after.
    connect(ui->btnImport, &QPushButton::clicked, this, [this] {
        if (TFrmImport::importInto(this, QStringLiteral("pm-schedules")) > 0)
            btnViewAllClick();
    });
    // Import copies the New button's enabled state as it stands when the constructor runs; later
    // changes to New are not mirrored.
    ui->btnImport->setEnabled(ui->btnNewSchedule->isEnabled());
    connect(ui->btnAnnual, &QPushButton::clicked, this, &TFrmPMScheduleListByTime::btnAnnualClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(g, &QAbstractItemView::doubleClicked, this, &TFrmPMScheduleListByTime::DBGridEh1DblClick);

    g->open(listStatement() += QStringLiteral(" ORDER BY PMSchedule.PMNo"));
    ShowRecordCount(g->recordCount());
}

TFrmPMScheduleListByTime::~TFrmPMScheduleListByTime() = default;

DataGrid *TFrmPMScheduleListByTime::grid() const
{
    return ui->DBGridEh1;
}

QString TFrmPMScheduleListByTime::editorOf(const QString &kind)
{
    // Kinds "1" and "2" share one editor, "4" and "5" share another, and "3" has its own. Any
    // other value, including an empty one, gives an empty name, and a double-click on that row
    // does nothing.
    if (kind == QLatin1String("1") || kind == QLatin1String("2"))
        return QStringLiteral("TFrmNewPMScheduleForm");
    if (kind == QLatin1String("3"))
        return QStringLiteral("TFrmNewPMScheduleSpecialForm");
    if (kind == QLatin1String("4") || kind == QLatin1String("5"))
        return QStringLiteral("TFrmNewPMScheduleByMonthForm");
    return QString();
}

void TFrmPMScheduleListByTime::btnSearchClick()
{
    SqlStatement st = listStatement();
    // The always-true WHERE lets each box's condition be appended with its own AND, whichever
    // boxes are filled.
    st += QStringLiteral(" WHERE 1 = 1");
    const std::pair<QLineEdit *, const char *> boxes[] = {{ui->edtPMNo, "PMSchedule.PMNo"},
                                                          {ui->edtPMName, "PMSchedule.PMName"},
                                                          {ui->edtAssetNo, "PMSchedule.AssetNo"},
                                                          {ui->edtChecklistNo, "PMSchedule.ChecklistNo"}};
    // Each box's trimmed text becomes a likeCondition on its column, in the order number, name,
    // asset, task.
    for (const auto &[box, column] : boxes)
        st.append(likeCondition(QLatin1String(column), box->text().trimmed()));
    st += QStringLiteral(" ORDER BY PMSchedule.PMNo");
    ui->DBGridEh1->open(st);
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

void TFrmPMScheduleListByTime::btnViewAllClick()
{
    // Clearing the boxes keeps them in step with the unfiltered list.
    for (QLineEdit *e : {ui->edtPMNo, ui->edtPMName, ui->edtAssetNo, ui->edtChecklistNo})
        e->clear();
    ui->DBGridEh1->open(listStatement() += QStringLiteral(" ORDER BY PMSchedule.PMNo"));
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

void TFrmPMScheduleListByTime::reopen()
{
    // refresh reruns whatever statement the grid last opened, so a filtered search stays filtered
    // after an edit, unlike View All.
    ui->DBGridEh1->refresh();
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

void TFrmPMScheduleListByTime::btnNewScheduleClick()
{
    FormRegistry::open(QStringLiteral("TFrmPMScheduleType"), this);
    reopen();
}

void TFrmPMScheduleListByTime::btnAnnualClick()
{
    FormRegistry::open(QStringLiteral("TFrmPMScheduleReport"), this);
}

void TFrmPMScheduleListByTime::DBGridEh1DblClick()
{
    // Without a current row (an empty grid) there is no schedule to open.
    if (ui->DBGridEh1->currentRecord() < 0)
        return;
    const QString form = editorOf(ui->DBGridEh1->fieldValue(QStringLiteral("TypePMgen")).toString());
    if (form.isEmpty())
        return;
    FormRegistry::open(form, this,
                       {{QStringLiteral("key"), ui->DBGridEh1->fieldValue(QStringLiteral("PMNo"))}});
    reopen();
}

// Registered during static initialisation under the class name; any arguments passed are ignored.
static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmPMScheduleListByTime"), [](QWidget *parent, const QVariantMap &) {
        return new TFrmPMScheduleListByTime(parent);
    });
