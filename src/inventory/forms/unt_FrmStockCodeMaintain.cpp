/*
 * Edits one row of base_stockcode through a Dataset whose fields are bound to the form's boxes.
 * OpenPart reselects the row for a key. It then either appends a new record, for
 * StockCodeRules::newPartKey, or puts the existing row in edit. Display labels, required fields
 * and bindings are set up only on the first OpenPart and reused for each later one. Save refuses a
 * new number that already exists, posts the record, remembers the number and reopens. Three query
 * models supply the group, status and location choices.
 */
#include "inventory/forms/unt_FrmStockCodeMaintain.h"

#include "inventory/forms/unt_FrmAttributeGroup.h"
#include "inventory/rules/StockCodeRules.h"
#include "ui_unt_FrmStockCodeMaintain.h"

#include "data/YesNo.h"
#include "framework/FormOpener.h"
#include "framework/FormRegistry.h"
#include "framework/unt_DataModule.h"

#include <QSqlQueryModel>

namespace
{
// A key shown but not typed over: light blue.
const QColor ReadOnlyKeyColour(166, 202, 240);

// Prices and levels show with two decimals; what the user is typing is left as typed.
void bindMoney(Dataset *d, QLineEdit *edit, const QString &field)
{
    DatasetBinder::of(d).bind(edit, field);
    edit->clear(); // shown again below, formatted
    DatasetBinder::of(d).bindCustom(edit, field, [edit](DatasetField *f) {
        bool ok = false;
        const double typed = edit->text().toDouble(&ok);
        // The comparison is numeric, so '12.5' and '12.50' both match a field of 12.5 and are kept
        // as typed. An empty box matches only a null field.
        if (f->isNull() ? edit->text().isEmpty() : ok && typed == f->asFloat())
            return;
        // A null field shows as an empty box. Otherwise the value is written with two decimals, so
        // 12.5 becomes 12.50.
        edit->setText(f->isNull() ? QString() : QString::number(f->asFloat(), 'f', 2));
    });
}
} // namespace

TFrmStockCodeMaintain::TFrmStockCodeMaintain(QWidget *parent, const QString &stockNo)
    : TFrmStockCodeMaintain(parent, stockNo, true)
{
}

TFrmStockCodeMaintain::TFrmStockCodeMaintain(QWidget *parent, const QString &stockNo, bool allowNegative)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmStockCodeMaintain>()),
      m_allowNegative(allowNegative)
{
    ui->setupUi(this);
    // A new part is always started by the opener.
    ui->btnAdd->hide();
    ui->btnDelete->hide();

    m_groups = new QSqlQueryModel(this);
    m_statuses = new QSqlQueryModel(this);
    m_bins = new QSqlQueryModel(this);
    // The choice models are filled here, before OpenPart binds the combos to them.
    reloadChoices();

    adoStockCode = new Dataset(QStringLiteral("adoStockCode"), this);
    adoStockCode->setTable(QStringLiteral("base_stockcode"));
    adoStockCode->setFieldTag(10);
    attachPostError(adoStockCode);
    // Every new record, including each one started after a save, gets AN from m_allowNegative. The
    // two-argument constructor passes true and the _New twin passes false.
    connect(adoStockCode, &Dataset::newRecord, this,
            [this](Dataset *d) { d->setValue(QStringLiteral("AN"), yesNoValue(m_allowNegative)); });

    connect(ui->btnSave, &QPushButton::clicked, this, &TFrmStockCodeMaintain::btnSaveClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->btnAttrGroup, &QToolButton::clicked, this, &TFrmStockCodeMaintain::btnAttrGroupClick);

    OpenPart(stockNo);
}

TFrmStockCodeMaintain::~TFrmStockCodeMaintain() = default;

void TFrmStockCodeMaintain::reloadChoices()
{
    QSqlDatabase db = dm->adocon;
    m_groups->setQuery(QStringLiteral("SELECT Attr FROM dict_attrgroup ORDER BY Attr"), db);
    // Status is the only choice model with two columns. Its combo binding passes 0 and 1, where
    // the others pass 0 and 0.
    m_statuses->setQuery(
        QStringLiteral("SELECT StockStatus, Description FROM dict_stocksatus ORDER BY StockStatus"), db);
    m_bins->setQuery(QStringLiteral("SELECT PartLocNo FROM dict_partlocation ORDER BY LocId"), db);
}

