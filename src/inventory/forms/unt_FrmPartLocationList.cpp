/*
 * Edits the store-bin table dict_partlocation in a one-column grid. A Dataset reads every row
 * ordered by LocId, and a DatasetModel shows only PartLocNo. New appends a row and Save posts it.
 * PartLocNo is required, and the before-post check refuses a row that lacks it.
 */
#include "inventory/forms/unt_FrmPartLocationList.h"

#include "ui_unt_FrmPartLocationList.h"

#include "framework/DatasetModel.h"
#include "framework/FormRegistry.h"

#include <QHeaderView>

TFrmPartLocationList::TFrmPartLocationList(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmPartLocationList>())
{
    ui->setupUi(this);
    // Delete is hidden, so rows can be added and changed here but never removed.
    ui->btnDelete->hide();

    adoPartLocation = new Dataset(QStringLiteral("adoPartLocation"), this);
    adoPartLocation->setTable(QStringLiteral("dict_partlocation"));
    adoPartLocation->setFieldTag(10);
    adoPartLocation->setSelect(SqlStatement("SELECT * FROM dict_partlocation ORDER BY LocId"));
    adoPartLocation->open();
    adoPartLocation->setRequired({QStringLiteral("PartLocNo")});
    // Leaving a row saves it, so it must be complete first.
    adoPartLocation->setBeforePost([this](Dataset &d, QString *) { return CheckRequiredFields(&d) == 0; });
    // Errors raised while posting go through the form's shared post-error handling.
    attachPostError(adoPartLocation);

    m_model = new DatasetModel(adoPartLocation, this);
    m_model->setColumns({QStringLiteral("PartLocNo")});
    m_model->attachView(ui->DBGridEh1);
    ui->DBGridEh1->horizontalHeader()->setStretchLastSection(true);

    connect(ui->btnNew, &QPushButton::clicked, this, [this] {
        AppendRecord(adoPartLocation);
        ui->DBGridEh1->setFocus();
    });
    connect(ui->btnSave, &QPushButton::clicked, this, [this] { SaveRecord(adoPartLocation, true); });
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
    ShowRecordCount(adoPartLocation);
}

TFrmPartLocationList::~TFrmPartLocationList() = default;

QTableView *TFrmPartLocationList::grid() const
{
    return ui->DBGridEh1;
}

// The argument map is ignored, so every opening by name gives a fresh list.
static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmPartLocationList"),
                      [](QWidget *parent, const QVariantMap &) { return new TFrmPartLocationList(parent); });
