/*
 * Edits the lines of one bill of materials. A dataset on dict_partslistdetails, filtered by the
 * BOM number, feeds both the editors (part picker, quantity, read-only description) and a
 * read-only grid through a DatasetModel. New lines get the BOM number and a quantity of 0.
 * Choosing a part refills its description. beforePost refuses a line whose quantity is below 1 or
 * whose part does not exist. The buttons append, delete and save through the ancestor's record
 * helpers.
 */
#include "pm/forms/unt_FrmMaintainBOMDetail.h"
#include "data/Lookups.h"

#include "pm/rules/PMTaskRules.h"
#include "ui_unt_FrmMaintainBOMDetail.h"

#include "framework/DatasetModel.h"
#include "framework/FormRegistry.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"

#include <QHeaderView>

TFrmMaintainBOMDetail::TFrmMaintainBOMDetail(QWidget *parent, const QString &bomNo,
                                             const QString &bomDescription)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmMaintainBOMDetail>()), m_bomNo(bomNo)
{
    ui->setupUi(this);
    ui->edtBOMNo->setText(bomNo);
    ui->edtBOMDesc->setText(bomDescription);
    // The BOM itself is fixed here; only its lines change.
    ui->edtBOMNo->setReadOnly(true);
    ui->edtBOMDesc->setReadOnly(true);
    // The picker also takes typed part numbers, so a part may not be in the list. beforePost
    // checks that it exists.
    ui->rcmbPartsNo->setCanEdit(true);
    FillPickLists({ui->rcmbPartsNo}, Lookups::parts(), false);

    adoBOMDetail = new Dataset(QStringLiteral("adoBOMDetail"), this);
    adoBOMDetail->setTable(QStringLiteral("dict_partslistdetails"));
    adoBOMDetail->setFieldTag(10);
    // Lines are shown in PartsListDetails order.
    adoBOMDetail->setSelect(SqlStatement("SELECT * FROM dict_partslistdetails WHERE BOMNo = :no "
                                         "ORDER BY PartsListDetails")
                                .bind(QStringLiteral(":no"), bomNo));
    adoBOMDetail->open();
    adoBOMDetail->field(QStringLiteral("PartsNo"))->setDisplayLabel(QStringLiteral("Part No"));
    adoBOMDetail->field(QStringLiteral("PartsDescription"))
        ->setDisplayLabel(QStringLiteral("Part Description"));
    adoBOMDetail->field(QStringLiteral("PartsQty"))->setDisplayLabel(QStringLiteral("Quantity"));
    adoBOMDetail->setRequired({QStringLiteral("PartsNo")});
    attachPostError(adoBOMDetail);
    // A false return stops the post, and *focus names the field to return to.
    adoBOMDetail->setBeforePost([this](Dataset &d, QString *focus) { return beforePost(d, focus); });
    connect(adoBOMDetail, &Dataset::newRecord, this, [this](Dataset *d) {
        // A new line starts at quantity 0, so it cannot be stored until a quantity of at least 1
        // is entered.
        d->setValue(QStringLiteral("BOMNo"), m_bomNo);
        d->setValue(QStringLiteral("PartsQty"), 0);
    });
    connect(adoBOMDetail, &Dataset::fieldChanged, this, [this](DatasetField *f) {
        // The field name is matched in any letter case.
        if (f->name().compare(QLatin1String("PartsNo"), Qt::CaseInsensitive) == 0)
            partChosen();
    });
    ui->rcmbPartsNo->setDataSource(adoBOMDetail, QStringLiteral("PartsNo"));
    DatasetBinder::of(adoBOMDetail).bind(ui->edtPartsQty, QStringLiteral("PartsQty"));
    DatasetBinder::of(adoBOMDetail).bind(ui->edtPartsDescription, QStringLiteral("PartsDescription"));
    // Only partChosen fills the description.
    ui->edtPartsDescription->setReadOnly(true);

    m_model = new DatasetModel(adoBOMDetail, this);
    m_model->setColumns(
        {QStringLiteral("PartsNo"), QStringLiteral("PartsDescription"), QStringLiteral("PartsQty")});
    // The grid only displays. Edits go through the editors bound to the same dataset.
    m_model->setEditable(false);
    m_model->attachView(ui->DBGridEh1);
    ui->DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->DBGridEh1->verticalHeader()->hide();
    ui->DBGridEh1->setColumnWidth(0, 120);
    ui->DBGridEh1->setColumnWidth(1, 320);
    ui->DBGridEh1->horizontalHeader()->setStretchLastSection(true);

    connect(ui->btnAdd, &QPushButton::clicked, this, [this] {
        // Focus moves to the part picker only when the append succeeded.
        if (AppendRecord(adoBOMDetail) == 0)
            ui->rcmbPartsNo->setFocus();
    });
    connect(ui->btnDelete, &QPushButton::clicked, this, [this] { DeleteRecord(adoBOMDetail); });
    connect(ui->btnSave, &QPushButton::clicked, this, [this] { SaveRecord(adoBOMDetail, true); });
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
    ShowRecordCount(adoBOMDetail);
}

TFrmMaintainBOMDetail::~TFrmMaintainBOMDetail() = default;

QTableView *TFrmMaintainBOMDetail::grid() const
{
    return ui->DBGridEh1;
}

bool TFrmMaintainBOMDetail::beforePost(Dataset &d, QString *focusField)
{
    // Quantity is checked first. For example, a line with quantity 0 and an unknown part reports
    // the quantity and focuses PartsQty.
    if (d.field(QStringLiteral("PartsQty"))->asInteger() < 1) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_QTYINPUT"), QMessageBox::Critical);
        *focusField = QStringLiteral("PartsQty");
        return false;
    }
    if (!PmBom::partExists(dm->adocon, d.asString(QStringLiteral("PartsNo")))) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_PARTNOTEXIST"), QMessageBox::Critical);
        *focusField = QStringLiteral("PartsNo");
        return false;
    }
    return true;
}

void TFrmMaintainBOMDetail::partChosen()
{
    // Changes outside edit or insert mode are ignored, so only a record being edited gets its
    // description replaced.
    if (!adoBOMDetail->isEditing())
        return;
    const QString part = adoBOMDetail->asString(QStringLiteral("PartsNo"));
    // An empty part clears the description without a lookup.
    const QString description = part.isEmpty() ? QString() : PmBom::partDescription(dm->adocon, part);
    // Writes only when the stored description differs from the looked-up one.
    if (adoBOMDetail->asString(QStringLiteral("PartsDescription")) != description)
        adoBOMDetail->setValue(QStringLiteral("PartsDescription"), description);
}

static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmMaintainBOMDetail"), [](QWidget *parent, const QVariantMap &args) {
        // Missing arguments become empty strings, which gives a BOM number that selects no lines.
        return new TFrmMaintainBOMDetail(parent, args.value(QStringLiteral("key")).toString(),
                                         args.value(QStringLiteral("description")).toString());
    });
