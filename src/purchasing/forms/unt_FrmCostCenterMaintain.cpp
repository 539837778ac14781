/*
 * An editable grid over the whole dict_costcenter table, ordered by cost centre number; Add
 * appends a row, Save posts it, and Delete is hidden. Number and name are required, and the
 * before-post check enforces this whenever the dataset posts, not only on Save.
 */
#include "purchasing/forms/unt_FrmCostCenterMaintain.h"

#include "framework/PlainPostError.h"
#include "ui_unt_FrmCostCenterMaintain.h"

#include "framework/DatasetModel.h"
#include "framework/FormRegistry.h"

#include <QHeaderView>

TFrmCostCenterMaintain::TFrmCostCenterMaintain(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmCostCenterMaintain>())
{
    ui->setupUi(this);
    ui->btnDelete->hide();

    adoCostCenter = new Dataset(QStringLiteral("adoCostCenter"), this);
    adoCostCenter->setTable(QStringLiteral("dict_costcenter"));
    adoCostCenter->setFieldTag(10);
    adoCostCenter->setSelect(SqlStatement("SELECT * FROM dict_costcenter ORDER BY CostCenterNo"));
    adoCostCenter->open();
    adoCostCenter->field(QStringLiteral("CostCenterNo"))->setDisplayLabel(QStringLiteral("Center No"));
    adoCostCenter->field(QStringLiteral("CostCenterName"))->setDisplayLabel(QStringLiteral("Center Name"));
    adoCostCenter->setRequired({QStringLiteral("CostCenterNo"), QStringLiteral("CostCenterName")});
    // Leaving a row saves it, so it must be complete first.
    adoCostCenter->setBeforePost([this](Dataset &d, QString *) { return CheckRequiredFields(&d) == 0; });
    attachPlainPostError(adoCostCenter, this);

    // The model presents adoCostCenter's rows in the grid; both the model and the dataset are
    // parented to the dialog.
    m_model = new DatasetModel(adoCostCenter, this);
    m_model->attachView(ui->DBGridEh1);
    ui->DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    // The first column (the number) is fixed at 140 pixels, and the last one stretches to fill the
    // rest.
    ui->DBGridEh1->setColumnWidth(0, 140);

    connect(ui->btnAdd, &QPushButton::clicked, this, [this] {
        // Focus moves to the grid, so typing goes straight into the appended row.
        AppendRecord(adoCostCenter);
        ui->DBGridEh1->setFocus();
    });
    connect(ui->btnSave, &QPushButton::clicked, this, [this] { SaveRecord(adoCostCenter, true); });
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
    // The count is shown once for the rows loaded at open.
    ShowRecordCount(adoCostCenter);
}

TFrmCostCenterMaintain::~TFrmCostCenterMaintain() = default;

QTableView *TFrmCostCenterMaintain::grid() const
{
    return ui->DBGridEh1;
}

// Registered with no arguments used.
static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmCostCenterMaintain"), [](QWidget *parent, const QVariantMap &) {
        return new TFrmCostCenterMaintain(parent);
    });
