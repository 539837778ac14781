/*
 * Builds parameterised SQL for the asset and location lists, the location form's tabs and the
 * maintenance history. Each builder starts from a fixed SELECT and appends optional condition
 * fragments, each carrying its own bound values, so a caller gets one statement with all its
 * bindings. keyLike and dayRangeCondition are the shared fragment builders; assetList and
 * maintenanceHistory combine several of them. Every fragment that binds a value takes its name
 * from placeholder(), so fragments from different builders never reuse a name inside one
 * statement.
 */
#include "assets/rules/AssetSearch.h"

#include "data/DbTime.h"
#include "data/SqlStatement.h"

#include <atomic>

namespace
{

// New placeholder names for every condition, so any number of them go into one statement.
QString placeholder()
{
    // The counter is static and never reset, so names run ":s1", ":s2", … for the life of the
    // process. The atomic increment keeps two threads building statements at once from getting the
    // same name.
    static std::atomic<int> calls{0};
    return QStringLiteral(":s%1").arg(++calls);
}

} // namespace

namespace AssetSearch
{

SqlStatement keyLike(const QString &key, const QString &lookup, const QString &text)
{
    SqlStatement s;
    // An empty text returns a statement with no SQL and no bindings, so the filter is simply left
    // out.
    if (text.isEmpty())
        return s;
    // The key column is compared against the looked-up keys, so the LIKE runs on the lookup table
    // and the asset table is filtered by its key column. With text "pump" the pattern bound is the
    // one containsPattern builds from "pump".
    const QString p = placeholder();
    s.sql = QStringLiteral(" AND ") + key + QStringLiteral(" IN (") + lookup + QStringLiteral(" LIKE ") +
            likeOperand(p) + QLatin1Char(')');
    s.bind(p, containsPattern(text));
    return s;
}

SqlStatement dayRangeCondition(const QString &column, const DayRange &range)
{
    SqlStatement s;
    // Each end is optional: an invalid from drops the lower bound, and an invalid to drops the
    // upper bound, so a range with both ends invalid adds nothing.
    if (range.from.isValid()) {
        const QString p = placeholder();
        s.sql += QStringLiteral(" AND ") + column + QStringLiteral(" >= ") + p;
        s.bind(p, DbTime::value(range.from));
    }
    if (range.to.isValid()) {
        const QString p = placeholder();
        s.sql += QStringLiteral(" AND ") + column + QStringLiteral(" < ") + p;
        // The upper bound is exclusive on the day after the last day, so times during that day
        // still match. For example, from 3 March to 5 March gives column >= 3 March and column < 6
        // March.
        s.bind(p, DbTime::dayAfter(range.to));
    }
    return s;
}

SqlStatement assetList(const AssetListFilter &f)
{
    // Texts of the codes as scalar sub-selects rather than joins: the same rows and values, but the
    // grid's count of the whole list then reads the asset table alone (SQLite keeps every LEFT JOIN
    // in a COUNT).
    SqlStatement st("SELECT Assets.AssetNumber, Assets.DepartmentNo, Assets.AssetDescription, "
                    "(SELECT AssetStatus.AssetStatusDesc FROM dict_assetstatus AssetStatus "
                    "WHERE AssetStatus.AssetStatusID = Assets.Status) AS AssetStatusDesc, "
                    "Assets.LocationNo, "
                    "(SELECT Location.LocationDescription FROM dict_location Location "
                    "WHERE Location.LocationNo = Assets.LocationNo) AS LocationDescription, "
                    "(SELECT department.DepartmentDescription FROM dict_department department "
                    "WHERE department.DepartmentNo = Assets.DepartmentNo) AS DepartmentDescription, "
                    "(SELECT assetcategories.AssetCategory FROM dict_assetcategories assetcategories "
                    "WHERE assetcategories.AssetCatCode = Assets.AssetCatCode) AS AssetCategory, "
                    "(SELECT employees.FirstName FROM base_employees employees "
                    "WHERE employees.EmployeeNO = Assets.EmployeeNo) AS FirstName, "
                    "Assets.ModelNumber, Assets.Manufacturer, Assets.Warranty_ContractExpiry, "
                    "(SELECT suppliers.SupplierName FROM dict_suppliers suppliers "
                    "WHERE suppliers.SupplierNo = Assets.Contractor) AS SupplierName, "
                    "Assets.DateAcquired, Assets.DataDisposed, Assets.SerialNumber "
                    "FROM base_assets Assets "
                    "WHERE 1=1");
    // The base query ends in "WHERE 1=1" so that every condition can start with " AND ", whichever
    // of them are present. Conditions go in the filter's order.
    st.append(likeCondition(QStringLiteral("Assets.AssetNumber"), f.assetNo));
    st.append(likeCondition(QStringLiteral("Assets.AssetDescription"), f.assetDescription));
    st.append(likeCondition(QStringLiteral("Assets.LocationNo"), f.locationNo));
    st.append(keyLike(QStringLiteral("Assets.LocationNo"),
                      QStringLiteral("SELECT LocationNo FROM dict_location WHERE LocationDescription"),
                      f.locationDescription));
    st.append(likeCondition(QStringLiteral("Assets.DepartmentNo"), f.departmentNo));
    st.append(keyLike(QStringLiteral("Assets.DepartmentNo"),
                      QStringLiteral("SELECT DepartmentNo FROM dict_department WHERE DepartmentDescription"),
                      f.departmentDescription));
    st.append(inCondition(QStringLiteral("Assets.AssetCatCode"), f.categories));
    st.append(keyLike(QStringLiteral("Assets.EmployeeNo"),
                      QStringLiteral("SELECT EmployeeNO FROM base_employees WHERE FirstName"), f.employee));
    st.append(likeCondition(QStringLiteral("Assets.SerialNumber"), f.serialNo));
    st.append(likeCondition(QStringLiteral("Assets.ModelNumber"), f.modelNo));
    st.append(likeCondition(QStringLiteral("Assets.Manufacturer"), f.manufacturer));
    st.append(keyLike(QStringLiteral("Assets.Contractor"),
                      QStringLiteral("SELECT SupplierNo FROM dict_suppliers WHERE SupplierName"),
                      f.contractor));
    // Status codes are numbers; a ticked entry that is not one matches nothing.
    SqlStatement statusIn;
    // An empty status list leaves statusIn with no SQL, so appending it changes nothing. With
    // ticked entries "1" and "3" the fragment reads " AND Assets.Status IN (:sN,:sM)", with 1 and
    // 3 bound to the two new names.
    if (!f.statuses.isEmpty()) {
        QStringList names;
        for (const QString &key : f.statuses) {
            const QString p = placeholder();
            names << p;
            bool ok = false;
            const int code = key.toInt(&ok);
            // A key that does not parse as an integer still gets its own placeholder, so the IN
            // list keeps one name per ticked entry.
            statusIn.bind(p, ok ? QVariant(code) : QVariant(-2147483647));
        }
        statusIn.sql =
            QStringLiteral(" AND Assets.Status IN (") + names.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    st.append(statusIn);
    st.append(dayRangeCondition(QStringLiteral("Assets.Warranty_ContractExpiry"), f.warrantyExpiry));
    st.append(dayRangeCondition(QStringLiteral("Assets.DateAcquired"), f.commissioned));
    st.append(dayRangeCondition(QStringLiteral("Assets.DataDisposed"), f.disposed));
    return st;
}

// With search false the filter is ignored and every location is listed. The LEFT JOIN keeps
// locations whose department has no row.
SqlStatement locationList(const LocationListFilter &f, bool search)
{
    SqlStatement st("SELECT Location.LocationNo, Location.LocationDescription, Location.DeptNo, "
                    "Department.DepartmentDescription "
                    "FROM dict_location Location "
                    "LEFT JOIN dict_department Department ON Location.DeptNo = Department.DepartmentNo ");
    if (!search)
        return st;
    // The base text ends in a space, so the WHERE clause joins cleanly. "1 = 1" lets each
    // following condition start with " AND ".
    st += QStringLiteral(" WHERE 1 = 1 ");
    st.append(likeCondition(QStringLiteral("Location.LocationNo"), f.locationNo));
    st.append(likeCondition(QStringLiteral("Location.LocationDescription"), f.locationDescription));
    st.append(likeCondition(QStringLiteral("Location.DeptNo"), f.departmentNo));
    st.append(likeCondition(QStringLiteral("Department.DepartmentDescription"), f.departmentDescription));
    return st;
}

// The LEFT JOIN keeps orders whose status code has no text row; their status text comes back NULL.
SqlStatement locationWorkOrders(const QString &location)
{
    return SqlStatement(
               "SELECT Workorders.WorkorderNo, WorkStatus.WorkStatus, Workorders.ProblemDescription, "
               "Workorders.DateReceived, Workorders.ActDateStart, Workorders.ActDateEnd, "
               "Workorders.WOLaborCost, Workorders.WODICost, Workorders.WOPartCost "
               "FROM base_workorders Workorders "
               "LEFT JOIN dict_workstatus WorkStatus ON Workorders.WorkStatus = WorkStatus.WorkStatusID "
               "WHERE Workorders.LocationNo = :location")
        .bind(":location", location);
}

// Unlike the asset list, this query uses joins rather than scalar sub-selects.
SqlStatement locationAssets(const QString &location)
{
    // Assets without a status are not listed (inner join on the status).
    return SqlStatement(
               "SELECT assets.AssetNumber, assets.AssetDescription, assetstatus.AssetStatusDesc, "
               "assetcategories.AssetCategory, assets.SerialNumber, assets.ModelNumber, "
               "assets.Manufacturer "
               "FROM base_assets assets "
               "LEFT JOIN dict_assetcategories assetcategories "
               "ON assets.AssetCatCode = assetcategories.AssetCatCode "
               "INNER JOIN dict_assetstatus assetstatus ON assets.Status = assetstatus.AssetStatusID "
               "WHERE assets.LocationNo = :location")
        .bind(":location", location);
}

// The location is matched against the employee's office location, not against a work or asset
// location.
SqlStatement locationEmployees(const QString &location)
{
    return SqlStatement("SELECT employees.EmployeeNO, employees.FirstName, employees.Positions, "
                        "employees.WorkPhone, employees.Housephone, employees.HandPhone "
                        "FROM base_employees employees WHERE employees.OfficeLocation = :location")
        .bind(":location", location);
}

SqlStatement maintenanceHistory(const QString &asset, const DayRange &range, HistoryDay on)
{
    // Each cost that is empty counts as zero, so one missing part does not blank the order's total.
    SqlStatement st(
        "SELECT Assets.AssetNumber AS AssetNo, Assets.Parent AS Parents, Assets.AssetDescription, "
        "Workorders.WorkorderNo, worktype.WorkTypeDescription, WorkStatus.WorkStatus, "
        "Workorders.DateReceived, "
        "Workorders.ProblemDescription, Workorders.ActDateStart, Workorders.ActDateEnd, "
        "COALESCE(Workorders.WOLaborCost, 0) AS WOLaborCost, "
        "COALESCE(Workorders.WODICost, 0) AS WODICost, COALESCE(Workorders.WOPartCost, 0) AS WOPartCost, "
        "COALESCE(Workorders.WODICost, 0) + COALESCE(Workorders.WOPartCost, 0) AS WOMaterialCost, "
        "COALESCE(Workorders.WODICost, 0) + COALESCE(Workorders.WOLaborCost, 0) "
        "+ COALESCE(Workorders.WOPartCost, 0) AS TotalCost "
        "FROM base_assets Assets "
        "LEFT JOIN base_workorders Workorders ON Assets.AssetNumber = Workorders.AssetNo "
        "LEFT JOIN dict_workstatus WorkStatus ON Workorders.WorkStatus = WorkStatus.WorkStatusID "
        "LEFT JOIN dict_worktype worktype ON Workorders.WorkType = worktype.WorkTypeID "
        "WHERE Workorders.WorkStatus = 2");
    // An empty asset number adds no asset condition, so closed orders of every asset are returned.
    if (!asset.isEmpty()) {
        const QString p = placeholder();
        st += QStringLiteral(" AND Assets.AssetNumber = ") + p;
        st.bind(p, asset);
    }
    // The range is applied to the column chosen by on. An open range adds no date condition.
    st.append(dayRangeCondition(on == HistoryDay::Received ? QStringLiteral("Workorders.DateReceived")
                                                           : QStringLiteral("Workorders.ActDateEnd"),
                                range));
    // The ORDER BY must come after all appended conditions, which is why it is added last.
    st += QStringLiteral(" ORDER BY Assets.AssetNumber, Workorders.WorkorderNo");
    return st;
}

} // namespace AssetSearch
