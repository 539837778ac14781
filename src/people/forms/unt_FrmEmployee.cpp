/*
 * Lists employees and requesters in a grid, either all of them or only those matching the filter
 * boxes, and opens the single-employee form for a new or a chosen row. Both list queries are built
 * from one shared select text and one shared order text. View All joins the two directly, while
 * searchStatement puts bound LIKE and category conditions between them. Every read of the list
 * goes through openList. After the employee form returns, the grid is refreshed so that new or
 * changed rows show in whatever list is on screen.
 */
#include "people/forms/unt_FrmEmployee.h"

#include "data/DbError.h"
#include "framework/FormOpener.h"
#include "framework/FormRegistry.h"
#include "framework/Presenter.h"
#include "framework/unt_DataModule.h"
#include "people/forms/unt_FrmAddEmployee.h"
#include "ui_unt_FrmEmployee.h"
#include "widgets/grid/DataGrid.h"
#include "widgets/import/unt_FrmImport.h"

namespace
{

// The selected names are the fields that the constructor's addColumn calls bind to. Department and
// category come through LEFT JOINs, so an employee with neither still appears, with those cells
// empty.
const char *const kListSelect =
    "SELECT base_Employees.EmployeeNO, base_Employees.FirstName, base_Employees.Positions, "
    "dict_category.categoryDesc, base_Employees.WorkPhone, base_Employees.Housephone, "
    "base_Employees.Handphone, Department.DepartmentDescription "
    "FROM base_Employees "
    "LEFT JOIN dict_Department Department ON base_Employees.DepartmentNo = Department.DepartmentNo "
    "LEFT JOIN dict_category ON dict_category.categoryNo = base_Employees.Category";

// Kept apart from the select so that searchStatement can put its WHERE conditions between the two.
const char *const kListOrder = " ORDER BY base_Employees.EmployeeNO";

} // namespace

TFrmEmployee::TFrmEmployee(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmEmployee>())
{
    ui->setupUi(this);
    const std::pair<const char *, const char *> columns[] = {
        {"EmployeeNO", "Emp/Req No"},  {"FirstName", "Emp/Req Name"},           {"Positions", "Designation"},
        {"categoryDesc", "Category"},  {"WorkPhone", "Office Phone"},           {"Housephone", "House Phone"},
        {"Handphone", "Mobile Phone"}, {"DepartmentDescription", "Department"},
    };
    for (const auto &[field, title] : columns)
        ui->DBGridEh1->addColumn(QLatin1String(field), QLatin1String(title));
    connect(ui->btnViewAll, &QPushButton::clicked, this, &TFrmEmployee::btnViewAllClick);
    connect(ui->btnSearch, &QPushButton::clicked, this, &TFrmEmployee::btnSearchClick);
    connect(ui->btnNew, &QPushButton::clicked, this, &TFrmEmployee::btnNewClick);
    // Records of the list's kind from a file; the list shows them after.
    connect(ui->btnImport, &QPushButton::clicked, this, [this] {
        // The full list is reloaded only when importInto reports more than zero records; zero or a
        // negative result leaves the grid as it was.
        if (TFrmImport::importInto(this, QStringLiteral("employees")) > 0)
            btnViewAllClick();
    });
    // Import is allowed exactly when New is, judged once here after setupUi has set the buttons
    // up.
    ui->btnImport->setEnabled(ui->btnNew->isEnabled());
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->DBGridEh1, &QAbstractItemView::doubleClicked, this, &TFrmEmployee::DBGridEh1DblClick);

    // An empty first entry stands for every category; the others keep their number.
    ui->cmbCategory->addItem(QString());
    // If the category query fails, the combo keeps only its blank entry, so a search cannot filter
    // by category.
    try {
        dm->OpenQuery(dm->adoTemp,
                      SqlStatement("SELECT categoryNo, categoryDesc FROM dict_category ORDER BY categoryNo"));
        while (dm->adoTemp.next())
            ui->cmbCategory->addItem(dm->adoTemp.value(1).toString(), dm->adoTemp.value(0));
        dm->adoTemp.finish();
    } catch (const DbError &) {
        // The "Hint" box has told the user; the filter offers no categories.
    }
    // Fills the grid with every record as soon as the form is built.
    btnViewAllClick();
}

