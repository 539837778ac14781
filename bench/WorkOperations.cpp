// Work orders: the list's default view, a search with a date range, one order opened for editing.
#include "Bench.h"

#include "framework/BlankDateEdit.h"
#include "framework/FormRegistry.h"
#include "work/rules/WorkOrderListQuery.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>

namespace
{

// The list's first view: the unfinished orders.
SqlStatement defaultView()
{
    // An empty search in Unfinished mode.
    return WorkOrderListQuery::workOrderListStatement(WorkOrderSearch(),
                                                      WorkOrderListQuery::ListMode::Unfinished);
}

// Breakdowns and corrective work received in the last quarter whose problem mentions a leak.
SqlStatement search(const QDate &from, const QDate &to)
{
    // Types "1" and "3" are the ones the program side checks at items 1 and 3 of the form's list,
    // so both sides search the same types.
    WorkOrderSearch f;
    f.workTypes = QStringList{QStringLiteral("1"), QStringLiteral("3")};
    f.problemDescription = QStringLiteral("leak");
    f.received.from = from;
    f.received.to = to;
    return WorkOrderListQuery::workOrderListStatement(f, WorkOrderListQuery::ListMode::Search);
}

// What the work-order screen reads to show one order: the order and its pick lists.
qint64 bareWorkOrderScreen(QSqlDatabase db, const QString &no)
{
    // Adds up the rows of every read: the order, the pick lists, and the assets of the order's own
    // location.
    const SqlStatement record =
        SqlStatement("SELECT * FROM base_workorders WHERE WorkorderNo = :no").bind(QStringLiteral(":no"), no);
    qint64 rows = bareRows(db, record);
    // The order's location, which limits the asset pick list below. It is empty when the order is
    // missing.
    const QString location =
        bareValue(db, SqlStatement("SELECT LocationNo FROM base_workorders WHERE WorkorderNo = "
                                   ":no")
                          .bind(QStringLiteral(":no"), no))
            .toString();
    rows += bareRows(
        db, SqlStatement("SELECT LocationNo, LocationDescription FROM dict_location ORDER BY LocationNo"));
    rows += bareRows(db, SqlStatement("SELECT EmployeeNO, FirstName FROM base_employees ORDER BY FirstName"));
    rows += bareRows(
        db, SqlStatement("SELECT EmployeeNO, FirstName, HourlySalary, OverTime1, OverTime2, OverTime3, "
                         "Category FROM base_employees WHERE Category = '1' ORDER BY FirstName"));
    rows += bareRows(
        db, SqlStatement("SELECT Job_Plan_No, Job_Plan_Name FROM dict_jobplan ORDER BY Job_Plan_No"));
    rows += bareRows(
        db, SqlStatement("SELECT Safety_Ins_No, Safety_Ins FROM dict_safetyins ORDER BY Safety_Ins_No"));
    rows += bareRows(db, SqlStatement("SELECT AssetNumber, AssetDescription, LocationNo FROM base_assets "
                                      "WHERE LocationNo = :loc ORDER BY AssetNumber")
                             .bind(QStringLiteral(":loc"), location));
    // The status history comes from the list query's own statement.
    rows += bareRows(db, WorkOrderListQuery::statusHistory(no));
    return rows;
}

} // namespace

void addWorkOperations(QVector<Operation> &ops, BenchContext &ctx)
{
    const int rows = ctx.screenRows;
    // Adds the shared list-form operations for this form, with its default view as the bare
    // statement.
    addListFormOperations(ops, ctx, QStringLiteral("work-order list"), QStringLiteral("TFrmWorkOrderList"),
                          defaultView());
    {
        // The range ends on the newest order's day and starts 90 days before it, on both the
        // program and the bare side.
        const QDate to = newestOrderDay(ctx.db);
        const QDate from = to.addDays(-90);
        Operation op;
        op.name = QStringLiteral("work-order search: types, problem text, 90-day range");
        op.maxRatio = 1.5;
        op.note = kListSearchNote;
        op.program = [rows, from, to] {
            return formSearch(QStringLiteral("TFrmWorkOrderList"), rows, [&](QDialog *form) {
                // Breakdown (1) and corrective (3): the check list holds "all" and then the types in
                // their number order.
                auto *types = form->findChild<QListWidget *>(QStringLiteral("ckbWorkType"));
                // The count check skips any index the list does not have, so a shorter type list
                // checks fewer types.
                for (int i : {1, 3})
                    if (types && i < types->count())
                        types->item(i)->setCheckState(Qt::Checked);
                form->findChild<QLineEdit *>(QStringLiteral("edtProbDesc"))->setText(QStringLiteral("leak"));
                form->findChild<BlankDateEdit *>(QStringLiteral("dtpRecDateStart"))->setDateValue(from);
                form->findChild<BlankDateEdit *>(QStringLiteral("dtpRecDateEnd"))->setDateValue(to);
            });
        };
        op.bare = [db = ctx.db, rows, from, to] { return bareFirstScreen(db, search(from, to), rows); };
        ops << op;
    }
    {
        // An order from the middle of the history, opened as a double-click in the list opens it.
        const QString newest =
            bareValue(ctx.db, SqlStatement("SELECT MAX(WorkorderNo) FROM base_workorders")).toString();
        // Half the newest number, padded to 10 digits and at least 1. A newest of 0000080000 gives
        // 0000040000, so the order may not exist when numbers have gaps.
        const QString no =
            QStringLiteral("%1").arg(qMax<qint64>(1, newest.toLongLong() / 2), 10, 10, QLatin1Char('0'));
        Operation op;
        op.name = QStringLiteral("open one work order for editing (the work-order screen)");
        // The program counts 1 and the bare side counts rows, so the counts are not compared.
        op.sameCount = false;
        op.note = QStringLiteral("bare: the order, its status history and the screen's pick lists");
        op.program = [no] {
            qint64 shown = 0;
            // shown becomes 1 only when the callback is given the form, so a count of 0 means no
            // form was shown.
            FormRegistry::open(QStringLiteral("TFrmWorkOrderMaintain_Maintain"), nullptr,
                               {{QStringLiteral("key"), no}}, [&](QDialog *) { shown = 1; });
            return shown;
        };
        op.bare = [db = ctx.db, no] { return bareWorkOrderScreen(db, no); };
        ops << op;
    }
}
