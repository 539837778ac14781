/*
 * Shows the suppliers in a grid, read again with LIKE conditions from three search boxes. The same
 * form opens or adds a supplier through TFrmNewSupplier. In pick mode it is used to choose a
 * supplier instead: a double-click stores the number and accepts. After an edit or an add, the
 * grid is refreshed and recounted; after an import that brought records in, the search is run
 * again.
 */
#include "purchasing/forms/unt_FrmSupplierList.h"

#include "purchasing/forms/unt_FrmNewSupplier.h"
#include "ui_unt_FrmSupplierList.h"

#include "framework/FormOpener.h"
#include "framework/FormRegistry.h"
#include "widgets/import/unt_FrmImport.h"

TFrmSupplierList::TFrmSupplierList(QWidget *parent, bool pickMode)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmSupplierList>()), m_pick(pickMode)
{
    ui->setupUi(this);
    DataGrid *g = ui->DBGridEh1;
    g->addColumn(QStringLiteral("SupplierNo"), QStringLiteral("Supplier No"));
    g->addColumn(QStringLiteral("SupplierName"), QStringLiteral("Supplier Name"));
    g->addColumn(QStringLiteral("ContactName"), QStringLiteral("Contact Name"));
    g->addColumn(QStringLiteral("PhoneNumber"), QStringLiteral("Phone Number"));
    g->addColumn(QStringLiteral("FaxNumber"), QStringLiteral("Fax Number"));

    connect(ui->btnSearch, &QPushButton::clicked, this, &TFrmSupplierList::btnSearchClick);
    connect(ui->btnReset, &QPushButton::clicked, this, &TFrmSupplierList::btnResetClick);
    connect(ui->btnNewSupplier, &QPushButton::clicked, this, &TFrmSupplierList::btnNewSupplierClick);
    // Records of the list's kind from a file; the list shows them after.
    connect(ui->btnImport, &QPushButton::clicked, this, [this] {
        if (TFrmImport::importInto(this, QStringLiteral("suppliers")) > 0)
            btnSearchClick();
    });
    // Import follows the New Supplier button's enabled state as it stands after setupUi.
    ui->btnImport->setEnabled(ui->btnNewSupplier->isEnabled());
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(g, &QAbstractItemView::doubleClicked, this, &TFrmSupplierList::DBGridEh1DblClick);

    // The form opens with every supplier, ordered by number.
    g->open(SqlStatement("SELECT SupplierNo, SupplierName, ContactName, PhoneNumber, FaxNumber "
                         "FROM dict_suppliers ORDER BY SupplierNo"));
    ShowRecordCount(g->recordCount());
}

TFrmSupplierList::~TFrmSupplierList() = default;

DataGrid *TFrmSupplierList::grid() const
{
    return ui->DBGridEh1;
}

void TFrmSupplierList::btnSearchClick()
{
    // "WHERE 1 = 1" gives the appended conditions a clause to follow.
    SqlStatement st("SELECT SupplierNo, SupplierName, ContactName, PhoneNumber, FaxNumber "
                    "FROM dict_suppliers WHERE 1 = 1");
    // Each edit box is paired with the column it searches.
    const std::pair<QLineEdit *, const char *> filters[] = {{ui->edtSupplierNo, "SupplierNo"},
                                                            {ui->edtSupplierName, "SupplierName"},
                                                            {ui->edtContactName, "ContactName"}};
    for (const auto &[edit, column] : filters)
        st.append(likeCondition(QLatin1String(column), edit->text().trimmed()));
    st += QStringLiteral(" ORDER BY SupplierNo");
    ui->DBGridEh1->open(st);
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

void TFrmSupplierList::btnResetClick()
{
    // Clearing the boxes does not reread the list.
    ui->edtSupplierNo->clear();
    ui->edtSupplierName->clear();
    ui->edtContactName->clear();
}

void TFrmSupplierList::btnNewSupplierClick()
{
    // Passing "-1" opens the supplier form for a new supplier.
    openForm<TFrmNewSupplier>(this, this, QStringLiteral("-1"));
    ui->DBGridEh1->refresh();
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

void TFrmSupplierList::DBGridEh1DblClick()
{
    // With no current record, nothing happens.
    if (ui->DBGridEh1->currentRecord() < 0)
        return;
    const QString no = ui->DBGridEh1->fieldValue(QStringLiteral("SupplierNo")).toString();
    if (m_pick) {
        // Both the field and the property are set before accept, so they are ready once the dialog
        // has closed.
        SupplierNo = no;
        setProperty("SupplierNo", no);
        accept();
        return;
    }
    openForm<TFrmNewSupplier>(this, this, no);
    ui->DBGridEh1->refresh();
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmSupplierList"), [](QWidget *parent, const QVariantMap &args) {
        // A missing "pick" argument reads as false, which gives the plain list.
        return new TFrmSupplierList(parent, args.value(QStringLiteral("pick")).toBool());
    });
