/*
 * Builds the report centre's plain lists and detail sheets of employees and requesters, suppliers,
 * departments and physical locations. Each ...Rows function gives the statement whose columns the
 * matching report reads by name, so a column renamed in one must be renamed in the other. The
 * detail sheets lay label and value pairs into the detail band through Pairs, and the lists use
 * one column per field. Every report ends with a count in the summary (for locations, per
 * department too) and takes its captions from the FrmReport5 rows.
 */
#include "reports/ListReports.h"

#include "reports/CentreLayouts.h"

namespace ListReports
{

namespace
{

using namespace CentreLayouts;

const Qt::Alignment kRight = Qt::AlignRight;

// The label starts 70 mm left of right and is 50 mm wide, so it ends where the 20 mm count begins;
// with right 180, the label spans 110 to 160 and the count 160 to 180. Every summary call here
// passes a null group.
void addCount(ReportBand &band, const QString &name, const QString &label, double right,
              const ReportGroup *group)
{
    band.label(QStringLiteral("lbl") + name, label, right - 70, 1, 50, 6).bold().align(kRight);
    band.count(QStringLiteral("fld") + name, right - 20, 1, 20, 6).over(group).bold().align(kRight);
    band.setHeight(8);
}

// Label and value pairs in two columns of a portrait page, one record after the other.
class Pairs
{
public:
    // Keeps a reference to the report's detail band, so the Report must outlive the Pairs. Rows
    // start 1 mm below the band's top.
    explicit Pairs(Report &r) : m_band(r.detail()), m_width(r.contentWidth()) {}

