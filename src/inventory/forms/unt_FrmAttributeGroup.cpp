/*
 * Edits the dict_attrgroup table in a grid. A Dataset opened on all rows ordered by AttrNO feeds a
 * DatasetModel that shows only the Attr column, and the New and Save buttons append to and save
 * that dataset. Each post passes a before-post check that holds a row back until Attr is filled.
 */
#include "inventory/forms/unt_FrmAttributeGroup.h"

#include "ui_unt_FrmAttributeGroup.h"

#include "framework/DatasetModel.h"
#include "framework/FormRegistry.h"

#include <QHeaderView>

TFrmAttributeGroup::TFrmAttributeGroup(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmAttributeGroup>())
{
    ui->setupUi(this);
    // Rows are not deleted from this form.
    ui->btnDelete->hide();

    adoAttrGroup = new Dataset(QStringLiteral("adoAttrGroup"), this);
    adoAttrGroup->setTable(QStringLiteral("dict_attrgroup"));
    adoAttrGroup->setFieldTag(10);
    adoAttrGroup->setSelect(SqlStatement("SELECT * FROM dict_attrgroup ORDER BY AttrNO"));
    adoAttrGroup->open();
    adoAttrGroup->setRequired({QStringLiteral("Attr")});
    // Leaving a row saves it, so it must be complete first.
    adoAttrGroup->setBeforePost([this](Dataset &d, QString *) { return CheckRequiredFields(&d) == 0; });
    attachPostError(adoAttrGroup);

    m_model = new DatasetModel(adoAttrGroup, this);
    m_model->setColumns({QStringLiteral("Attr")});
    m_model->attachView(ui->DBGridEh1);
    ui->DBGridEh1->horizontalHeader()->setStretchLastSection(true);

    connect(ui->btnNew, &QPushButton::clicked, this, [this] {
        // The new row is appended to the dataset and focus moves to the grid for typing.
        AppendRecord(adoAttrGroup);
        ui->DBGridEh1->setFocus();
    });
    connect(ui->btnSave, &QPushButton::clicked, this, [this] { SaveRecord(adoAttrGroup, true); });
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
    ShowRecordCount(adoAttrGroup);
}

TFrmAttributeGroup::~TFrmAttributeGroup() = default;

QTableView *TFrmAttributeGroup::grid() const
{
    return ui->DBGridEh1;
}

// Registered under the class name during static initialisation, so FormRegistry::open can build
// the form by that name; the option map is not used.
static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmAttributeGroup"),
                      [](QWidget *parent, const QVariantMap &) { return new TFrmAttributeGroup(parent); });