TFrmEmployee::~TFrmEmployee() = default;

DataGrid *TFrmEmployee::grid() const
{
    return ui->DBGridEh1;
}

void TFrmEmployee::openList(const SqlStatement &statement)
{
    try {
        ui->DBGridEh1->open(statement);
    } catch (const DbError &) {
        // Returning here skips ShowRecordCount, so no count is shown for a list that did not open.
        return; // the grid has shown the engine's text
    }
    ShowRecordCount(ui->DBGridEh1->recordCount());
}

void TFrmEmployee::btnViewAllClick()
{
    openList(SqlStatement(QLatin1String(kListSelect) + QLatin1String(kListOrder)));
}

SqlStatement TFrmEmployee::searchStatement() const
{
    // "WHERE 1 = 1" lets each filled filter append "AND …" without tracking whether it is the
    // first; with every filter blank, the statement reads the same rows as View All.
    SqlStatement st(QLatin1String(kListSelect) + QStringLiteral("  WHERE 1 = 1 "));
    const struct {
        QLineEdit *edit;
        const char *column;
        const char *placeholder;
    } filters[] = {
        {ui->edtEmpNo, "base_Employees.EmployeeNO", ":no"},
        {ui->edtEmpName, "base_Employees.FirstName", ":name"},
        {ui->edtDesignation, "base_Employees.Positions", ":position"},
        {ui->edtDepartment, "Department.DepartmentDescription", ":department"},
    };
    for (const auto &f : filters) {
        const QString text = f.edit->text();
        if (text.isEmpty())
            continue;
        // The typed text is bound to the placeholder rather than spliced into the SQL. For
        // example, typing "ali" in the name box adds a LIKE test on base_Employees.FirstName
        // against :name and binds containsPattern("ali") to :name.
        st += QStringLiteral("AND %1 LIKE %2 ")
                  .arg(QLatin1String(f.column), likeOperand(QLatin1String(f.placeholder)));
        st.bind(QLatin1String(f.placeholder), containsPattern(text));
    }
    // The chosen category by its number: the n-th entry is category n when they are numbered 1, 2, 3 …
    if (ui->cmbCategory->currentIndex() > 0) {
        // Index 0 is the blank entry, so only a real choice adds this condition. The bound value
        // is the categoryNo stored as the item's data, not the item's position.
        st += QStringLiteral("AND base_Employees.Category = :category ");
        st.bind(QStringLiteral(":category"), ui->cmbCategory->currentData().toString());
    }
    st += QLatin1String(kListOrder);
    return st;
}

void TFrmEmployee::btnSearchClick()
{
    openList(searchStatement());
}

void TFrmEmployee::openEmployee(const QString &employeeNo)
{
    try {
        // A failure while opening is swallowed here, so the grid refresh below still runs.
        openForm<TFrmAddEmployee>(this, this, employeeNo);
    } catch (const DbError &) {
        // OpenQuery has shown the engine's text.
    }
    try {
        // Refreshing re-reads whatever list is on the grid, all or filtered, so a new or edited
        // employee shows up. A failed refresh is ignored and no new count is shown.
        ui->DBGridEh1->refresh();
        ShowRecordCount(ui->DBGridEh1->recordCount());
    } catch (const DbError &) {
    }
}

void TFrmEmployee::btnNewClick()
{
    // "-1" is the employee number that the add form takes as a request for a new record.
    openEmployee(QStringLiteral("-1"));
}

void TFrmEmployee::DBGridEh1DblClick()
{
    // A negative current record means the grid has no row selected, so there is nothing to open.
    if (ui->DBGridEh1->currentRecord() < 0)
        return;
    openEmployee(ui->DBGridEh1->fieldValue(QStringLiteral("EmployeeNO")).toString());
}

// The call runs during static initialisation, which lets the form be opened by the name
// "TFrmEmployee"; the parameter map is ignored. The bool exists only to force that call.
static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmEmployee"),
                      [](QWidget *parent, const QVariantMap &) { return new TFrmEmployee(parent); });
