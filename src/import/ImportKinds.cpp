/*
 * Defines the catalogue of importable record kinds. Each kind has its table, its key or unique
 * text column, and columns with English and Chinese header names, examples, descriptions, required
 * flags and lookups into other tables. build assembles the list, typed fills column types and
 * lengths from TableCatalogue, and all caches the result in a function-local static, so pointers
 * from find and column stay valid for the program's life. writeTemplate turns a kind into a
 * starter file for users: a CSV pair, or an xlsx workbook with an example row and a sheet that
 * describes the columns.
 */
#include "import/ImportKinds.h"

#include "data/TableCatalogue.h"
#include "import/CsvReader.h"
#include "import/TableFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <xlsxwriter.h>

namespace
{

// A column of the kind's table.
ImportColumn col(const char *name, const char *cn, const char *example, const char *en, const char *descCn,
                 bool required = false)
{
    // field starts equal to name, so the column maps to the table column of the same name until
    // own clears it. type and length keep ImportColumn's defaults until typed or own sets them.
    ImportColumn c;
    c.name = QString::fromUtf8(name);
    c.nameCn = QString::fromUtf8(cn);
    c.field = c.name;
    c.required = required;
    c.example = QString::fromUtf8(example);
    c.describeEn = QString::fromUtf8(en);
    c.describeCn = QString::fromUtf8(descCn);
    return c;
}

ImportColumn ref(ImportColumn c, const char *table, const char *column, const char *text = "")
{
    // Records the table and column a value must be found in. A third name, when given, is a text
    // column. Every column here that has one describes itself as taking "its number or its text".
    c.refTable = QString::fromUtf8(table);
    c.refColumn = QString::fromUtf8(column);
    c.refText = QString::fromUtf8(text);
    return c;
}

// A column the importer reads itself.
ImportColumn own(ImportColumn c, ColumnType type, int length = 0)
{
    // Clearing field marks the column as one that maps to no table column, so typed skips it and
    // keeps the type and length given here. For example, StepNo of pm-tasks becomes an Integer
    // with no field.
    c.field.clear();
    c.type = type;
    c.length = length;
    return c;
}

// The table's kinds and lengths for its columns.
void typed(ImportKind &k)
{
    // Matching against the catalogue is case-blind. The inner loop does not stop at a match, so
    // the last catalogue entry with that name wins. A field the catalogue does not list keeps its
    // earlier type and length.
    const auto columns = TableCatalogue::columnsOf(k.table);
    for (ImportColumn &c : k.columns) {
        if (c.field.isEmpty())
            continue;
        for (const auto &info : columns)
            if (info.name.compare(c.field, Qt::CaseInsensitive) == 0) {
                c.type = info.type;
                c.length = info.length;
            }
    }
}

// A code list kept on the master screen: its number and description, both required.
ImportKind codeList(const char *name, const char *table, const char *key, const char *keyCn, const char *text,
                    const char *textCn, const char *example, const char *exampleText)
{
    // The number column is also the kind's key, and both columns are required, so each code list
    // imports as a number plus its description.
    ImportKind k;
    k.name = QString::fromUtf8(name);
    k.table = QString::fromUtf8(table);
    k.key = QString::fromUtf8(key);
    k.columns = {col(key, keyCn, example, "The code; new to the list", "编号；不得与已有编号重复", true),
                 col(text, textCn, exampleText, "Its description", "说明", true)};
    return k;
}

// A list whose entries other records store by an autonumber: the entries are appended by their text.
ImportKind textList(const char *name, const char *table, const char *text, const char *textCn,
                    const char *example)
{
    // These kinds set unique rather than key. The single text column is the one that must be new,
    // and the file carries no number column at all.
    ImportKind k;
    k.name = QString::fromUtf8(name);
    k.table = QString::fromUtf8(table);
    k.unique = QString::fromUtf8(text);
    k.columns = {col(text, textCn, example, "The entry; new to the list", "条目；不得与已有条目重复", true)};
    return k;
}

QVector<ImportKind> build()
{
    // Kinds are appended in a fixed order. names() returns them in the same order, and find
    // returns the first case-blind match.
    QVector<ImportKind> kinds;

    ImportKind loc;
    loc.name = QStringLiteral("locations");
    loc.table = QStringLiteral("dict_location");
    loc.key = QStringLiteral("LocationNo");
    // Locations name their department and criticality by the plain key of dict_department and
    // dict_criticality, with no text alternative.
    loc.columns = {
        col("LocationNo", "位置编号", "L-100", "Location number; new", "位置编号；不得重复", true),
        col("LocationDescription", "位置说明", "Boiler house", "Description", "说明", true),
        ref(col("DeptNo", "部门编号", "", "Department (its number)", "所属部门编号"), "dict_department",
            "DepartmentNo"),
        ref(col("LocCriticality", "重要性", "", "Criticality", "重要性"), "dict_criticality", "Criticality"),
        col("NotetoTech", "给技术员的说明", "", "Notes to the technician", "给技术员的说明"),
    };
    kinds << loc;

    ImportKind assets;
    assets.name = QStringLiteral("assets");
    assets.table = QStringLiteral("base_assets");
    assets.key = QStringLiteral("AssetNumber");
    // Parent is the only asset column taken out of the table mapping, as Text of 50 with no
    // lookup. Its value may name an asset of this same file as well as one in the database.
    // LocationNo is required and looked up in dict_location.
    assets.columns = {
        col("AssetNumber", "资产编号", "P-101", "Asset number; new", "资产编号；不得重复", true),
        col("AssetDescription", "资产说明", "Feed pump 1", "Description", "说明", true),
        ref(col("LocationNo", "位置编号", "L-100", "Location (its number)", "所在位置编号", true),
            "dict_location", "LocationNo"),
        own(col("Parent", "上级资产", "",
                "Parent asset: an asset of the database or of this file, in any row",
                "上级资产编号：数据库中或本文件任一行的资产"),
            ColumnType::Text, 50),
        ref(col("DepartmentNo", "部门编号", "", "Department (its number)", "部门编号"), "dict_department",
            "DepartmentNo"),
        ref(col("AssetCatCode", "资产类别", "", "Asset category (its code)", "资产类别编号"),
            "dict_assetcategories", "AssetCatCode"),
        ref(col("Status", "资产状态", "", "Asset status: its number or its text", "资产状态：编号或名称"),
            "dict_assetstatus", "AssetStatusID", "AssetStatusDesc"),
        ref(col("Criticality", "重要性", "", "Criticality", "重要性"), "dict_criticality", "Criticality"),
        ref(col("EmployeeNo", "负责员工", "", "Authorised employee (number)", "负责员工编号"),
            "base_employees", "EmployeeNO"),
        col("Manufacturer", "制造商", "", "Manufacturer", "制造商"),
        col("SerialNumber", "序列号", "", "Serial number", "序列号"),
        col("ModelNumber", "型号", "", "Model number", "型号"),
        ref(col("Vendor", "供应商", "", "Vendor (supplier number)", "供应商编号"), "dict_suppliers",
            "SupplierNo"),
        col("PurchasePrice", "购置价格", "1200.50", "Purchase price", "购置价格"),
        col("DateAcquired", "启用日期", "2024-03-15", "Date commissioned (YYYY-MM-DD)",
            "启用日期（年-月-日）"),
        col("EstLife", "预计寿命", "", "Estimated life (whole number)", "预计寿命（整数）"),
        col("CurrentValue", "现值", "", "Current value", "现值"),
        col("DataDisposed", "报废日期", "", "Date disposed", "报废日期"),
        ref(col("Contractor", "承包商", "", "Contractor (supplier number)", "承包商（供应商编号）"),
            "dict_suppliers", "SupplierNo"),
        ref(col("Warranty_Contract", "保修/合同类型", "", "Warranty or contract kind: number or text",
                "保修/合同类型：编号或名称"),
            "dict_warrantycontract", "Warranty_contractID", "Warranty_contract"),
        col("Warranty_ContractExpiry", "保修/合同到期日", "", "Warranty or contract expiry",
            "保修/合同到期日"),
        col("Warranty_ContractNotes", "保修/合同备注", "", "Warranty or contract notes", "保修/合同备注"),
        col("Comments", "资产备注", "", "Asset notes", "资产备注"),
        ref(col("PartsListNo", "物料清单", "", "Bill of materials (its number)", "物料清单编号"),
            "dict_partslist", "PartsListNo"),
        col("NotesToTech", "给技术员的说明", "", "Notes to the technician", "给技术员的说明"),
    };
    // Twenty nameplate columns, NameplateInfo1 to NameplateInfo20, are built directly rather than
    // through col. They set no example, and their field equals their name, so typed types them
    // from base_assets.
    for (int i = 1; i <= 20; ++i) {
        ImportColumn c;
        c.name = c.field = QStringLiteral("NameplateInfo%1").arg(i);
        c.nameCn = QStringLiteral("铭牌信息%1").arg(i);
        c.describeEn = QStringLiteral("Nameplate line %1").arg(i);
        c.describeCn = QStringLiteral("铭牌第%1行").arg(i);
        assets.columns << c;
    }
    // Five document pairs follow, each path column directly before its description column:
    // Extfile1, ExtDesc1, Extfile2, ExtDesc2 and so on to 5.
    for (int i = 1; i <= 5; ++i) {
        ImportColumn f;
        f.name = f.field = QStringLiteral("Extfile%1").arg(i);
        f.nameCn = QStringLiteral("文档%1").arg(i);
        f.describeEn = QStringLiteral("Document %1: its file path").arg(i);
        f.describeCn = QStringLiteral("文档%1的文件路径").arg(i);
        ImportColumn d;
        d.name = d.field = QStringLiteral("ExtDesc%1").arg(i);
        d.nameCn = QStringLiteral("文档说明%1").arg(i);
        d.describeEn = QStringLiteral("Description of document %1").arg(i);
        d.describeCn = QStringLiteral("文档%1的说明").arg(i);
        assets.columns << f << d;
    }
    kinds << assets;

    ImportKind parts;
    parts.name = QStringLiteral("parts");
    parts.table = QStringLiteral("base_stockcode");
    parts.key = QStringLiteral("StockNo");
    // All part columns map to base_stockcode fields of the same name. AttrGroup, Status and
    // Location are checked against their dictionary tables by code alone, since none of the three
    // has a text alternative.
    parts.columns = {
        col("StockNo", "零件编号", "BRG-6204", "Part number; new", "零件编号；不得重复", true),
        col("StockDescription", "零件说明", "Ball bearing 6204", "Description", "说明", true),
        col("Specification", "规格", "", "Specification", "规格"),
        col("Manufacturer", "制造商", "", "Manufacturer", "制造商"),
        col("UOM", "单位", "pcs", "Unit of measure", "计量单位"),
        ref(col("AttrGroup", "属性组", "", "Attribute group", "属性组"), "dict_attrgroup", "Attr"),
        col("Price2", "标准价格", "12.50", "Standard price", "标准价格"),
        col("Notes", "备注", "", "Notes", "备注"),
        ref(col("Status", "状态", "A", "Part status code", "零件状态代码"), "dict_stocksatus", "StockStatus"),
        ref(col("Location", "库位", "", "Store bin", "库位"), "dict_partlocation", "PartLocNo"),
        col("MaxLevel", "最高库存", "20", "Max level", "最高库存"),
        col("Minimun", "再订货点", "8", "Reorder level", "再订货点"),
        col("MinLevel", "最低库存", "4", "Min level", "最低库存"),
        col("LeadTime", "交货期（天）", "", "Lead time in days (whole number)", "交货期（天，整数）"),
        col("AN", "允许负库存", "No", "Allow a negative balance: Yes or No", "允许负库存：是或否"),
    };
    kinds << parts;

    ImportKind employees;
    employees.name = QStringLiteral("employees");
    employees.table = QStringLiteral("base_employees");
    employees.key = QStringLiteral("EmployeeNO");
    // Every employee column maps to a base_employees field and takes its type from the catalogue,
    // the Yes/No rights included. Category is required and looked up by its number in
    // dict_category.
    employees.columns = {
        col("EmployeeNO", "员工编号", "E-100", "Employee number; new", "员工编号；不得重复", true),
        col("FirstName", "姓名", "Li Ming", "Name", "姓名", true),
        col("LastName", "姓", "", "Last name", "姓"),
        col("Positions", "职位", "", "Position", "职位"),
        ref(col("DepartmentNo", "部门编号", "", "Department (its number)", "部门编号"), "dict_department",
            "DepartmentNo"),
        ref(col("Category", "类别", "1", "Category: 1 technician, 2 requester", "类别：1 技术员，2 申请人",
                true),
            "dict_category", "categoryNo"),
        col("Extension", "分机", "", "Extension", "分机"),
        col("WorkPhone", "工作电话", "", "Work phone", "工作电话"),
        col("HandPhone", "手机", "", "Mobile phone", "手机"),
        col("Housephone", "家庭电话", "", "Home phone", "家庭电话"),
        col("Email", "电子邮件", "", "E-mail", "电子邮件"),
        col("Fax", "传真", "", "Fax", "传真"),
        col("Address", "地址", "", "Address", "地址"),
        ref(col("OfficeLocation", "办公位置", "", "Office location (location number)", "办公位置编号"),
            "dict_location", "LocationNo"),
        col("HourlySalary", "小时工资", "", "Hourly rate", "小时工资"),
        col("OverTime1", "加班费率1", "", "Overtime rate 1", "加班费率1"),
        col("OverTime2", "加班费率2", "", "Overtime rate 2", "加班费率2"),
        col("OverTime3", "加班费率3", "", "Overtime rate 3", "加班费率3"),
        col("UserID", "用户名", "", "User name for signing in (a password is set on the employee screen)",
            "登录用户名（密码在员工界面设置）"),
        col("Adjustment", "可调整库存", "", "Right: stock adjustments (Yes/No)", "权限：库存调整（是/否）"),
        col("POAuth", "可批准采购单", "", "Right: authorise purchase orders (Yes/No)",
            "权限：批准采购单（是/否）"),
        col("POAmt", "采购批准限额", "", "Purchase order authorisation limit", "采购单批准限额"),
        col("AWRO", "可批准工作申请", "", "Right: approve work requests (Yes/No)",
            "权限：批准工作申请（是/否）"),
        col("HideCost", "隐藏成本", "", "Costs hidden from this user (Yes/No)", "对该用户隐藏成本（是/否）"),
        col("can_issue", "可发料", "", "Right: issue parts (Yes/No)", "权限：发料（是/否）"),
        col("can_return", "可退料", "", "Right: return parts (Yes/No)", "权限：退料（是/否）"),
        col("wo_assign", "可被派工", "", "May be assigned work (Yes/No)", "可被派工（是/否）"),
        col("can_assign", "可派工", "", "Right: assign work (Yes/No)", "权限：派工（是/否）"),
        col("ReadOnly", "只读", "", "Read-only user (Yes/No)", "只读用户（是/否）"),
        col("allow_wo_close", "可关闭工单", "", "Right: close work orders (Yes/No)",
            "权限：关闭工单（是/否）"),
        col("allow_po_reopen", "可重开采购单", "", "Right: reopen purchase orders (Yes/No)",
            "权限：重开采购单（是/否）"),
        col("allow_wo_gen", "可生成工单", "", "Right: generate PM work orders (Yes/No)",
            "权限：生成预防性维护工单（是/否）"),
    };
    kinds << employees;

    ImportKind suppliers;
    suppliers.name = QStringLiteral("suppliers");
    suppliers.table = QStringLiteral("dict_suppliers");
    suppliers.key = QStringLiteral("SupplierNo");
    // Suppliers have only plain columns: the number and name are required, and everything else is
    // free text typed by the catalogue.
    suppliers.columns = {
        col("SupplierNo", "供应商编号", "S-100", "Supplier number; new", "供应商编号；不得重复", true),
        col("SupplierName", "供应商名称", "Acme Pumps", "Name", "名称", true),
        col("ContactName", "联系人", "", "Contact", "联系人"),
        col("ContactTitle", "联系人职务", "", "Contact's title", "联系人职务"),
        col("Address", "地址", "", "Address", "地址"),
        col("City", "城市", "", "City", "城市"),
        col("PostalCode", "邮编", "", "Postal code", "邮编"),
        col("StateOrProvince", "省/州", "", "State or province", "省/州"),
        col("Country", "国家", "", "Country", "国家"),
        col("PhoneNumber", "电话", "", "Phone", "电话"),
        col("FaxNumber", "传真", "", "Fax", "传真"),
        col("Services", "服务", "", "Services", "服务"),
        col("Email", "电子邮件", "", "E-mail", "电子邮件"),
    };
    kinds << suppliers;

    // Five code lists share the codeList shape, differing only in table, column names and
    // examples.
    kinds << codeList("departments", "dict_department", "DepartmentNo", "部门编号", "DepartmentDescription",
                      "部门说明", "MNT", "Maintenance")
          << codeList("failure-causes", "dict_failurecause", "FailureCauseCode", "故障代码",
                      "FailureCauseDescription", "故障说明", "BRG", "Bearing worn")
          << codeList("asset-categories", "dict_assetcategories", "AssetCatCode", "资产类别编号",
                      "AssetCategory", "资产类别说明", "PUMP", "Pumps")
          << codeList("bom-lists", "dict_partslist", "PartsListNo", "物料清单编号", "PartsListDescription",
                      "物料清单说明", "BOM-1", "Pump spares")
          << codeList("cost-centres", "dict_costcenter", "CostCenterNo", "成本中心编号", "CostCenterName",
                      "成本中心说明", "CC-10", "Production");
    // Criticality has a single required column that is both the key and the text, so it does not
    // fit codeList or textList and is built here.
    ImportKind criticality;
    criticality.name = QStringLiteral("criticality");
    criticality.table = QStringLiteral("dict_criticality");
    criticality.key = QStringLiteral("Criticality");
    criticality.columns = {col("Criticality", "重要性", "High", "The entry; new", "条目；不得重复", true)};
    kinds << criticality;
    // Eight text lists follow. Each sets unique to its text column and has no key.
    kinds << textList("work-types", "dict_worktype", "WorkTypeDescription", "工作类型", "Inspection")
          << textList("work-priorities", "dict_workpriority", "WorkPriority", "优先级", "Urgent")
          << textList("work-trades", "dict_worktrade", "WorkTrade", "工种", "Electrical")
          << textList("payment-terms", "dict_payterms", "PaymentDescription", "付款条件", "30 days net")
          << textList("warranty-contracts", "dict_warrantycontract", "Warranty_contract", "保修/合同类型",
                      "Service contract")
          << textList("asset-statuses", "dict_assetstatus", "AssetStatusDesc", "资产状态", "Standby")
          << textList("attribute-groups", "dict_attrgroup", "Attr", "属性组", "Bearings")
          << textList("part-locations", "dict_partlocation", "PartLocNo", "库位", "A-01-02");

    // A task over several rows: its own columns on any of them, one step, material or assignee a row.
    ImportKind tasks;
    // The task number repeats across a task's rows. StepNo, StepDescription, PartNo, PartQty and
    // EmployeeNo have no field and are typed here. PartNo and EmployeeNo still carry lookups into
    // base_stockcode and base_employees.
    tasks.name = QStringLiteral("pm-tasks");
    tasks.table = QStringLiteral("pm_PMChecklist");
    tasks.key = QStringLiteral("ChecklistNo");
    tasks.columns = {
        col("ChecklistNo", "任务编号", "PM-PUMP-M", "PM task number; new. A task's rows share it",
            "预防性维护任务编号；不得重复。同一任务的各行使用相同编号", true),
        col("CheckListName", "任务名称", "Monthly pump check", "Name", "名称"),
        col("EstimatedLaborHours", "预计工时", "1.5", "Estimated labour hours", "预计工时"),
        col("Tasks", "任务说明", "", "Description of the task", "任务说明"),
        ref(col("SafetyNo", "安全说明编号", "", "Safety instruction (its number)", "安全说明编号"),
            "dict_safetyins", "Safety_Ins_No"),
        col("SafetyDesc", "安全说明", "", "Safety notes", "安全说明"),
        own(col("StepNo", "步骤序号", "1", "Step number, unique within the task",
                "步骤序号，同一任务内不得重复"),
            ColumnType::Integer),
        own(col("StepDescription", "步骤说明", "Check the seal for leaks", "What the step does", "步骤内容"),
            ColumnType::Memo),
        ref(own(col("PartNo", "零件编号", "", "Part the task uses (one a row)", "任务所需零件（每行一个）"),
                ColumnType::Text, 255),
            "base_stockcode", "StockNo"),
        own(col("PartQty", "零件数量", "", "Quantity of that part (whole number)", "该零件的数量（整数）"),
            ColumnType::Integer),
        ref(own(col("EmployeeNo", "指派员工", "", "Employee the task is assigned to (one a row)",
                    "指派的员工编号（每行一个）"),
                ColumnType::Text, 50),
            "base_employees", "EmployeeNO"),
    };
    kinds << tasks;

    // A schedule of any kind: the kind's own inputs, the dates the schedule screens derive from them.
    ImportKind schedules;
    // TypePMgen and PMActive have no field and are typed Integer and YesNo here. All other
    // schedule columns map to pm_PMSchedule and take their types from the catalogue. FreqUnits is
    // looked up in dict_frequencyunit by Days, with Name as its text alternative.
    schedules.name = QStringLiteral("pm-schedules");
    schedules.table = QStringLiteral("pm_PMSchedule");
    schedules.key = QStringLiteral("PMNo");
    schedules.columns = {
        col("PMNo", "计划编号", "PMS-P101-M", "PM schedule number; new", "预防性维护计划编号；不得重复",
            true),
        col("PMName", "计划名称", "Pump P-101 monthly check", "Name (the problem text of its work orders)",
            "名称（生成工单的问题说明）", true),
        own(col("TypePMgen", "计划类型", "1",
                "Kind: 1 interval from the schedule, 2 interval from the actual completion, 3 a weekday of "
                "the month, 4 by month, 5 by month (monthly work period)",
                "类型：1 固定间隔（按计划），2 固定间隔（按实际完成），3 每月第几周星期几，4 按月，"
                "5 按月（工作期一个月）",
                true),
            ColumnType::Integer),
        ref(col("AssetNo", "资产编号", "P-101", "Asset the schedule is for (or a location)",
                "计划所属资产（或填位置）"),
            "base_assets", "AssetNumber"),
        ref(col("PhyLocationNo", "位置编号", "", "Location the schedule is for (or an asset)",
                "计划所属位置（或填资产）"),
            "dict_location", "LocationNo"),
        ref(col("ChecklistNo", "任务编号", "PM-PUMP-M", "PM task (its number)", "预防性维护任务编号", true),
            "pm_PMChecklist", "ChecklistNo"),
        ref(col("WorkTypeID", "工作类型", "", "Work type of its work orders: number or text (2 when empty)",
                "工单的工作类型：编号或名称（空为 2）"),
            "dict_worktype", "WorkTypeID", "WorkTypeDescription"),
        ref(col("PMWOTrade", "工种", "Mechanical", "Work trade of its work orders: number or text",
                "工单的工种：编号或名称", true),
            "dict_worktrade", "WorkTradeID", "WorkTrade"),
        ref(col("FreqUnits", "频率单位", "Week", "Kinds 1 and 2: the frequency unit, its days or its name",
                "类型 1、2：频率单位（天数或名称）"),
            "dict_frequencyunit", "Days", "Name"),
        col("Frequency", "频率", "1",
            "Units (kinds 1, 2) or months (kinds 3-5) between occurrences; 1 when empty",
            "间隔的单位数（类型 1、2）或月数（类型 3-5）；空为 1"),
        col("PeriodDays", "工作期（天）", "1", "Work period in days; 1 when empty", "工作期（天）；空为 1"),
        col("TargetStartDate", "目标开始日期", "2027-03-10",
            "Target start of the first occurrence (kinds 1, 2, 4, 5); after the last generated day",
            "第一次的目标开始日期（类型 1、2、4、5）；须在最后生成日之后"),
        col("WeekofMonth", "第几周", "", "Kind 3: week of the month, 0 first, 1-3 second to fourth, 4 last",
            "类型 3：第几周，0 第一周，1-3 第二至第四周，4 最后一周"),
        col("DayofWeek", "星期几", "", "Kind 3: weekday, 1 Monday … 7 Sunday",
            "类型 3：星期几，1 星期一 … 7 星期日"),
        col("YearNew", "首次年份", "", "Kind 3: year of the first occurrence", "类型 3：第一次的年份"),
        col("MonthNew", "首次月份", "", "Kind 3: month of the first occurrence", "类型 3：第一次的月份"),
        own(col("PMActive", "启用", "Yes", "Active: Yes or No (Yes when empty)", "启用：是或否（空为是）"),
            ColumnType::YesNo),
    };
    kinds << schedules;

    // A meter of either type, with the time-based part of an incremental meter.
    ImportKind meters;
    // One row holds the threshold columns and the incremental ones side by side. MeterType, PMType
    // and TimeBased have no field and are typed Integer, Integer and YesNo. The three task columns
    // look up pm_PMChecklist.
    meters.name = QStringLiteral("meters");
    meters.table = QStringLiteral("pm_PMMeters");
    meters.key = QStringLiteral("MeterNo");
    meters.columns = {
        col("MeterNo", "仪表编号", "M-P101-H", "Meter number; new", "仪表编号；不得重复", true),
        col("MeterDescription", "仪表说明", "Running hours of P-101", "Description", "说明", true),
        ref(col("AssetNo", "资产编号", "P-101", "Asset the meter belongs to", "仪表所属资产", true),
            "base_assets", "AssetNumber"),
        ref(col("PMWOTrade", "工种", "Mechanical", "Work trade of its work orders: number or text",
                "工单的工种：编号或名称", true),
            "dict_worktrade", "WorkTradeID", "WorkTrade"),
        col("Units", "单位", "h", "Unit of the readings", "读数单位", true),
        own(col("MeterType", "仪表类型", "2", "1 threshold meter, 2 incremental meter (2 when empty)",
                "1 阈值仪表，2 增量仪表（空为 2）"),
            ColumnType::Integer),
        own(col("PMType", "维护方式", "1",
                "1 actual PM (after the last PM is completed), 2 scheduled PM; threshold meters are 1 "
                "(1 when empty)",
                "1 按实际完成，2 按计划；阈值仪表只能为 1（空为 1）"),
            ColumnType::Integer),
        col("Lowerlimit", "下限", "", "Threshold: the lower limit", "阈值：下限"),
        col("UpperLimit", "上限", "", "Threshold: the upper limit, above the lower",
            "阈值：上限，须大于下限"),
        ref(col("PMLowTaskNo", "低于下限任务", "", "Threshold: PM task below the band",
                "阈值：低于下限时的任务"),
            "pm_PMChecklist", "ChecklistNo"),
        ref(col("PMUppTaskNo", "高于上限任务", "", "Threshold: PM task above the band",
                "阈值：高于上限时的任务"),
            "pm_PMChecklist", "ChecklistNo"),
        col("StartMeterReading", "起始读数", "1000", "Incremental: first reading", "增量：起始读数"),
        col("IncFreq", "增量", "250", "Incremental: units between PMs", "增量：两次维护之间的读数差"),
        ref(col("PMIncTaskNo", "增量任务", "PM-PUMP-M", "Incremental: PM task", "增量：维护任务"),
            "pm_PMChecklist", "ChecklistNo"),
        col("LastPMreading", "上次维护读数", "1000", "Incremental: reading at the last PM",
            "增量：上次维护时的读数"),
        own(col("TimeBased", "按时间", "No", "Incremental: also due by date (Yes/No)",
                "增量：同时按时间（是/否）"),
            ColumnType::YesNo),
        ref(col("FreqUnits", "频率单位", "", "Time based: the frequency unit, its days or its name",
                "按时间：频率单位（天数或名称）"),
            "dict_frequencyunit", "Days", "Name"),
        col("Frequency", "频率", "", "Time based: units between PMs", "按时间：间隔的单位数"),
        col("PeriodDays", "工作期（天）", "", "Time based: work period in days", "按时间：工作期（天）"),
        col("TargetStartDate", "目标开始日期", "", "Time based: target start, not before today",
            "按时间：目标开始日期，不早于今天"),
        own(col("PMActive", "启用", "Yes", "Active: Yes or No (Yes when empty)", "启用：是或否（空为是）"),
            ColumnType::YesNo),
    };
    kinds << meters;

    // stock-movements sets no table, key or unique column. Every column is therefore typed by
    // hand, and the typing loop below skips this kind.
    ImportKind moves;
    moves.name = QStringLiteral("stock-movements");
    moves.columns = {
        own(col("StockNo", "零件编号", "BRG-6204", "Part number", "零件编号", true), ColumnType::Text, 255),
        own(col("Date", "日期", "2024-03-15", "Date of the movement", "日期", true), ColumnType::DateTime),
        own(col("Kind", "类型", "receipt", "receipt, issue, return or adjustment (or 入库, 发料, 退库, 调整)",
                "receipt、issue、return 或 adjustment（或 入库、发料、退库、调整）", true),
            ColumnType::Text, 20),
        own(col("Quantity", "数量", "10", "Quantity; an adjustment is signed", "数量；调整可为负数", true),
            ColumnType::Money),
        own(col("UnitPrice", "单价", "12.50", "Unit price of a receipt", "入库单价"), ColumnType::Money),
        own(col("WorkOrderNo", "工单号", "", "Work order of an issue or return", "发料或退库的工单号"),
            ColumnType::Text, 50),
        own(col("Department", "部门", "", "Department of an issue or return", "发料或退库的部门"),
            ColumnType::Text, 50),
        own(col("Vendor", "供应商", "", "Supplier of a receipt", "入库的供应商"), ColumnType::Text, 50),
        own(col("PONo", "采购单号", "", "Purchase order of a receipt", "入库的采购单号"), ColumnType::Text,
            50),
        own(col("Remarks", "备注", "Opening balance", "Remarks", "备注"), ColumnType::Memo),
    };
    kinds << moves;

    // Typing runs once, after every kind is built, and only for kinds with a table. That is why
    // col leaves the type unset.
    for (ImportKind &k : kinds)
        if (!k.table.isEmpty())
            typed(k);
    return kinds;
}

void writeCsv(const QString &path, const QVector<QStringList> &rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw TableFileError{QStringLiteral("cannot write %1: %2").arg(path, f.errorString())};
    QByteArray out("\xEF\xBB\xBF"); // spreadsheet programs read UTF-8 only with its mark
    // Each cell is quoted as the comma separator needs, and each row ends with CR LF. The whole
    // file goes out in one write.
    for (const QStringList &row : rows) {
        QStringList cells;
        for (const QString &c : row)
            cells << CsvReader::quoted(c);
        out += cells.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    // Comparing the bytes written with out.size() catches a partial write, and a failed flush
    // throws as well.
    if (f.write(out) != out.size() || !f.flush())
        throw TableFileError{QStringLiteral("cannot write %1: %2").arg(path, f.errorString())};
}

QVector<QStringList> descriptionRows(const ImportKind &kind)
{
    // The first row is a bilingual header. Each column then adds one row, whose Required cell
    // holds "Yes / 是" only when the column is required.
    QVector<QStringList> rows{{QStringLiteral("Column"), QStringLiteral("列名"), QStringLiteral("Required"),
                               QStringLiteral("Description"), QStringLiteral("说明")}};
    for (const ImportColumn &c : kind.columns)
        rows << QStringList{c.name, c.nameCn, c.required ? QStringLiteral("Yes / 是") : QString(),
                            c.describeEn, c.describeCn};
    return rows;
}

bool isDateColumn(const ImportColumn &c)
{
    return c.type == ColumnType::DateTime;
}

bool isNumberColumn(const ImportColumn &c)
{
    // Used to decide whether an example is written to the workbook as a number rather than a
    // string.
    return c.type == ColumnType::Money || c.type == ColumnType::Double || c.type == ColumnType::Integer ||
           c.type == ColumnType::SmallInt;
}

} // namespace

const ImportColumn *ImportKind::column(const QString &header) const
{
    // A header matches a column's English or Chinese name, ignoring case and surrounding blanks.
    // The first match in column order wins, and an unknown header gives null. The pointer points
    // into this kind's column list.
    const QString h = header.trimmed();
    for (const ImportColumn &c : columns)
        if (c.name.compare(h, Qt::CaseInsensitive) == 0 || c.nameCn.compare(h, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

namespace ImportKinds
{

const QVector<ImportKind> &all()
{
    // The static is built on the first call, once even with several threads under C++11 rules, and
    // is never rebuilt. That keeps the pointers from find and column valid.
    static const QVector<ImportKind> kinds = build();
    return kinds;
}

const ImportKind *find(const QString &name)
{
    // Names compare case-blind, so "Assets" finds assets. An unknown name gives null.
    for (const ImportKind &k : all())
        if (k.name.compare(name, Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

QStringList names()
{
    QStringList n;
    for (const ImportKind &k : all())
        n << k.name;
    return n;
}

void writeTemplate(const ImportKind &kind, const QString &path)
{
    // The header row uses the English column names only. The example row has an empty cell
    // wherever a column has no example.
    QStringList header, example;
    for (const ImportColumn &c : kind.columns) {
        header << c.name;
        example << c.example;
    }
    const QFileInfo info(path);
    // A .csv path, in any case, gets two files: the template and a description file beside it. For
    // example, dir/assets.csv also writes dir/assets.columns.csv. Any other suffix is written as
    // an xlsx workbook.
    if (info.suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0) {
        writeCsv(path, {header, example});
        writeCsv(info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".columns.csv"),
                 descriptionRows(kind));
        return;
    }
    // encodeName turns the path into local 8-bit file-system bytes for the library's C interface.
    // A null workbook throws.
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb)
        throw TableFileError{QStringLiteral("cannot write %1").arg(path)};
    // Sheet names are cut to 31 characters, the worksheet name limit. "stock-movements" at 15 fits
    // whole.
    lxw_worksheet *sheet = workbook_add_worksheet(wb, kind.name.left(31).toUtf8().constData());
    lxw_format *bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    // Every column is 18 wide with its name in bold in row 0. Row 1 gets the example, if the
    // column has one.
    for (int i = 0; i < kind.columns.size(); ++i) {
        const ImportColumn &c = kind.columns.at(i);
        worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), 18, nullptr);
        worksheet_write_string(sheet, 0, lxw_col_t(i), c.name.toUtf8().constData(), bold);
        if (c.example.isEmpty())
            continue;
        // The example's type decides the cell. An ISO date in a DateTime column becomes a real
        // date cell shown as yyyy-mm-dd. "1200.50" becomes a number if PurchasePrice is typed
        // Money or Double. "P-101" fails both tests and is written as a string.
        const QDate d = QDate::fromString(c.example, Qt::ISODate);
        bool number = false;
        const double v = c.example.toDouble(&number);
        if (isDateColumn(c) && d.isValid()) {
            // Time fields are zero, so the cell holds the date alone.
            lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
            worksheet_write_datetime(sheet, 1, lxw_col_t(i), &dt, date);
        } else if (isNumberColumn(c) && number) {
            worksheet_write_number(sheet, 1, lxw_col_t(i), v, nullptr);
        } else {
            worksheet_write_string(sheet, 1, lxw_col_t(i), c.example.toUtf8().constData(), nullptr);
        }
    }
    // The second sheet, "Columns", repeats descriptionRows with its header row in bold.
    lxw_worksheet *columns = workbook_add_worksheet(wb, "Columns");
    const QVector<QStringList> rows = descriptionRows(kind);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            worksheet_write_string(columns, lxw_row_t(r), lxw_col_t(c), rows.at(r).at(c).toUtf8().constData(),
                                   r == 0 ? bold : nullptr);
    // Name, Chinese name and Required are 18 wide, and the two description columns are 50.
    worksheet_set_column(columns, 0, 2, 18, nullptr);
    worksheet_set_column(columns, 3, 4, 50, nullptr);
    // workbook_close writes the file and frees the workbook and its formats. Any result other than
    // LXW_NO_ERROR throws.
    if (workbook_close(wb) != LXW_NO_ERROR)
        throw TableFileError{QStringLiteral("cannot write %1").arg(path)};
}

} // namespace ImportKinds