    // Without a right column, the left pair spans the whole width; otherwise each pair gets half.
    // Rows are 5 mm high with a 0.5 mm gap, hence the 5.5 step.
    void line(const char *left, const char *leftTitle, const char *right = nullptr,
              const char *rightTitle = nullptr)
    {
        pair(0, left, leftTitle, right ? m_width / 2 : m_width);
        if (right)
            pair(m_width / 2, right, rightTitle, m_width / 2);
        m_y += 5.5;
    }
    // A long text over the whole width, up to two lines.
    void memo(const char *column, const char *title)
    {
        const QString c = QString::fromLatin1(column);
        m_band.label(QStringLiteral("lbl") + c, QString::fromLatin1(title), 0, m_y, 34, 5).bold();
        // The value is 10 mm high for its two wrapped lines, so the cursor then moves on by 10.5.
        m_band.field(QStringLiteral("fld") + c, c, 34, m_y, m_width - 34, 10)
            .wrapReportText(2)
            .align(Qt::AlignLeft | Qt::AlignTop);
        m_y += 10.5;
    }
    // The running number and the record's key in bold.
    void key(const char *column, const char *title, const char *right, const char *rightTitle)
    {
        const QString c = QString::fromLatin1(column);
        // The usual 34 mm label slot is split into a 10 mm running number and a 24 mm title, so
        // the key's value starts at 34 like every other pair.
        m_band.lineNumber(QStringLiteral("fldNo"), 0, m_y, 10, 5).bold();
        m_band.label(QStringLiteral("lbl") + c, QString::fromLatin1(title), 10, m_y, 24, 5).bold();
        m_band.field(QStringLiteral("fld") + c, c, 34, m_y, m_width / 2 - 36, 5).bold();
        pair(m_width / 2, right, rightTitle, m_width / 2);
        m_y += 5.5;
    }
    // This must be the last call, since it draws the rule and sizes the band from the cursor. For
    // employeeDetails the cursor goes 1, 6.5 after the key, 39.5 after six rows and 50 after the
    // memo, giving a 51.5 mm band.
    void finish()
    {
        m_band.line(0, m_y, m_width, m_y);
        m_band.setHeight(m_y + 1.5);
    }

private:
    // Each pair is a 34 mm bold label followed by a value that stops 2 mm before the column's end,
    // which keeps the two columns apart.
    void pair(double x, const char *column, const char *title, double width)
    {
        const QString c = QString::fromLatin1(column);
        m_band.label(QStringLiteral("lbl") + c, QString::fromLatin1(title), x, m_y, 34, 5).bold();
        m_band.field(QStringLiteral("fld") + c, c, x + 34, m_y, width - 36, 5);
    }
    ReportBand &m_band;
    double m_width;
    double m_y = 1;
};

// Passes an empty string where the cost report passes its range line, since these lists take no
// range.
std::unique_ptr<Report> plain(QSqlDatabase db, const ReportParameters &p, const char *name,
                              QPageLayout::Orientation orientation, const SqlStatement &rows)
{
    return newReport(db, p, name, orientation, rows, QString());
}

} // namespace

// The two category captions are bound as parameters rather than written into the SQL, so each
// row's CategoryText is one of the two looked-up texts.
SqlStatement employeeRows(QSqlDatabase db, const ReportParameters &p)
{
    // Category "1" is an employee; any other, or none, a requester. Contact details only: never a
    // password or a rate.
    return SqlStatement("SELECT e.EmployeeNO, e.FirstName, e.LastName, e.Positions, e.DepartmentNo, "
                        "d.DepartmentDescription AS DepartmentName, e.OfficeLocation, e.Extension, "
                        "e.WorkPhone, e.HandPhone, "
                        "e.Housephone, e.Fax, e.Email, e.Address, "
                        "CASE WHEN e.Category = '1' THEN :employee ELSE :requester END AS CategoryText "
                        "FROM base_employees e"
                        " LEFT JOIN dict_department d ON d.DepartmentNo = e.DepartmentNo"
                        " ORDER BY e.EmployeeNO")
        .bind(QStringLiteral(":employee"), text(db, p, "MESSAGE_CONSTEMP"))
        .bind(QStringLiteral(":requester"), text(db, p, "MESSAGE_CONSTCUST"));
}

SqlStatement supplierRows(QSqlDatabase, const ReportParameters &)
{
    return SqlStatement(
        "SELECT SupplierNo, SupplierName, ContactName, ContactTitle, Address, City, PostalCode, "
        "StateOrProvince, Country, PhoneNumber, FaxNumber, Services, Email "
        "FROM dict_suppliers ORDER BY SupplierNo");
}

SqlStatement departmentRows(QSqlDatabase, const ReportParameters &)
{
    return SqlStatement(
        "SELECT DepartmentNo, DepartmentDescription FROM dict_department ORDER BY DepartmentNo");
}

// Orders by department first, matching the department group that locationList puts around the
// rows. The left join keeps a location whose deptno has no department; its DepartmentDescription
// is then null.
SqlStatement locationRows(QSqlDatabase, const ReportParameters &)
{
    return SqlStatement("SELECT l.deptno AS DepartmentNo, d.DepartmentDescription, l.LocationNo, "
                        "l.LocationDescription, l.LocCriticality, l.NotetoTech "
                        "FROM dict_location l"
                        " LEFT JOIN dict_department d ON d.DepartmentNo = l.deptno"
                        " ORDER BY l.deptno, l.LocationNo");
}

std::unique_ptr<Report> employeeDetails(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    auto r = plain(db, p, "qrEmployee_RequesterDetails", QPageLayout::Portrait, rows);
    Pairs d(*r);
    // The key row comes first, so the running number heads each record. Six paired rows and the
    // address memo follow it.
    d.key("EmployeeNO", "Employee No", "CategoryText", "Category");
    d.line("FirstName", "First Name", "LastName", "Last Name");
    d.line("Positions", "Position", "DepartmentName", "Department");
    d.line("OfficeLocation", "Location", "Extension", "Extension");
    d.line("WorkPhone", "Work Phone", "HandPhone", "Hand Phone");
    d.line("Housephone", "Home Phone", "Fax", "Fax");
    d.line("Email", "Email");
    d.memo("Address", "Address");
    d.finish();
    addCount(r->summary(), QStringLiteral("CountPeople"), QStringLiteral("Records:"), r->contentWidth(),
             nullptr);
    applyCaptions(*r, QStringLiteral("FrmReport5"));
    return r;
}

std::unique_ptr<Report> employeeList(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    auto r = plain(db, p, "qrEmployee_RequesterList", QPageLayout::Landscape, rows);
    // The value returned by addListColumns is used as the right edge for the record count below
    // the columns.
    const double right = addListColumns(
        r->main(), {numberCol(), col("EmployeeNO", "Employee No", 25), col("FirstName", "First Name", 32),
                    col("LastName", "Last Name", 25), col("Positions", "Position", 30),
                    col("DepartmentNo", "Department", 22), col("OfficeLocation", "Location", 22),
                    col("WorkPhone", "Work Phone", 26), col("HandPhone", "Hand Phone", 26),
                    col("Email", "Email", 39), col("CategoryText", "Category", 20)});
    addCount(r->summary(), QStringLiteral("CountPeople"), QStringLiteral("Records:"), right, nullptr);
    applyCaptions(*r, QStringLiteral("FrmReport5"));
    return r;
}

std::unique_ptr<Report> supplierDetails(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    auto r = plain(db, p, "qrSupplierDetails", QPageLayout::Portrait, rows);
    Pairs d(*r);
    d.key("SupplierNo", "Supplier No", "SupplierName", "Name");
    d.line("ContactName", "Contact", "ContactTitle", "Title");
    d.line("PhoneNumber", "Phone", "FaxNumber", "Fax");
    d.line("Email", "Email", "City", "City");
    d.line("PostalCode", "Postal Code", "StateOrProvince", "State/Province");
    d.line("Country", "Country");
    d.memo("Address", "Address");
    d.memo("Services", "Services");
    d.finish();
    addCount(r->summary(), QStringLiteral("CountSuppliers"), QStringLiteral("Suppliers:"), r->contentWidth(),
             nullptr);
    applyCaptions(*r, QStringLiteral("FrmReport5"));
    return r;
}

std::unique_ptr<Report> supplierList(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    auto r = plain(db, p, "qrSupplierList", QPageLayout::Landscape, rows);
    const double right = addListColumns(
        r->main(),
        {numberCol(), col("SupplierNo", "Supplier No", 22), memoCol("SupplierName", "Name", 45),
         col("ContactName", "Contact", 30), col("PhoneNumber", "Phone", 28), col("FaxNumber", "Fax", 28),
         col("Email", "Email", 40), col("City", "City", 24), memoCol("Services", "Services", 50)});
    addCount(r->summary(), QStringLiteral("CountSuppliers"), QStringLiteral("Suppliers:"), right, nullptr);
    applyCaptions(*r, QStringLiteral("FrmReport5"));
    return r;
}

std::unique_ptr<Report> departmentList(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    auto r = plain(db, p, "qrDepartMent", QPageLayout::Portrait, rows);
    const double right =
        addListColumns(r->main(), {numberCol(), col("DepartmentNo", "Department", 40),
                                   col("DepartmentDescription", "Description", r->contentWidth() - 50)});
    addCount(r->summary(), QStringLiteral("CountDepartments"), QStringLiteral("Departments:"), right,
             nullptr);
    applyCaptions(*r, QStringLiteral("FrmReport5"));
    return r;
}

std::unique_ptr<Report> locationList(QSqlDatabase db, const ReportParameters &p, const SqlStatement &rows)
{
    auto r = plain(db, p, "qrPhysicalLocationList", QPageLayout::Portrait, rows);
    // Rows are grouped on DepartmentNo, and the group header repeats, showing the department's
    // number and description in bold.
    ReportGroup &g = r->addGroup(QStringLiteral("grpDepartment"), QStringLiteral("DepartmentNo"));
    g.setRepeatHeader();
    ReportBand &h = g.header();
    h.label(QStringLiteral("lblDepartmentGroup"), QStringLiteral("Department:"), 0, 1, 26, 6).bold();
    h.field(QStringLiteral("fldGroupDepartmentNo"), QStringLiteral("DepartmentNo"), 26, 1, 30, 6).bold();
    h.field(QStringLiteral("fldGroupDepartment"), QStringLiteral("DepartmentDescription"), 58, 1, 120, 6)
        .bold();
    h.setHeight(8);
    const double right = addListColumns(
        r->main(),
        {numberCol(), col("LocationNo", "Location", 35), memoCol("LocationDescription", "Description", 70),
         col("LocCriticality", "Criticality", 25), memoCol("NotetoTech", "Note to Technician", 50)},
        0, 5, &g);
    // The group footer counts each department's locations and the summary counts them all. Both
    // are aligned to the columns' right edge.
    addCount(g.footer(), QStringLiteral("CountDepartmentLocations"), QStringLiteral("Locations:"), right, &g);
    addCount(r->summary(), QStringLiteral("CountLocations"), QStringLiteral("Locations:"), right, nullptr);
    applyCaptions(*r, QStringLiteral("FrmReport5"));
    return r;
}

} // namespace ListReports
