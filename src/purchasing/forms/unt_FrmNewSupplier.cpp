/*
 * Maintains one supplier row of dict_suppliers through a dataset that is reused and reopened on
 * one number at a time. Its fields are bound to edit boxes once, and the number is editable and
 * focused only for a new supplier ("-1"). Save checks the required number and name, refuses a new
 * number that already exists, posts the row and reopens on the saved number. Delete is hidden, so
 * the dialog only adds and edits.
 */
#include "purchasing/forms/unt_FrmNewSupplier.h"

#include "ui_unt_FrmNewSupplier.h"

#include "framework/FormRegistry.h"

namespace
{
// A key shown but not typed over: light blue.
const QColor ReadOnlyKeyColour(166, 202, 240);
} // namespace

TFrmNewSupplier::TFrmNewSupplier(QWidget *parent, const QString &supplierNo)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmNewSupplier>())
{
    ui->setupUi(this);
    ui->btnDelete->hide();

    adoSuppliers = new Dataset(QStringLiteral("adoSuppliers"), this);
    adoSuppliers->setTable(QStringLiteral("dict_suppliers"));
    adoSuppliers->setFieldTag(10);
    attachPostError(adoSuppliers);

    // Add reopens the same dataset on "-1" instead of creating a second dialog.
    connect(ui->btnAdd, &QPushButton::clicked, this, [this] { OpenSupplier(QStringLiteral("-1")); });
    connect(ui->btnSave, &QPushButton::clicked, this, &TFrmNewSupplier::btnSaveClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);

    OpenSupplier(supplierNo);
}

TFrmNewSupplier::~TFrmNewSupplier() = default;

void TFrmNewSupplier::OpenSupplier(const QString &supplierNo)
{
    m_new = supplierNo == QLatin1String("-1");
    // Only the first call, made before any open, finds no fields and so runs the one-time labels,
    // required fields and bindings.
    const bool first = !adoSuppliers->isOpen() && adoSuppliers->fields().empty();
    adoSuppliers->close();
    adoSuppliers->setSelect(SqlStatement("SELECT * FROM dict_suppliers WHERE SupplierNo = :no")
                                .bind(QStringLiteral(":no"), supplierNo));
    adoSuppliers->open();
    if (first) {
        static const struct {
            const char *field, *label;
        } labels[] = {{"SupplierNo", "Supplier No"},   {"SupplierName", "Supplier Name"},
                      {"ContactName", "Contact Name"}, {"ContactTitle", "Contact Title"},
                      {"Address", "Address"},          {"City", "City"},
                      {"PostalCode", "Postal Code"},   {"StateOrProvince", "State/Province"},
                      {"Country", "Country"},          {"PhoneNumber", "Phone Number"},
                      {"FaxNumber", "Fax Number"},     {"Email", "Email"},
                      {"Services", "Services"}};
        // Labels are replaced only while they still equal the field name, so a label set elsewhere
        // survives.
        for (const auto &l : labels)
            if (DatasetField *f = adoSuppliers->findField(QLatin1String(l.field)))
                if (f->displayLabel() == f->name())
                    f->setDisplayLabel(QString::fromLatin1(l.label));
        adoSuppliers->setRequired({QStringLiteral("SupplierNo"), QStringLiteral("SupplierName")});
        // Each edit box is bound here once, because every later OpenSupplier call skips this
        // block.
        DatasetBinder::of(adoSuppliers).bind(ui->edtSupplierNo, QStringLiteral("SupplierNo"));
        DatasetBinder::of(adoSuppliers).bind(ui->edtSupplierName, QStringLiteral("SupplierName"));
        DatasetBinder::of(adoSuppliers).bind(ui->edtContactName, QStringLiteral("ContactName"));
        DatasetBinder::of(adoSuppliers).bind(ui->edtContactTitle, QStringLiteral("ContactTitle"));
        DatasetBinder::of(adoSuppliers).bind(ui->memAddress, QStringLiteral("Address"));
        DatasetBinder::of(adoSuppliers).bind(ui->edtCity, QStringLiteral("City"));
        DatasetBinder::of(adoSuppliers).bind(ui->edtPostalCode, QStringLiteral("PostalCode"));
        DatasetBinder::of(adoSuppliers).bind(ui->edtStateOrProvince, QStringLiteral("StateOrProvince"));
        DatasetBinder::of(adoSuppliers).bind(ui->edtCountry, QStringLiteral("Country"));
        DatasetBinder::of(adoSuppliers).bind(ui->edtPhoneNumber, QStringLiteral("PhoneNumber"));
        DatasetBinder::of(adoSuppliers).bind(ui->edtFaxNumber, QStringLiteral("FaxNumber"));
        DatasetBinder::of(adoSuppliers).bind(ui->edtEmail, QStringLiteral("Email"));
        DatasetBinder::of(adoSuppliers).bind(ui->memServices, QStringLiteral("Services"));
    }
    // An existing supplier gets a read-only, light-blue number so its key cannot be retyped; a new
    // one keeps the normal colour and receives focus.
    ui->edtSupplierNo->setReadOnly(!m_new);
    QPalette p = ui->edtSupplierNo->palette();
    p.setColor(QPalette::Base, m_new ? palette().color(QPalette::Base) : ReadOnlyKeyColour);
    ui->edtSupplierNo->setPalette(p);
    if (m_new)
        ui->edtSupplierNo->setFocus();
}

void TFrmNewSupplier::btnSaveClick()
{
    // Required fields are checked before the duplicate test, so an empty number never reaches the
    // key lookup.
    if (CheckRequiredFields(adoSuppliers) != 0)
        return;
    const QString no = adoSuppliers->asString(QStringLiteral("SupplierNo"));
    // The duplicate test applies only to a new supplier still in insert state. Example: a new row
    // typed with a number already in dict_suppliers stops here with focus on the number, and
    // nothing is posted.
    if (m_new && adoSuppliers->state() == Dataset::Insert &&
        KeyExists(QStringLiteral("dict_suppliers"), QStringLiteral("SupplierNo"),
                  SqlStatement("SupplierNo = :no").bind(QStringLiteral(":no"), no))) {
        ui->edtSupplierNo->setFocus();
        return;
    }
    // A nonzero result means the post failed; the dialog stays on what was typed.
    if (SaveRecord(adoSuppliers, true) != 0)
        return;
    // Kept as the last saved number before the dataset is reopened on it.
    m_savedNo = no;
    OpenSupplier(no);
}

// Opened without a "key" argument, the dialog starts on a new supplier.
static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmNewSupplier"), [](QWidget *parent, const QVariantMap &args) {
        return new TFrmNewSupplier(parent,
                                   args.value(QStringLiteral("key"), QStringLiteral("-1")).toString());
    });
