/*
 * Prints work-order sheets for a range of order numbers, and job-plan and safety sheets for a
 * single record. build makes one SheetState and shares it with the main data source (SheetData)
 * and with every sub-list and computed value. SheetState reads the orders view 200 at a time and,
 * for each chunk, loads the child rows of that chunk's number range into hashes keyed by the
 * normalised order number. The Layout decides which child queries run and which bands exist: Full
 * prints recorded parts, labour and costs; the PM layouts print blank tables, task lines and
 * materials; Batch prints details only. A child lookup only answers for orders of the current
 * chunk, so it must run while the main source is on that order.
 */
#include "reports/WorkOrderSheet.h"

#include "data/Company.h"
#include "data/DbError.h"
#include "data/Money.h"
#include "data/SqlExec.h"
#include "report/Report.h"
#include "report/ReportLayouts.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace WorkOrderSheet
{

namespace
{

// The form whose caption rows every work-order sheet takes first.
const QString kSheetForm = QStringLiteral("FrmWorkOrdersPrint2");

// Orders read per chunk: their child rows come in one statement per kind.
constexpr int kChunk = 200;

// Column 0 must stay WorkorderNo: loadChunk takes the last order of a chunk from it.
const char *const kOrderColumns =
    "WorkorderNo, WorkStatus, WorkTrade, WorkTypeDescription, WorkPriority, Recievedby, DateReceived, "
    "DateRequired, PMTarStartDate, PMTarCompDate, Requester, WorkPhone, AssetNo, AssetDescription, TaskNo, "
    "CheckListName, LocationNo, LocationDescription, ProblemDescription, NotesToTech, NotetoTech, "
    "FailureCauseCode, FailureCauseDescription, CauseDescription, ActionTaken, PreventionTaken, SafetyNo, "
    "Safety_Ins, SafetyDesc, JobPlanNo, Job_Plan_Name, JobPlanDesc";

// Parts used: each part's issues to the order less all its returns from the same order, summed per order
// and part, so a part returned twice prints once with the right quantity; then the direct charges.
const char *const kPartsUsed =
    "SELECT i.WONo, i.StockNo AS SNo, sc.StockDescription AS TransDesc, 'I' AS TransType, "
    "sc.UOM AS UnitMeasure, i.Qty - COALESCE(r.Qty, 0) AS QtyUsed, i.Cost, 0 AS Seq "
    "FROM (SELECT WONo, StockNo, SUM(QtyIssue) AS Qty, SUM(QtyIssue * Price3) AS Cost FROM wo_issue "
    "WHERE WONo >= :a1 AND WONo <= :b1 GROUP BY WONo, StockNo) i "
    "LEFT JOIN (SELECT WONo, StockNo, SUM(Qty) AS Qty FROM wo_return "
    "WHERE WONo >= :a2 AND WONo <= :b2 GROUP BY WONo, StockNo) r "
    "ON r.WONo = i.WONo AND r.StockNo = i.StockNo "
    "LEFT JOIN base_stockcode sc ON sc.StockNo = i.StockNo "
    "UNION ALL "
    "SELECT d.WONo, NULL, d.StockDesc, 'D', NULL, d.Qty, d.Qty * d.Price, d.DirectID FROM wo_Direct d "
    "WHERE d.WONo >= :a3 AND d.WONo <= :b3 "
    "ORDER BY 1, 4 DESC, 2, 8";

// The value of the returns, at the return price, summed per order. costs() subtracts it from the
// issued parts cost, which kPartsUsed gives before returns.
const char *const kReturnCost = "SELECT WONo, SUM(Qty * RetPrice) FROM wo_return "
                                "WHERE WONo >= :a AND WONo <= :b GROUP BY WONo";

// Column 0 keys the rows by order, and column 2, the first name, is what assignedNames prints.
const char *const kAssignments =
    "SELECT AssignTo.WONo, AssignTo.EmpNo, employees.FirstName, AssignTo.StartDate, AssignTo.EndDate "
    "FROM wo_AssignTo AssignTo LEFT JOIN base_employees employees ON AssignTo.EmpNo = employees.EmployeeNO "
    "WHERE AssignTo.WONo >= :a AND AssignTo.WONo <= :b ORDER BY AssignTo.WONo, AssignTo.EmpNo, "
    "AssignTo.AssId";

// costs() reads column 10, TotCost, so the column order here must stay as it is.
const char *const kLabour =
    "SELECT workorderlabor.WorkorderNo, workorderlabor.EmployeeNo, employees.FirstName, "
    "workorderlabor.StartDate, workorderlabor.EndDate, workorderlabor.HourlySalary, "
    "workorderlabor.OverTime1, "
    "workorderlabor.OverTime2, workorderlabor.OverTime3, workorderlabor.TotHour, workorderlabor.TotCost "
    "FROM base_workorderlabor workorderlabor "
    "LEFT JOIN base_employees employees ON workorderlabor.EmployeeNo = employees.EmployeeNO "
    "WHERE workorderlabor.WorkorderNo >= :a AND workorderlabor.WorkorderNo <= :b "
    "ORDER BY workorderlabor.WorkorderNo, workorderlabor.EmployeeNo, workorderlabor.WorkorderLaborID";

// The inner join leaves out orders with no task number or with an empty task list; those orders
// get no task lines.
const char *const kTaskLines =
    "SELECT workorders.WorkorderNo, tasklist.SqNo, tasklist.TaskDesc FROM base_workorders workorders "
    "INNER JOIN pm_tasklist tasklist ON tasklist.CheckListNo = workorders.TaskNo "
    "WHERE workorders.WorkorderNo >= :a AND workorders.WorkorderNo <= :b "
    "ORDER BY workorders.WorkorderNo, tasklist.SqNo";

// As with the task lines, only orders whose task has checklist parts get rows; a part with no
// stock code row has a null description.
const char *const kMaterials =
    "SELECT workorders.WorkorderNo, checklistInv.PartNo, stockcode.StockDescription, checklistInv.Qty "
    "FROM base_workorders workorders "
    "INNER JOIN po_checklistInv checklistInv ON checklistInv.ChecklistNo = workorders.TaskNo "
    "LEFT JOIN base_stockcode stockcode ON checklistInv.PartNo = stockcode.StockNo "
    "WHERE workorders.WorkorderNo >= :a AND workorders.WorkorderNo <= :b "
    "ORDER BY workorders.WorkorderNo, checklistInv.PartNo";

using Rows = QVector<QVector<QVariant>>;

// Both the child hashes and their lookups go through this, so " wo12 " and "WO12" reach the same
// rows.
QString keyOf(const QVariant &no)
{
    return no.toString().trimmed().toUpper();
}

// The orders of the range, a chunk at a time, with the child rows of the chunk's orders. The main list
// and every sub-list read from here; a new run starts from the range's first order.
class SheetState
{
public:
    // Nothing is read here; the first next() after restart() loads the first chunk. build passes a
    // range already ordered.
    SheetState(QSqlDatabase db, Layout layout, Range range)
        : m_db(db), m_layout(layout), m_range(std::move(range))
    {
    }

    // Clearing m_last makes the next load start at the range's first order inclusive. With m_at 0
    // on no rows, the first next() moves to 1, finds no row and loads.
    void restart()
    {
        m_rows.clear();
        m_at = 0;
        m_last.clear();
        m_done = false;
        clearChildren();
    }

    // Moves within the chunk while it can. At its end, a short chunk stops the run; otherwise the
    // next chunk is loaded after m_last. With 450 orders the chunks hold 200, 200 and 50. With
    // exactly 400, a third load returns nothing and ends the run.
    bool next()
    {
        if (++m_at < m_rows.size())
            return true;
        if (m_done)
            return false;
        loadChunk();
        return m_at < m_rows.size();
    }
    // Gives an empty row when no chunk row is current.
    ReportRow row() const { return m_at < m_rows.size() ? m_rows.at(m_at) : ReportRow(); }

    // The child rows of an order, under the columns of their kind.
    Rows parts(const QVariant &no) const { return m_parts.value(keyOf(no)); }
    // Like the other accessors, this returns no rows for an order outside the current chunk or for
    // a layout that did not load that kind.
    Rows assignments(const QVariant &no) const { return m_assign.value(keyOf(no)); }
    Rows labour(const QVariant &no) const { return m_labour.value(keyOf(no)); }
    Rows taskLines(const QVariant &no) const { return m_tasks.value(keyOf(no)); }
    Rows materials(const QVariant &no) const { return m_materials.value(keyOf(no)); }

    struct Costs {
        Money labour, direct, parts;
    };
    // Labour sums column 10, TotCost, of the labour rows. Parts rows split on column 3: 'D' adds
    // column 6 to direct, anything else to parts. Return cost is then taken off parts, so issues
    // of 50 and returns of 12 give 38. These hashes are only filled for Full, so other layouts
    // give zero.
    Costs costs(const QVariant &no) const
    {
        const QString key = keyOf(no);
        Costs c;
        for (const auto &r : m_labour.value(key))
            c.labour += Money::fromVariant(r.value(10));
        for (const auto &r : m_parts.value(key)) {
            if (r.value(3).toString() == QLatin1String("D"))
                c.direct += Money::fromVariant(r.value(6));
            else
                c.parts += Money::fromVariant(r.value(6));
        }
        c.parts -= m_returnCost.value(key);
        return c;
    }

    // Names come in query order (order number, employee number, assignment id), blank names are
    // skipped, and an employee assigned twice appears twice.
    QString assignedNames(const QVariant &no) const
    {
        QStringList names;
        for (const auto &r : m_assign.value(keyOf(no)))
            if (!r.value(2).toString().trimmed().isEmpty())
                names << r.value(2).toString().trimmed();
        return names.join(QLatin1Char(' '));
    }

private:
    void clearChildren()
    {
        m_parts.clear();
        m_assign.clear();
        m_labour.clear();
        m_tasks.clear();
        m_materials.clear();
        m_returnCost.clear();
    }

    // Each chunk replaces the one before, so child rows of earlier chunks are gone.
    void loadChunk()
    {
        m_rows.clear();
        m_at = 0;
        clearChildren();
        SqlStatement s(
            QStringLiteral("SELECT %1 FROM WOprintQry1New WHERE ").arg(QLatin1String(kOrderColumns)));
        // The first chunk takes the range's first order itself; later chunks start after m_last,
        // so no order is read twice.
        if (m_last.isNull())
            s.sql += QStringLiteral("WorkorderNo >= :from");
        else
            s.sql += QStringLiteral("WorkorderNo > :from");
        s.sql += QStringLiteral(" AND WorkorderNo <= :to ORDER BY WorkorderNo LIMIT %1").arg(kChunk);
        s.bind(QStringLiteral(":from"), m_last.isNull() ? m_range.from : m_last);
        s.bind(QStringLiteral(":to"), m_range.to);
        QSqlQuery q = execStatement(m_db, s);
        // The column index is built once, from the first record's field names, and shared by every
        // row of the chunk.
        std::shared_ptr<const QHash<QString, int>> columns;
        int width = 0;
        while (q.next()) {
            if (!columns) {
                const QSqlRecord rec = q.record();
                QStringList names;
                for (int i = 0; i < rec.count(); ++i)
                    names << rec.fieldName(i);
                columns = ReportRow::columnIndex(names);
                width = rec.count();
            }
            QVector<QVariant> values(width);
            for (int i = 0; i < width; ++i)
                values[i] = q.value(i);
            m_rows.append(ReportRow(columns, std::move(values)));
        }
        // A chunk shorter than kChunk means the range is used up, so next() will not query again.
        if (m_rows.size() < kChunk)
            m_done = true;
        if (m_rows.isEmpty())
            return;
        // The chunk's orders are consecutive in WorkorderNo order, so first to m_last bounds the
        // child queries to this chunk's orders.
        m_last = m_rows.last().value(0).toString();
        const QString first = m_rows.first().value(0).toString();

        // copies is 1 for the plain :a and :b names, and 3 for the :a1..:b3 names of kPartsUsed,
        // which repeats the range three times. Rows are keyed by column 0.
        auto fill = [&](const char *sql, QHash<QString, Rows> &into, int copies) {
            SqlStatement c{QString::fromLatin1(sql)};
            for (int i = 1; i <= copies; ++i) {
                const QString n = copies == 1 ? QString() : QString::number(i);
                c.bind(QStringLiteral(":a") + n, first);
                c.bind(QStringLiteral(":b") + n, m_last);
            }
            QSqlQuery cq = execStatement(m_db, c);
            const int n = cq.record().count();
            while (cq.next()) {
                QVector<QVariant> values(n);
                for (int i = 0; i < n; ++i)
                    values[i] = cq.value(i);
                into[keyOf(values.first())].append(values);
            }
        };
        const bool full = m_layout == Layout::Full;
        const bool pm = m_layout == Layout::PmWithSafety || m_layout == Layout::PmNoSafety;
        // Batch loads only the assignments, the one kind its sheet prints.
        fill(kAssignments, m_assign, 1); // "Assigned to :" is on every layout
        if (full) {
            fill(kPartsUsed, m_parts, 3);
            fill(kLabour, m_labour, 1);
            QHash<QString, Rows> returns;
            // Each order has one summed row, so its first row's column 1 is the return cost.
            fill(kReturnCost, returns, 1);
            for (auto it = returns.cbegin(); it != returns.cend(); ++it)
                m_returnCost.insert(it.key(), Money::fromVariant(it.value().first().value(1)));
        }
        if (full || pm)
            fill(kTaskLines, m_tasks, 1);
        if (pm)
            fill(kMaterials, m_materials, 1);
    }

    QSqlDatabase m_db;
    Layout m_layout;
    Range m_range;
    QVector<ReportRow> m_rows;
    // Index of the current row in m_rows.
    int m_at = 0;
    // Last order number of the previous chunk; it stays null until the first chunk has rows.
    QString m_last;
    // Set once a chunk came back short; restart() clears it.
    bool m_done = false;
    QHash<QString, Rows> m_parts, m_assign, m_labour, m_tasks, m_materials;
    QHash<QString, Money> m_returnCost;
};

class SheetData : public ReportData
{
public:
    // Each time the main source is created it restarts the shared state, so a new run begins at
    // the range's first order. The sub-lists see the same chunk as the main list.
    explicit SheetData(std::shared_ptr<SheetState> state) : m_state(std::move(state)) { m_state->restart(); }
    bool next() override { return m_state->next(); }
    ReportRow row() const override { return m_state->row(); }

private:
    std::shared_ptr<SheetState> m_state;
};

// ---------------------------------------------------------------- layout pieces

constexpr double kRowH = 4.5;

// Reads the named column of the current row through the context.
QVariant column(const ReportContext &c, const char *name)
{
    return c.value(QLatin1String(name));
}

// A caption and its value in a band of its own, so a value or caption that wraps (Chinese captions, long
// names) pushes what follows down instead of printing over it.
struct Pair {
    // Element name of the caption. Dropping its first four letters and adding "fld" names the
    // value, so "qlblAssetNo" gives "fldAssetNo".
    const char *label;
    const char *caption;
    ReportValue value;
    QString format = {};
    int lines = 1; // more than one: cut by WrapReportText into that many lines
};

// The returned value reads the named column of whichever row is current when it is printed.
ReportValue field(const char *name)
{
    return [name](const ReportContext &c) { return column(c, name); };
}

// The value is kRowH times lines tall, framed only at the bottom, and grows with its band, so a
// long value pushes the next row down.
void addValue(ReportBand &band, const Pair &p, double x, double y, double labelW, double valueW)
{
    band.label(QLatin1String(p.label), QLatin1String(p.caption), x, y, labelW, kRowH)
        .bold()
        .wrap(ReportWrap::Width);
    ReportElement &v = band.value(QStringLiteral("fld") + QLatin1String(p.label).mid(4), p.value, x + labelW,
                                  y, valueW, kRowH * p.lines);
    v.frame(ReportElement::Bottom).growWithBand().align(Qt::AlignLeft | Qt::AlignTop);
    if (!p.format.isEmpty())
        v.format(p.format);
    if (p.lines > 1)
        v.wrapReportText(p.lines);
    else
        v.wrap(ReportWrap::Width);
}

// Rows of two pairs side by side.
void addPairs(ReportBand &parent, const QString &name, const QVector<Pair> &left, const QVector<Pair> &right,
              double width)
{
    // With width 180, each half is 90: a 42 caption, a 45 value and a 3 gap. The longer side sets
    // the row count, and a side that runs out leaves that half empty.
    const double half = width / 2, labelW = 42, valueW = half - labelW - 3;
    const int rows = int(qMax(left.size(), right.size()));
    for (int i = 0; i < rows; ++i) {
        ReportBand &row = parent.addChild(name + QString::number(i));
        if (i < left.size())
            addValue(row, left.at(i), 0, 0.5, labelW, valueW);
        if (i < right.size())
            addValue(row, right.at(i), half, 0.5, labelW, valueW);
        row.setHeight(kRowH + 1.2);
    }
}

// A memo across the page: its caption on the left, its text cut by WrapReportText into two lines.
void addMemo(ReportBand &parent, const char *label, const char *caption, ReportValue value, double width)
{
    // The value is 7.5 tall in a band of 8, room for the two lines WrapReportText cuts the text
    // into.
    ReportBand &row = parent.addChild(QStringLiteral("band") + QLatin1String(label).mid(4));
    const double labelW = 48;
    row.label(QLatin1String(label), QLatin1String(caption), 0, 0.5, labelW, kRowH)
        .bold()
        .wrap(ReportWrap::Width);
    row.value(QStringLiteral("fld") + QLatin1String(label).mid(4), std::move(value), labelW, 0.5,
              width - labelW, kRowH * 2 - 1.5)
        .wrapReportText(2)
        .align(Qt::AlignLeft | Qt::AlignTop)
        .frame(ReportElement::Bottom)
        .growWithBand();
    row.setHeight(kRowH * 2 - 1);
}

// A heading line over a list ("Parts used :-").
ReportBand &addHeading(ReportBand &parent, const char *label, const char *caption, double width)
{
    // Keep-with-next stops a heading from printing alone at the foot of a page with its list on
    // the next.
    ReportBand &b = parent.addChild(QStringLiteral("band") + QLatin1String(label).mid(4));
    b.label(QLatin1String(label), QLatin1String(caption), 0, 2, width, kRowH).bold().wrap(ReportWrap::Width);
    b.setHeight(kRowH + 2.5);
    b.setKeepWithNext();
    return b;
}

// The sub-report's source builds a table from the master's current row each time it prints.
// columns must name the Rows' values in their query order, and layout may show only some of them.
ReportSection &addList(ReportBand &parent, const QString &name, const QStringList &columns,
                       std::function<Rows(const ReportRow &)> rows, const QVector<ReportColumn> &layout)
{
    ReportSection &list = parent.addSubReport(name);
    list.setSource([columns, rows](const ReportContext &master) {
        return ReportData::table(columns, rows(master.row()));
    });
    addListColumns(list, layout);
    list.header().setKeepWithNext();
    return list;
}

// A ruled table with its column titles and empty lines to write on.
void addBlankTable(ReportBand &parent, const QString &name, const QVector<ReportColumn> &layout, int lines)
{
    // A grey, framed title row, then the given number of empty boxes under each column. With 3
    // lines each row is 6 tall and the band is 6 × 4 + 1 = 25.
    ReportBand &b = parent.addChild(name);
    double x = 0;
    const double h = kRowH + 1.5;
    for (const ReportColumn &c : layout) {
        b.label(QStringLiteral("lbl") + c.column, c.title, x, 0, c.width, h)
            .bold()
            .wrap(ReportWrap::Width)
            .frame()
            .fill(QColor(230, 230, 230));
        for (int i = 1; i <= lines; ++i)
            b.box(x, h * i, c.width, h);
        x += c.width;
    }
    b.setHeight(h * (lines + 1) + 1);
}

// The company name fills the top line, then the title. Five caption and value items sit on a
// two-column grid at 16, 21.5 and 27, with a rule at 32.5 and a header height of 34.5. The values
// come from the current row, so each page shows its order.
void addPageHeader(Report &r, const char *titleLabel, const char *title)
{
    const double w = r.contentWidth();
    ReportBand &head = r.pageHeader();
    head.value(
            QStringLiteral("fldCompany"), [](const ReportContext &) { return CompanyInfo.CompName; }, 0, 0, w,
            7)
        .font(13, true)
        .align(Qt::AlignHCenter)
        .wrap(ReportWrap::Width);
    head.label(QLatin1String(titleLabel), QLatin1String(title), 0, 7.5, w, 7)
        .font(14, true)
        .align(Qt::AlignHCenter);
    double y = 16;
    {
        const double half = w / 2, labelW = 42;
        struct H {
            const char *label, *caption, *column;
            double x, y;
        };
        const H items[] = {
            {"qlblWorkorderNo", "Work Order No :", "WorkorderNo", 0, y},
            {"qlblWorkStatus", "Work Order Status :", "WorkStatus", half, y},
            {"qlblWorkTrade", "WorkTrade :", "WorkTrade", 0, y + 5.5},
            {"qlblWorkType", "Work Type :", "WorkTypeDescription", half, y + 5.5},
            {"qlblWorkPriority", "Work Priority :", "WorkPriority", 0, y + 11},
        };
        for (const H &h : items) {
            head.label(QLatin1String(h.label), QLatin1String(h.caption), h.x, h.y, labelW, kRowH).bold();
            head.field(QStringLiteral("fld") + QLatin1String(h.label).mid(4), QLatin1String(h.column),
                       h.x + labelW, h.y, half - labelW - 3, kRowH)
                .frame(ReportElement::Bottom);
        }
        y += 16.5;
    }
    head.line(0, y, w, y);
    head.setHeight(y + 2);
}

// The order's details: people, dates, asset, location, assignees and the memos.
void addDetails(ReportBand &detail, const std::shared_ptr<SheetState> &state, double w, bool failureCode)
{
    // Dates print with time; the PM target dates print as days only.
    const QString dateTime = QStringLiteral("yyyy/mm/dd hh:nn");
    const QString day = QStringLiteral("yyyy/mm/dd");
    // Names the order's assignees through the shared state, so it relies on the current chunk
    // holding this order.
    ReportValue assigned = [state](const ReportContext &c) {
        return state->assignedNames(c.value(QStringLiteral("WorkorderNo")));
    };
    addPairs(detail, QStringLiteral("bandDetail"),
             {{"qlblRecievedby", "Received by :", field("Recievedby")},
              {"qlblDateReceived", "Received Date / Time :", field("DateReceived"), dateTime},
              {"qlblDateRequired", "Required Date / Time :", field("DateRequired"), dateTime},
              {"qlblPMTarStartDate", "PM Target Start Date :", field("PMTarStartDate"), day},
              {"qlblPMTarCompDate", "PM Target End Date :", field("PMTarCompDate"), day},
              {"qlblRequester", "Requester :", field("Requester")},
              {"qlblWorkPhone", "Phone Number :", field("WorkPhone")}},
             {{"qlblAssetNo", "Asset No :", field("AssetNo")},
              {"qlblAssetDescription", "Asset Name :", field("AssetDescription")},
              {"qlblTaskNo", "Task No :", field("TaskNo")},
              {"qlblLocationNo", "Location No :", field("LocationNo")},
              {"qlblLocationDescription", "Location Name :", field("LocationDescription")},
              {"qlblAssignedTo", "Assigned to :", assigned, QString(), 2}},
             w);
    addMemo(detail, "qlblProblemDescription", "Problem Description  :", field("ProblemDescription"), w);
    addMemo(detail, "qlblNotesToTech", "Notes To Technician (Asset)", field("NotesToTech"), w);
    addMemo(detail, "qlblNotetoTech", "Notes to Technician (location)", field("NotetoTech"), w);
    if (failureCode) {
        // Code and description on one line, as the failure-code label of the sheet reads.
        ReportBand &row = detail.addChild(QStringLiteral("bandFailureCode"));
        row.label(QStringLiteral("qlblFailureCode"), QStringLiteral("Failure Code  :"), 0, 0.5, 48, kRowH)
            .bold()
            .wrap(ReportWrap::Width);
        // An empty code prints nothing rather than a stray " - "; otherwise it prints as "code -
        // description".
        row.value(
               QStringLiteral("fldFailureCode"),
               [](const ReportContext &c) -> QVariant {
                   const QString code = c.value(QStringLiteral("FailureCauseCode")).toString().trimmed();
                   if (code.isEmpty())
                       return QString();
                   return code + QStringLiteral(" - ") +
                          c.value(QStringLiteral("FailureCauseDescription")).toString().trimmed();
               },
               48, 0.5, w - 48, kRowH)
            .wrap(ReportWrap::Width)
            .frame(ReportElement::Bottom)
            .growWithBand();
        row.setHeight(kRowH + 1.5);
    }
    addMemo(detail, "qlblCauseDescription", "Cause Description ", field("CauseDescription"), w);
    addMemo(detail, "qlblActionTaken", "Action Taken", field("ActionTaken"), w);
    addMemo(detail, "qlblPreventionTaken", "Prevention Taken", field("PreventionTaken"), w);
}

// Dates of the work, the two signatures and the rating of the service.
void addCompletion(ReportBand &detail, double w)
{
    // Blank lines beside the captions are for writing in the start and end of the work.
    ReportBand &dates = detail.addChild(QStringLiteral("bandCompletionDates"));
    const double half = w / 2;
    dates
        .label(QStringLiteral("qlblWorkStarted"), QStringLiteral("Date and  Time work was started:"), 0, 3,
               62, kRowH)
        .wrap(ReportWrap::Width);
    dates.line(62, 3 + kRowH, half - 3, 3 + kRowH);
    dates
        .label(QStringLiteral("qlblWorkCompleted"), QStringLiteral("Date and  Time work was completed:"),
               half, 3, 62, kRowH)
        .wrap(ReportWrap::Width);
    dates.line(half + 62, 3 + kRowH, w, 3 + kRowH);
    dates.setHeight(kRowH + 4);

    ReportBand &cert = detail.addChild(QStringLiteral("bandCertification"));
    cert.label(QStringLiteral("qlblCertification"), QStringLiteral("Certification of Work Completion"), 0, 1,
               w, kRowH)
        .bold()
        .wrap(ReportWrap::Width);
    cert.label(QStringLiteral("qlblTechSign"), QStringLiteral("Name and Signature of Technician/Engineer"), 0,
               7, half - 4, kRowH)
        .wrap(ReportWrap::Width);
    cert.label(QStringLiteral("qlblRequestorSign"),
               QStringLiteral("Name and Signature of Requestor/Supervisor"), half, 7, half, kRowH)
        .wrap(ReportWrap::Width);
    // Each line prints twice, once under each signature heading: at x 0 and at the half.
    const char *lines[][2] = {{"qlblName", "Name :"},
                              {"qlblSignature", "Signature :"},
                              {"qlblSignDate", "Date :"},
                              {"qlblSignTime", "Time :"}};
    double y = 14;
    for (const auto &l : lines) {
        for (double x : {0.0, half}) {
            cert.label(QLatin1String(l[0]), QLatin1String(l[1]), x, y, 22, kRowH).wrap(ReportWrap::Width);
            cert.line(x + 22, y + kRowH, x + half - 6, y + kRowH);
        }
        y += 5.5;
    }
    // Four lines of 5.5 from 14 end at 36, so the band is 37 tall.
    cert.setHeight(y + 1);

    ReportBand &rate = detail.addChild(QStringLiteral("bandRating"));
    rate.label(QStringLiteral("qlblRate"), QStringLiteral("Please rate our services :"), 0, 1, 55, kRowH)
        .bold()
        .wrap(ReportWrap::Width);
    rate.label(QStringLiteral("qlblRating"),
               QStringLiteral("1. Poor   2. Fair    3.Good    4. Very Good    5.Excellent"), 55, 1, w - 55,
               kRowH)
        .wrap(ReportWrap::Width);
    rate.setHeight(kRowH + 1.5);
}

// Both bands use the same test, so the number and the description show or hide together.
void addSafety(ReportBand &detail, double w)
{
    // An order without a safety instruction prints no empty band for it.
    auto hasSafety = [](const ReportContext &c) {
        return !c.value(QStringLiteral("SafetyNo")).toString().trimmed().isEmpty() ||
               !c.value(QStringLiteral("SafetyDesc")).toString().trimmed().isEmpty();
    };
    ReportBand &b = detail.addChild(QStringLiteral("bandSafety"));
    b.setVisibleWhen(hasSafety);
    b.line(0, 1, w, 1);
    b.label(QStringLiteral("qlblSafetyNo"), QStringLiteral("Safety Instruction No :"), 0, 2, 48, kRowH)
        .bold()
        .wrap(ReportWrap::Width);
    b.value(
         QStringLiteral("fldSafetyNo"),
         [](const ReportContext &c) {
             // Joining with two spaces and then trimming leaves no stray spaces when either part
             // is empty.
             return QStringList{c.value(QStringLiteral("SafetyNo")).toString().trimmed(),
                                c.value(QStringLiteral("Safety_Ins")).toString().trimmed()}
                 .join(QStringLiteral("  "))
                 .trimmed();
         },
         48, 2, w - 48, kRowH)
        .wrap(ReportWrap::Width);
    b.setHeight(kRowH + 3);
    // Keeps the safety number with the description band that follows it.
    b.setKeepWithNext();
    ReportBand &d = detail.addChild(QStringLiteral("bandSafetyDesc"));
    d.setVisibleWhen(hasSafety);
    d.label(QStringLiteral("qlblSafetyDesc"), QStringLiteral("Safety Instruction Desc :"), 0, 0.5, 48, kRowH)
        .bold()
        .wrap(ReportWrap::Width);
    d.richText(QStringLiteral("fldSafetyDesc"), QStringLiteral("SafetyDesc"), 48, 0.5, w - 48, kRowH);
    d.setHeight(kRowH + 2);
}

void addTaskLines(ReportBand &detail, const std::shared_ptr<SheetState> &state, double w)
{
    // The heading shows only when the order has task lines, and the list prints nothing when there
    // are none, so an order without a checklist leaves no trace.
    auto hasSteps = [state](const ReportContext &c) {
        return !state->taskLines(c.value(QStringLiteral("WorkorderNo"))).isEmpty();
    };
    ReportBand &refer = addHeading(detail, "qlblReferChecklist", "Refer to attached PM checklist", w);
    refer.setVisibleWhen(hasSteps);
    ReportSection &steps = addList(
        detail, QStringLiteral("srTaskLines"),
        {QStringLiteral("WorkorderNo"), QStringLiteral("SqNo"), QStringLiteral("TaskDesc")},
        [state](const ReportRow &r) { return state->taskLines(r.value(QStringLiteral("WorkorderNo"))); },
        {{QStringLiteral("SqNo"), QStringLiteral("Seq No"), 20, QString(), Qt::AlignRight},
         {QStringLiteral("TaskDesc"), QStringLiteral("Job Task Description"), w - 20}});
    steps.setPrintWhenEmpty(false);
}

std::unique_ptr<Report> newReport(Layout layout)
{
    // Batch sheets take their own report name; every other layout shares the PM list name.
    auto r = std::make_unique<Report>(layout == Layout::Batch ? QStringLiteral("qrReportWoEmployeeList")
                                                              : QStringLiteral("qrReportPMWoList"));
    r->setTitle(QStringLiteral("WORK ORDER"));
    r->setFontPoints(8.5);
    return r;
}

void caption(Report &r, const QString &formName)
{
    // The sheet form's captions come first, and then the given form's captions over them. The
    // second pass is skipped when both are the same form, compared case-insensitively.
    applyCaptions(r, kSheetForm);
    if (formName.compare(kSheetForm, Qt::CaseInsensitive) != 0)
        applyCaptions(r, formName);
}

} // namespace

// Trims both ends and swaps them when from sorts after to, case-insensitively, so "wo9" to "WO1"
// becomes "WO1" to "wo9".
Range Range::ordered() const
{
    Range r{from.trimmed(), to.trimmed()};
    if (r.from.compare(r.to, Qt::CaseInsensitive) > 0)
        std::swap(r.from, r.to);
    return r;
}

// Counts in base_workorders over the ordered range, with the same bounds that build reads through
// the view.
int countOrders(QSqlDatabase db, const Range &range)
{
    const Range r = range.ordered();
    return firstValue(db, SqlStatement("SELECT COUNT(*) FROM base_workorders "
                                       "WHERE WorkorderNo >= :from AND WorkorderNo <= :to")
                              .bind(QStringLiteral(":from"), r.from)
                              .bind(QStringLiteral(":to"), r.to))
        .toInt();
}

std::unique_ptr<Report> build(QSqlDatabase db, Layout layout, const Range &range, const QString &formName,
                              const QDateTime &printTime)
{
    // One state for the run: the main source and every sub-list and value lambda hold it.
    auto state = std::make_shared<SheetState>(db, layout, range.ordered());
    std::unique_ptr<Report> r = newReport(layout);
    if (printTime.isValid())
        r->setPrintTime(printTime);
    // The source creates a fresh SheetData, and so restarts the state, each time the report asks
    // for its main rows.
    r->main().setSource([state](const ReportContext &) { return std::make_unique<SheetData>(state); });
    const double w = r->contentWidth();
    addPageHeader(*r, "qlblTitle", "WORK ORDER");

    ReportBand &detail = r->detail();
    // Each order starts on a new page. The height of 0 leaves the child bands to set the height of
    // the detail.
    detail.setNewPageBefore();
    detail.setHeight(0);
    const bool full = layout == Layout::Full;
    const bool pm = layout == Layout::PmWithSafety || layout == Layout::PmNoSafety;
    // Batch sheets leave out the failure code line.
    addDetails(detail, state, w, layout != Layout::Batch);

    if (full) {
        const Qt::Alignment right = Qt::AlignRight;
        const QString qty = QStringLiteral("0.00");
        const QString when = QStringLiteral("yyyy/mm/dd hh:nn");
        addHeading(detail, "qlblPartsUsed", "Parts used :-", w);
        // The widths add up to 165, so the last column takes the rest of the page; the assign list
        // does the same with 145 and labour with 174.
        addList(detail, QStringLiteral("srPartsUsed"),
                {QStringLiteral("WONo"), QStringLiteral("SNo"), QStringLiteral("TransDesc"),
                 QStringLiteral("TransType"), QStringLiteral("UnitMeasure"), QStringLiteral("QtyUsed")},
                [state](const ReportRow &o) { return state->parts(o.value(QStringLiteral("WorkorderNo"))); },
                {{QStringLiteral("SNo"), QStringLiteral("Part No"), 35},
                 {QStringLiteral("TransDesc"), QStringLiteral("Part Description"), 85},
                 {QStringLiteral("TransType"), QStringLiteral(" Issue Type (D/ I) "), 25, QString(),
                  Qt::AlignHCenter},
                 {QStringLiteral("UnitMeasure"), QStringLiteral("UoM"), 20},
                 {QStringLiteral("QtyUsed"), QStringLiteral("Qty Used"), w - 165, qty, right}});
        ReportBand &note = detail.addChild(QStringLiteral("bandPartsNote"));
        note.label(QStringLiteral("qlblPartsNote"), QStringLiteral("** D = Direct Issue , I = Inventory"), 0,
                   0.5, w, kRowH)
            .italic()
            .wrap(ReportWrap::Width);
        note.setHeight(kRowH + 1);

        addHeading(detail, "qlblAssignToList", "Assign To :-", w);
        addList(detail, QStringLiteral("srAssignTo"),
                {QStringLiteral("WONo"), QStringLiteral("EmpNo"), QStringLiteral("FirstName"),
                 QStringLiteral("StartDate"), QStringLiteral("EndDate")},
                [state](const ReportRow &o) {
                    return state->assignments(o.value(QStringLiteral("WorkorderNo")));
                },
                {{QStringLiteral("FirstName"), QStringLiteral("Employee Name"), 60},
                 {QStringLiteral("EmpNo"), QStringLiteral("Employee No"), 40},
                 {QStringLiteral("StartDate"), QStringLiteral("Start Date / Time"), 45, when},
                 {QStringLiteral("EndDate"), QStringLiteral("End Date / Time"), w - 145, when}});

        addHeading(detail, "qlblLabourDetails", "Labour Details :-", w);
        addList(detail, QStringLiteral("srLabour"),
                {QStringLiteral("WorkorderNo"), QStringLiteral("EmployeeNo"), QStringLiteral("FirstName"),
                 QStringLiteral("StartDate"), QStringLiteral("EndDate"), QStringLiteral("HourlySalary"),
                 QStringLiteral("OverTime1"), QStringLiteral("OverTime2"), QStringLiteral("OverTime3"),
                 QStringLiteral("TotHour"), QStringLiteral("TotCost")},
                [state](const ReportRow &o) { return state->labour(o.value(QStringLiteral("WorkorderNo"))); },
                {{QStringLiteral("FirstName"), QStringLiteral("Employee Name"), 38},
                 {QStringLiteral("EmployeeNo"), QStringLiteral("Employee No"), 24},
                 {QStringLiteral("StartDate"), QStringLiteral("Start Date / Time"), 32, when},
                 {QStringLiteral("EndDate"), QStringLiteral("End Date / Time"), 32, when},
                 {QStringLiteral("HourlySalary"), QStringLiteral("Normal"), 16, qty, right},
                 {QStringLiteral("OverTime1"), QStringLiteral("OT1"), 16, qty, right},
                 {QStringLiteral("OverTime2"), QStringLiteral("OT2"), 16, qty, right},
                 {QStringLiteral("OverTime3"), QStringLiteral("OT3"), w - 174, qty, right}});

        // The three costs as the order's rows give them, and their sum.
        ReportBand &totals = detail.addChild(QStringLiteral("bandTotals"));
        using Costs = SheetState::Costs;
        // Rows 0 to 2 print the labour, direct and part costs, and row 3 their sum, all computed
        // from the chunk's hashes when printed.
        const std::pair<const char *, const char *> names[] = {
            {"qlblLabourCost", "Total Labour Cost :"},
            {"qlblDirectCost", "Total Direct Issue Cost :"},
            {"qlblPartCost", "Total Part Cost :"},
            {"qlblTotalCost", "Total Cost :"}};
        double y = 2;
        for (int i = 0; i < 4; ++i) {
            totals.label(QLatin1String(names[i].first), QLatin1String(names[i].second), w - 110, y, 70, kRowH)
                .bold()
                .align(Qt::AlignRight | Qt::AlignVCenter)
                .wrap(ReportWrap::Width);
            totals
                .value(
                    QStringLiteral("fld") + QLatin1String(names[i].first).mid(4),
                    [state, i](const ReportContext &c) {
                        const Costs k = state->costs(c.value(QStringLiteral("WorkorderNo")));
                        const Money m = i == 0   ? k.labour
                                        : i == 1 ? k.direct
                                        : i == 2 ? k.parts
                                                 : k.labour + k.direct + k.parts;
                        return m.toString();
                    },
                    w - 38, y, 38, kRowH)
                .align(Qt::AlignRight | Qt::AlignVCenter)
                .frame(ReportElement::Bottom);
            y += 5;
        }
        totals.setHeight(y + 0.5);

        addCompletion(detail, w);
        addSafety(detail, w);

        addPairs(detail, QStringLiteral("bandJobPlan"),
                 {{"qlblJobPlanNo", "Job Plan No:", field("JobPlanNo")},
                  {"qlblPMTaskNo", "PM Task No :", field("TaskNo")}},
                 {{"qlblJobPlanName", "Job Plan Name:", field("Job_Plan_Name")},
                  {"qlblPMTaskDesc", "PM Task Desc:", field("CheckListName")}},
                 w);
        addTaskLines(detail, state, w);
    } else if (pm) {
        // The technician writes the parts and labour in.
        addHeading(detail, "qlblPartsUsed", "Parts used :-", w);
        // Part columns take 160, and Qty Used fills the rest of the width.
        addBlankTable(detail, QStringLiteral("bandBlankParts"),
                      {{QStringLiteral("BlankPartNo"), QStringLiteral("Part No"), 40},
                       {QStringLiteral("BlankPartDesc"), QStringLiteral("Part Description"), 95},
                       {QStringLiteral("BlankUoM"), QStringLiteral("UoM"), 25},
                       {QStringLiteral("BlankQty"), QStringLiteral("Qty Used"), w - 160}},
                      3);
        addHeading(detail, "qlblLabourDetails", "Labour Details :-", w);
        addBlankTable(detail, QStringLiteral("bandBlankLabour"),
                      {{QStringLiteral("BlankEmpName"), QStringLiteral("Employee Name"), 50},
                       {QStringLiteral("BlankEmpNo"), QStringLiteral("Employee No"), 30},
                       {QStringLiteral("BlankStart"), QStringLiteral("Start Date / Time"), 40},
                       {QStringLiteral("BlankEnd"), QStringLiteral("End Date / Time"), 40},
                       {QStringLiteral("BlankHours"), QStringLiteral("Hours"), w - 160}},
                      3);
        addCompletion(detail, w);
        // PmNoSafety differs from PmWithSafety only in leaving out the safety bands.
        if (layout == Layout::PmWithSafety)
            addSafety(detail, w);
        addTaskLines(detail, state, w);

        // The heading shows only for orders with materials, matching the list, which prints
        // nothing when empty.
        auto hasMaterials = [state](const ReportContext &c) {
            return !state->materials(c.value(QStringLiteral("WorkorderNo"))).isEmpty();
        };
        addHeading(detail, "qlblMaterials", "PM Materials Requirement", w).setVisibleWhen(hasMaterials);
        ReportSection &m = addList(
            detail, QStringLiteral("srMaterials"),
            {QStringLiteral("WorkorderNo"), QStringLiteral("PartNo"), QStringLiteral("StockDescription"),
             QStringLiteral("Qty")},
            [state](const ReportRow &o) { return state->materials(o.value(QStringLiteral("WorkorderNo"))); },
            {{QStringLiteral("PartNo"), QStringLiteral("Part No"), 40},
             {QStringLiteral("StockDescription"), QStringLiteral("Part Description"), w - 70},
             {QStringLiteral("Qty"), QStringLiteral("Qty"), 30, QStringLiteral("0.##"), Qt::AlignRight}});
        m.setPrintWhenEmpty(false);
    }

    addPageFooter(*r, true);
    caption(*r, formName);
    return r;
}

// Any other name, the empty one included, gives the combined job-plan and safety sheet.
JobSheet jobSheetNamed(const QString &reportName)
{
    if (reportName.compare(QLatin1String("qrJob"), Qt::CaseInsensitive) == 0)
        return JobSheet::Job;
    if (reportName.compare(QLatin1String("qrSafety"), Qt::CaseInsensitive) == 0)
        return JobSheet::Safety;
    return JobSheet::JobAndSafety;
}

std::unique_ptr<Report> buildJobSafety(const QVariantMap &record, JobSheet sheet, const QString &formName,
                                       const QDateTime &printTime)
{
    const char *name = sheet == JobSheet::Job      ? "qrJob"
                       : sheet == JobSheet::Safety ? "qrSafety"
                                                   : "qrJobSafe";
    auto r = std::make_unique<Report>(QLatin1String(name));
    r->setTitle(sheet == JobSheet::Job      ? QStringLiteral("Job Plan")
                : sheet == JobSheet::Safety ? QStringLiteral("Safety")
                                            : QStringLiteral("Job Plan & Safety"));
    r->setFontPoints(9);
    if (printTime.isValid())
        r->setPrintTime(printTime);
    const QStringList columns = {
        QStringLiteral("WorkorderNo"),         QStringLiteral("WorkStatus"),   QStringLiteral("WorkTrade"),
        QStringLiteral("WorkTypeDescription"), QStringLiteral("WorkPriority"), QStringLiteral("JobPlanNo"),
        QStringLiteral("Job_Plan_Name"),       QStringLiteral("JobPlanDesc"),  QStringLiteral("SafetyNo"),
        QStringLiteral("Safety_Ins"),          QStringLiteral("SafetyDesc")};
    // One row of values in the order of columns; a column missing from the record gets an invalid
    // QVariant.
    QVector<QVariant> values;
    for (const QString &c : columns)
        values << record.value(c);
    r->setTable(columns, {values});

    const double w = r->contentWidth();
    // Each kind of sheet has a title label of its own, captioned apart.
    addPageHeader(*r,
                  sheet == JobSheet::Job      ? "qlblJobTitle"
                  : sheet == JobSheet::Safety ? "qlblSafetyTitle"
                                              : "qlblJobSafeTitle",
                  sheet == JobSheet::Job      ? "Job Plan"
                  : sheet == JobSheet::Safety ? "Safety"
                                              : "Job Plan & Safety");
    ReportBand &detail = r->detail();
    // The Safety sheet leaves out the job plan, and the Job sheet leaves out the safety bands; the
    // combined sheet prints both.
    if (sheet != JobSheet::Safety) {
        addPairs(detail, QStringLiteral("bandJobPlan"),
                 {{"qlblJobPlanNo", "Job Plan No:", field("JobPlanNo")}},
                 {{"qlblJobPlanName", "Job Plan Name:", field("Job_Plan_Name")}}, w);
        ReportBand &d = detail.addChild(QStringLiteral("bandJobPlanDesc"));
        d.richText(QStringLiteral("fldJobPlanDesc"), QStringLiteral("JobPlanDesc"), 0, 1, w, kRowH).frame();
        d.setHeight(kRowH + 3);
    }
    if (sheet != JobSheet::Job)
        addSafety(detail, w);
    addPageFooter(*r, true);
    caption(*r, formName);
    return r;
}

} // namespace WorkOrderSheet
