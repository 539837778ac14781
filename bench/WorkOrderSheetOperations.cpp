// Printing work orders: 1,000 full work-order sheets to one PDF, streamed page by page.
#include "Bench.h"

#include "report/Report.h"
#include "report/ReportRenderer.h"
#include "reports/WorkOrderSheet.h"

#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

void addWorkOrderSheetOperations(QVector<Operation> &ops, BenchContext &ctx)
{
    // The newest order's number is read as text and then as a number; a value that does not read
    // as a number becomes 0, and the range below then starts and ends at 1.
    const qint64 newest = bareValue(ctx.db, SqlStatement("SELECT MAX(WorkorderNo) FROM base_workorders"))
                              .toString()
                              .toLongLong();
    auto number = [](qint64 n) {
        // Numbers are clamped to at least 1 and zero-padded to ten digits: 1234 gives
        // "0000001234", and -500 gives "0000000001".
        return QStringLiteral("%1").arg(qMax<qint64>(1, n), 10, 10, QLatin1Char('0'));
    };
    // The range holds 1,000 consecutive numbers ending at the newest. If the newest is 5000, it
    // runs from "0000004001" to "0000005000". When the newest is below 1,000, or numbers have
    // gaps, fewer orders fall inside it.
    const WorkOrderSheet::Range range{number(newest - 999), number(newest)};
    // The folder is shared so that it outlives `addWorkOrderSheetOperations` and stays while any
    // copy of the program lambda exists. The folder goes when the last copy is destroyed.
    auto folder = std::make_shared<QTemporaryDir>();

    Operation op;
    op.name = QStringLiteral("1,000 work-order sheets to PDF");
    op.targetMs = 5000;
    // The program counts pages and the bare side counts rows, so the two counts are not compared
    // in the verdict.
    op.sameCount = false;
    op.note = QStringLiteral("program: \"Print WO2\" sheets of the 1,000 newest orders, written as laid out; "
                             "count: pages. bare: the orders' print rows and their parts, assignments and "
                             "labour rows read");
    op.program = [db = ctx.db, range, folder] {
        const auto r = WorkOrderSheet::build(db, WorkOrderSheet::Layout::Full, range,
                                             QStringLiteral("FrmWorkOrdersPrint2"));
        QString error;
        // Every run writes the same file, replacing the previous run's output. A negative page
        // count means failure, and the thrown text becomes the row's error in `measure`.
        const int pages = renderReportToPdf(*r, folder->filePath(QStringLiteral("sheets.pdf")), &error);
        if (pages < 0)
            throw std::runtime_error(error.toStdString());
        return qint64(pages);
    };
    op.bare = [db = ctx.db, range] {
        // The bare queries use the same two text bounds as the sheet's range, bound as `:a` and
        // `:b`.
        auto between = [&range](const char *sql) {
            return SqlStatement(sql)
                .bind(QStringLiteral(":a"), range.from)
                .bind(QStringLiteral(":b"), range.to);
        };
        // The bare count is the sum of the rows of the four queries: the print rows plus their
        // issue, assignment and labour rows.
        return bareRows(db,
                        between("SELECT * FROM WOprintQry1New WHERE WorkorderNo >= :a AND WorkorderNo <= :b "
                                "ORDER BY WorkorderNo")) +
               bareRows(db, between("SELECT * FROM wo_issue WHERE WONo >= :a AND WONo <= :b")) +
               bareRows(db, between("SELECT * FROM wo_AssignTo WHERE WONo >= :a AND WONo <= :b")) +
               bareRows(db, between("SELECT * FROM base_workorderlabor WHERE WorkorderNo >= :a AND "
                                    "WorkorderNo <= :b"));
    };
    ops << op;
}