void TFrmStockCodeMaintain::OpenPart(const QString &stockNo)
{
    // m_new is set before anything else because the append-or-edit choice and the number box's
    // state both depend on it.
    m_new = stockNo == StockCodeRules::newPartKey();
    // The dataset has no fields before its first open, so first is true only on the first call.
    // The labels, required fields and bindings below are made once and survive every later reopen.
    const bool first = adoStockCode->fields().empty();
    adoStockCode->close();
    adoStockCode->setSelect(SqlStatement("SELECT * FROM base_stockcode WHERE StockNo = :no")
                                .bind(QStringLiteral(":no"), stockNo));
    adoStockCode->open();
    if (first) {
        static const struct {
            const char *field, *label;
        } labels[] = {{"StockNo", "Part No"},
                      {"StockDescription", "Part Description"},
                      {"Specification", "Specification"},
                      {"Manufacturer", "Manufacturer"},
                      {"UOM", "UOM"},
                      {"AttrGroup", "Attribute Group"},
                      {"Price2", "Standard Price"},
                      {"AvgPrice", "Average Price"},
                      {"Notes", "Notes"},
                      {"Status", "Status"},
                      {"Location", "Part Location"},
                      {"MaxLevel", "Max Level"},
                      {"Minimun", "Reorder Level"},
                      {"MinLevel", "Min Level"},
                      {"LeadTime", "Lead Time (days)"},
                      {"AN", "Allow Negative Balance"}};
        for (const auto &l : labels)
            if (DatasetField *f = adoStockCode->findField(QLatin1String(l.field)))
                if (f->displayLabel() == f->name())
                    f->setDisplayLabel(QString::fromLatin1(l.label));
        adoStockCode->setRequired({QStringLiteral("StockNo"), QStringLiteral("StockDescription")});
        DatasetBinder::of(adoStockCode).bind(ui->edtStockNo, QStringLiteral("StockNo"));
        DatasetBinder::of(adoStockCode).bind(ui->edtStockDescription, QStringLiteral("StockDescription"));
        DatasetBinder::of(adoStockCode).bind(ui->memSpecification, QStringLiteral("Specification"));
        DatasetBinder::of(adoStockCode).bind(ui->edtManufacturer, QStringLiteral("Manufacturer"));
        DatasetBinder::of(adoStockCode).bind(ui->edtUOM, QStringLiteral("UOM"));
        DatasetBinder::of(adoStockCode).bind(ui->cmbAttrGroup, QStringLiteral("AttrGroup"), m_groups, 0, 0);
        bindMoney(adoStockCode, ui->edtPrice2, QStringLiteral("Price2"));
        // Kept by receipts only: shown, never typed.
        DatasetBinder::of(adoStockCode)
            .bindCustom(ui->edtAvgPrice, QStringLiteral("AvgPrice"), [this](DatasetField *f) {
                // This box is filled with two decimals on every display, and it has no plain
                // binding.
                ui->edtAvgPrice->setText(QString::number(f->asFloat(), 'f', 2));
            });
        DatasetBinder::of(adoStockCode).bind(ui->edtNotes, QStringLiteral("Notes"));
        DatasetBinder::of(adoStockCode).bind(ui->cmbStatus, QStringLiteral("Status"), m_statuses, 0, 1);
        DatasetBinder::of(adoStockCode).bind(ui->cmbLocation, QStringLiteral("Location"), m_bins, 0, 0);
        bindMoney(adoStockCode, ui->edtMaxLevel, QStringLiteral("MaxLevel"));
        bindMoney(adoStockCode, ui->edtMinimun, QStringLiteral("Minimun"));
        bindMoney(adoStockCode, ui->edtMinLevel, QStringLiteral("MinLevel"));
        DatasetBinder::of(adoStockCode).bind(ui->edtLeadTime, QStringLiteral("LeadTime"));
        DatasetBinder::of(adoStockCode).bind(ui->ckbAN, QStringLiteral("AN"));
    }
    // A new key appends a blank record for typing; any other key edits the row just selected.
    if (m_new)
        adoStockCode->append();
    else
        adoStockCode->edit();
    // The number can be typed only for a new part, and an existing part's number is tinted. A new
    // part gets the normal base colour back, which matters because OpenPart can run again on the
    // same form.
    ui->edtStockNo->setReadOnly(!m_new);
    QPalette p = ui->edtStockNo->palette();
    p.setColor(QPalette::Base, m_new ? palette().color(QPalette::Base) : ReadOnlyKeyColour);
    ui->edtStockNo->setPalette(p);
    (m_new ? ui->edtStockNo : ui->edtStockDescription)->setFocus();
}

void TFrmStockCodeMaintain::btnSaveClick()
{
    const QString no = adoStockCode->asString(QStringLiteral("StockNo"));
    // Only an insert of a new part with a non-empty number is checked. KeyExists gets the table,
    // the key column and a where clause, and a hit stops the save with focus on the number.
    if (m_new && adoStockCode->state() == Dataset::Insert && !no.isEmpty() &&
        KeyExists(QStringLiteral("base_stockcode"), QStringLiteral("StockNo"),
                  SqlStatement("StockNo = :no").bind(QStringLiteral(":no"), no))) {
        ui->edtStockNo->setFocus();
        return;
    }
    // Any non-zero result from SaveRecord stops here, leaving the record open for correction.
    if (SaveRecord(adoStockCode, true) != 0)
        return;
    // no was read before SaveRecord, so m_savedNo holds the typed number even though OpenPart then
    // replaces the record.
    m_savedNo = no;
    OpenPart(m_new ? StockCodeRules::newPartKey() : no);
}

void TFrmStockCodeMaintain::btnAttrGroupClick()
{
    openForm<TFrmAttributeGroup>(this, this);
    // Only the groups model is re-read after the group form returns, so a group added there can be
    // picked at once. Statuses and bins are not re-read.
    m_groups->setQuery(QStringLiteral("SELECT Attr FROM dict_attrgroup ORDER BY Attr"), dm->adocon);
}

TFrmStockCodeMaintain_New::TFrmStockCodeMaintain_New(QWidget *parent, const QString &stockNo)
    : TFrmStockCodeMaintain(parent, stockNo, false)
{
    // The twin gets its own object name, and setCaptionSibling is given the base form's object
    // name.
    setObjectName(QStringLiteral("FrmStockCodeMaintain_New"));
    setCaptionSibling(QStringLiteral("FrmStockCodeMaintain"));
}

// A missing 'key' argument opens a new part. The value is read as a string, so a number passed as
// the key is converted.
static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmStockCodeMaintain"), [](QWidget *parent, const QVariantMap &args) {
        return new TFrmStockCodeMaintain(
            parent, args.value(QStringLiteral("key"), StockCodeRules::newPartKey()).toString());
    });
static const bool registeredNew = FormRegistry::add(
    QStringLiteral("TFrmStockCodeMaintain_New"), [](QWidget *parent, const QVariantMap &args) {
        return new TFrmStockCodeMaintain_New(
            parent, args.value(QStringLiteral("key"), StockCodeRules::newPartKey()).toString());
    });
