/*
 * Browses PM meters with their asset, location and active flag, all from the one base query
 * MeterListSql, ordered by meter number. Search adds a like condition for each filter box, and
 * View All clears the boxes and reloads. After the add, maintain or readings form is opened,
 * reopen refreshes the grid and the record count.
 */
#include "pm/forms/unt_FrmPMMeterList.h"

#include "ui_unt_FrmPMMeterList.h"

#include "framework/FormRegistry.h"

namespace
{
// The LEFT JOINs keep meters that have no asset or location, but the INNER JOIN drops any meter
// whose PMActive has no dict_yesno row; the query has no WHERE or ORDER BY, so callers append
// them.
const char *const MeterListSql =
    "SELECT PMMeters.MeterNo, PMMeters.MeterDescription, Assets.AssetNumber, Assets.AssetDescription, "
    "Location.LocationNo, Location.LocationDescription, yesnon.Description "
    "FROM pm_PMMeters PMMeters LEFT JOIN base_Assets Assets ON PMMeters.AssetNo = Assets.AssetNumber "
    "LEFT JOIN dict_Location Location ON Assets.LocationNo = Location.LocationNo "
    "INNER JOIN dict_yesno yesnon ON PMMeters.PMActive = yesnon.Num";
} // namespace

TFrmPMMeterList::TFrmPMMeterList(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmPMMeterList>())
{
    ui->setupUi(this);
    DataGrid *g = ui->DBGridEh1;
    g->addColumn(QStringLiteral("MeterNo"), QStringLiteral("Meter No"));
    g->addColumn(QStringLiteral("MeterDescription"), QStringLiteral("Meter Description"));
    g->addColumn(QStringLiteral("AssetNumber"), QStringLiteral("Asset No"));
    g->addColumn(QStringLiteral("AssetDescription"), QStringLiteral("Asset Description"));
    g->addColumn(QStringLiteral("LocationNo"), QStringLiteral("Location No"));
    g->addColumn(QStringLiteral("LocationDescription"), QStringLiteral("Location Description"));
    // The yes/no description from dict_yesno is what appears as the PM Active column.
    g->addColumn(QStringLiteral("Description"), QStringLiteral("PM Active"));

    connect(ui->btnSearch, &QPushButton::clicked, this, &TFrmPMMeterList::btnSearchClick);
    connect(ui->btnViewAll, &QPushButton::clicked, this, &TFrmPMMeterList::btnViewAllClick);
    connect(ui->btnNew, &QPushButton::clicked, this, &TFrmPMMeterList::btnNewClick);
    connect(ui->btnMeterReadings, &QPushButton::clicked, this, &TFrmPMMeterList::btnMeterReadingsClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(g, &QAbstractItemView::doubleClicked, this, &TFrmPMMeterList::DBGridEh1DblClick);

    g->open(SqlStatement(QLatin1String(MeterListSql) + QStringLiteral(" ORDER BY PMMeters.MeterNo")));
    ShowRecordCount(g->recordCount());
}

TFrmPMMeterList::~TFrmPMMeterList() = default;

DataGrid *TFrmPMMeterList::grid() const
{
    return ui->DBGridEh1;
}

void TFrmPMMeterList::btnSearchClick()
{
    // "WHERE 1 = 1" keeps the statement valid whether or not any condition is appended after it.
    SqlStatement st(QLatin1String(MeterListSql) + QStringLiteral(" WHERE 1 = 1"));
    const std::pair<QLineEdit *, const char *> boxes[] = {
        {ui->edtMeterNo, "PMMeters.MeterNo"},
        {ui->edtMeterDescription, "PMMeters.MeterDescription"},
        {ui->edtAssetNo, "PMMeters.AssetNo"},
        {ui->edtAssetDescription, "Assets.AssetDescription"},
        {ui->edtLocationNo, "Location.LocationNo"},
        {ui->edtLocationDescription, "Location.LocationDescription"}};
    // Each box's text is trimmed before it reaches likeCondition, so surrounding spaces take no
    // part in the match.
    for (const auto &[box, column] : boxes)
        st.append(likeCondition(QLatin1String(column), box->text().trimmed()));
    st += QStringLiteral(" ORDER BY PMMeters.MeterNo");
    ui->DBGridEh1->open(st);
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

void TFrmPMMeterList::btnViewAllClick()
{
    for (QLineEdit *e : {ui->edtMeterNo, ui->edtMeterDescription, ui->edtAssetNo, ui->edtAssetDescription,
                         ui->edtLocationNo, ui->edtLocationDescription})
        e->clear();
    ui->DBGridEh1->open(
        SqlStatement(QLatin1String(MeterListSql) + QStringLiteral(" ORDER BY PMMeters.MeterNo")));
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

void TFrmPMMeterList::reopen()
{
    // refresh is used rather than a new statement, so a search in force is not replaced by the
    // full list.
    ui->DBGridEh1->refresh();
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

void TFrmPMMeterList::btnNewClick()
{
    // The add form is opened with the key "-1", and the grid is refreshed once the call returns.
    FormRegistry::open(QStringLiteral("TFrmPMMetersMaintain_Add"), this,
                       {{QStringLiteral("key"), QStringLiteral("-1")}});
    reopen();
}

void TFrmPMMeterList::btnMeterReadingsClick()
{
    FormRegistry::open(QStringLiteral("TFrmPMMeterReadings"), this);
    reopen();
}

void TFrmPMMeterList::DBGridEh1DblClick()
{
    // A double-click with no current record opens nothing.
    if (ui->DBGridEh1->currentRecord() < 0)
        return;
    // The maintain form is keyed by the MeterNo of the current row.
    FormRegistry::open(QStringLiteral("TFrmPMMetersMaintain"), this,
                       {{QStringLiteral("key"), ui->DBGridEh1->fieldValue(QStringLiteral("MeterNo"))}});
    reopen();
}

// Registered by name so FormRegistry can create the form; the parameter map is ignored.
static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmPMMeterList"),
                      [](QWidget *parent, const QVariantMap &) { return new TFrmPMMeterList(parent); });
