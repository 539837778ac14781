/*
 * Lists locations with their departments in a grid, filtered by four trimmed text boxes, and opens
 * other registered forms for new or chosen locations. Search and View All both go through run,
 * which opens the grid on a statement from AssetSearch and then shows the row count. The
 * location-number box is attached to ScanToOpen with openLocation as the handler for dict_location
 * numbers and a search as the other path. The grid also feeds export and label printing, where the
 * picked rows are sent as a list of location numbers.
 */
#include "assets/forms/unt_FrmLocationViewList.h"

#include "framework/FormRegistry.h"
#include "framework/ScanToOpen.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "reports/LabelSheet.h"
#include "ui_unt_FrmLocationViewList.h"
#include "widgets/import/unt_FrmImport.h"
#include "widgets/report/LabelPrint.h"

TFrmLocationViewList::TFrmLocationViewList(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmLocationViewList>())
{
    ui->setupUi(this);
    DataGrid *g = ui->DBGridEh1;
    g->addColumn(QStringLiteral("LocationNo"), QStringLiteral("Location No"));
    g->addColumn(QStringLiteral("LocationDescription"), QStringLiteral("Description"), {}, 240);
    g->addColumn(QStringLiteral("DeptNo"), QStringLiteral("Department No"));
    g->addColumn(QStringLiteral("DepartmentDescription"), QStringLiteral("Department"), {}, 200);
    connect(ui->btnSearch, &QPushButton::clicked, this, &TFrmLocationViewList::btnSearchClick);
    connect(ui->btnViewAll, &QPushButton::clicked, this, &TFrmLocationViewList::btnViewAllClick);
    connect(ui->btnNew, &QPushButton::clicked, this, &TFrmLocationViewList::btnNewClick);
    // Records of the list's kind from a file; the list shows them after.
    connect(ui->btnImport, &QPushButton::clicked, this, [this] {
        // Only a positive count of imported records refreshes the full list. Zero or less leaves
        // the grid as it was.
        if (TFrmImport::importInto(this, QStringLiteral("locations")) > 0)
            btnViewAllClick();
    });
    // Import follows the enabled state New has after setupUi, so the two are open or closed
    // together. The state is read once, here.
    ui->btnImport->setEnabled(ui->btnNew->isEnabled());
    connect(ui->btnExport, &QPushButton::clicked, this, &TFrmLocationViewList::btnExportClick);
    connect(ui->btnPrintLabels, &QPushButton::clicked, this, &TFrmLocationViewList::btnPrintLabelsClick);
    // Labels are printed for the rows picked out with Ctrl and Shift.
    g->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ScanToOpen::attach(ui->edtLocationNo,
                       {{QStringLiteral("dict_location"), QStringLiteral("LocationNo"),
                         [this](const QString &no) { openLocation(no); }}},
                       [this](const QString &) { btnSearchClick(); });
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->DBGridEh1, &QAbstractItemView::doubleClicked, this, &TFrmLocationViewList::gridDoubleClick);
    // The list opens filled with every location and with the filter boxes empty.
    btnViewAllClick();
}

TFrmLocationViewList::~TFrmLocationViewList() = default;

LocationListFilter TFrmLocationViewList::filter() const
{
    LocationListFilter f;
    // Each box is trimmed, so a box holding only spaces gives an empty string, the same as a blank
    // one. AssetSearch decides how blanks match.
    f.locationNo = ui->edtLocationNo->text().trimmed();
    f.locationDescription = ui->edtLocationDescription->text().trimmed();
    f.departmentNo = ui->edtDeptNo->text().trimmed();
    f.departmentDescription = ui->edtDepartmentDescription->text().trimmed();
    return f;
}

void TFrmLocationViewList::run(const SqlStatement &statement)
{
    try {
        ui->DBGridEh1->open(statement);
    } catch (const DbError &) {
        // The grid has said what went wrong.
    }
    // The count is shown even after a failed query, so it reports whatever the grid holds
    // afterwards.
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

void TFrmLocationViewList::btnSearchClick()
{
    run(AssetSearch::locationList(filter(), true));
}

void TFrmLocationViewList::btnViewAllClick()
{
    // Clearing the boxes first makes the screen match the unfiltered list and keeps a later Search
    // from reusing an old filter.
    for (QLineEdit *e :
         {ui->edtLocationNo, ui->edtLocationDescription, ui->edtDeptNo, ui->edtDepartmentDescription})
        e->clear();
    // Only Search passes a filter. View All uses the statement's defaults.
    run(AssetSearch::locationList());
}

void TFrmLocationViewList::btnNewClick()
{
    // "-1" asks the registered form for a new, blank location.
    FormRegistry::open(QStringLiteral("TFrmNewLocation"), this,
                       {{QStringLiteral("key"), QStringLiteral("-1")}});
}

void TFrmLocationViewList::gridDoubleClick()
{
    // The number comes from the LocationNo column of the grid's current row. An empty number is
    // ignored by openLocation.
    openLocation(ui->DBGridEh1->fieldText(QStringLiteral("LocationNo")));
}

void TFrmLocationViewList::openLocation(const QString &no)
{
    if (!no.isEmpty())
        FormRegistry::open(QStringLiteral("TFrmNewLocation_Maintain"), this, {{QStringLiteral("key"), no}});
}

void TFrmLocationViewList::btnPrintLabelsClick()
{
    try {
        // The numbers come from the LocationNo column of the picked rows. The builder turns them
        // into a label sheet of the Locations kind on dm->adocon, in the chosen layout.
        printGridLabels(this, ui->DBGridEh1, QStringLiteral("LocationNo"),
                        [](const QStringList &numbers, const LabelLayout &layout) {
                            return LabelSheet::buildFor(dm->adocon, LabelSheet::Kind::Locations, numbers,
                                                        layout);
                        });
    } catch (const DbError &e) {
        // A database failure while building labels is shown here instead of escaping the click
        // handler.
        ShowErrorAndRollback(e);
    }
}

void TFrmLocationViewList::btnExportClick()
{
    ExportGridWithDialog(ui->DBGridEh1, this);
}

static const bool registeredLocationViewList = FormRegistry::add(
    QStringLiteral("TFrmLocationViewList"),
    [](QWidget *parent, const QVariantMap &) -> QDialog * { return new TFrmLocationViewList(parent); });
