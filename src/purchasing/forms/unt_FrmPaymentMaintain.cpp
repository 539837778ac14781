/*
 * Keeps the payment terms table editable in a grid. The constructor opens a dataset on
 * dict_payterms ordered by number, relabels its two columns, makes a description required before
 * any post, and binds the dataset to the grid through a DatasetModel. Add appends a record and
 * moves focus to the grid, and Save posts it through SaveRecord. The form is registered under its
 * class name so other screens can open it by name.
 */
#include "purchasing/forms/unt_FrmPaymentMaintain.h"

#include "framework/PlainPostError.h"
#include "ui_unt_FrmPaymentMaintain.h"

#include "framework/DatasetModel.h"
#include "framework/FormRegistry.h"

#include <QHeaderView>

TFrmPaymentMaintain::TFrmPaymentMaintain(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmPaymentMaintain>())
{
    ui->setupUi(this);
    ui->btnDelete->hide();

    adoPayTerms = new Dataset(QStringLiteral("adoPayTerms"), this);
    adoPayTerms->setTable(QStringLiteral("dict_payterms"));
    adoPayTerms->setFieldTag(10);
    adoPayTerms->setSelect(
        SqlStatement("SELECT PayID, PaymentDescription FROM dict_payterms ORDER BY PayID"));
    adoPayTerms->open();
    adoPayTerms->field(QStringLiteral("PayID"))->setDisplayLabel(QStringLiteral("No"));
    adoPayTerms->field(QStringLiteral("PaymentDescription"))->setDisplayLabel(QStringLiteral("Description"));
    // A term without words would be offered on every order with nothing to choose it by.
    adoPayTerms->setRequired({QStringLiteral("PaymentDescription")});
    // The post goes ahead only when CheckRequiredFields returns 0; any other count refuses it,
    // leaving the record unposted.
    adoPayTerms->setBeforePost([this](Dataset &d, QString *) { return CheckRequiredFields(&d) == 0; });
    attachPlainPostError(adoPayTerms, this);

    m_model = new DatasetModel(adoPayTerms, this);
    m_model->attachView(ui->DBGridEh1);
    ui->DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    // Column 0 holds the number and is kept narrow; the last column stretches to fill the grid.
    ui->DBGridEh1->setColumnWidth(0, 70);

    connect(ui->btnAdd, &QPushButton::clicked, this, [this] {
        AppendRecord(adoPayTerms);
        ui->DBGridEh1->setFocus();
    });
    connect(ui->btnSave, &QPushButton::clicked, this, [this] { SaveRecord(adoPayTerms, true); });
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
    ShowRecordCount(adoPayTerms);
}

TFrmPaymentMaintain::~TFrmPaymentMaintain() = default;

QTableView *TFrmPaymentMaintain::grid() const
{
    return ui->DBGridEh1;
}

// Runs during static initialisation; the argument map is ignored, as this form takes no key.
static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmPaymentMaintain"),
                      [](QWidget *parent, const QVariantMap &) { return new TFrmPaymentMaintain(parent); });
