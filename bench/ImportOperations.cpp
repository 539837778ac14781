// Imports: files written by the bench itself, imported through the importer as karv-admin import runs
// it, every row checked and written, then rolled back (a dry run), so the plant stays as it was.
#include "Bench.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/SqlExec.h"
#include "data/TransactionGuard.h"
#include "import/CsvReader.h"
#include "import/ImportKinds.h"
#include "import/Importer.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <memory>

namespace
{

// Each file sits in the system temp folder under a fixed name, so the program side reads the very
// file written at setup, and a later bench run overwrites it.
QString benchFile(const QString &name)
{
    return QDir::temp().filePath(QStringLiteral("karv-bench-import-") + name);
}

void writeFile(const QString &path, const QStringList &lines)
{
    QFile f(path);
    // Truncate empties an older file of the same name; the lines are joined by newlines, with one
    // after the last, and written as UTF-8.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(QStringLiteral("cannot write %1").arg(path));
    f.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

// The import of a file as the command runs it, rolled back; the rows of the file.
qint64 importDry(QSqlDatabase db, const QString &kindName, const QString &path)
{
    const TableFile file = CsvReader::read(path);
    ImportOptions o;
    o.dryRun = true;
    // dryRun is set on the options, and the row count the importer returns is the program side's
    // count.
    const ImportOutcome out = Importer::run(db, *ImportKinds::find(kindName), file, o);
    // Only the first refusal is reported, with its row and key; any refusal fails the run, since
    // the bench's own files must import whole.
    if (!out.refusals.isEmpty())
        throw DbError(QStringLiteral("the bench's %1 file was refused at row %2: %3")
                          .arg(kindName)
                          .arg(out.refusals.first().row)
                          .arg(out.refusals.first().key));
    return out.rows;
}

// The rows inserted one by one by one prepared statement, in a transaction rolled back.
qint64 bareInsert(QSqlDatabase db, const QString &sql, const QVector<QVariantList> &rows)
{
    TransactionGuard tx(db);
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw DbError(q.lastError());
    for (const QVariantList &row : rows) {
        // Values bind by position, in the order of the row's list, to the statement's question
        // marks.
        for (int i = 0; i < row.size(); ++i)
            q.bindValue(i, row.at(i));
        if (!q.exec())
            throw DbError(q.lastError());
    }
    // The query is finished before the rollback, and the count is the number of rows given, not a
    // count read back.
    q.finish();
    tx.rollback();
    return rows.size();
}

} // namespace

void addImportOperations(QVector<Operation> &ops, BenchContext &ctx)
{
    const QString location =
        bareValue(ctx.db, SqlStatement("SELECT LocationNo FROM dict_location ORDER BY LocationNo LIMIT 1"))
            .toString();
    // Without a location no asset row can be written, so none of the three imports is added.
    if (location.isEmpty())
        return;

    // 100,000 assets in three levels (10 lines, 1,000 machines each, 9 parts each), children first.
    QStringList assetLines{QStringLiteral("AssetNumber,AssetDescription,LocationNo,Parent")};
    QVector<QVariantList> assetRows;
    const auto asset = [&](const QString &no, const QString &parent) {
        assetLines << QStringLiteral("%1,Imported %1,%2,%3").arg(no, location, parent);
        // An empty parent becomes a null QString variant, so the bare insert stores NULL for the
        // top-level lines.
        assetRows << QVariantList{no, QStringLiteral("Imported ") + no, location,
                                  parent.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : parent};
    };
    // Machine m gets parts IMP-mmmmm-0 to IMP-mmmmm-8, e.g. IMP-00042-3 under IMP-00042, and these
    // rows come before any machine row.
    for (int m = 0; m < 10000; ++m)
        for (int p = 0; p < 9; ++p)
            asset(QStringLiteral("IMP-%1-%2").arg(m, 5, 10, QLatin1Char('0')).arg(p),
                  QStringLiteral("IMP-%1").arg(m, 5, 10, QLatin1Char('0')));
    // m / 1000 puts each block of 1,000 machines under one line: machine 4321 goes under IMPL-4.
    for (int m = 0; m < 10000; ++m)
        asset(QStringLiteral("IMP-%1").arg(m, 5, 10, QLatin1Char('0')),
              QStringLiteral("IMPL-%1").arg(m / 1000));
    // The ten lines come last and have no parent.
    for (int l = 0; l < 10; ++l)
        asset(QStringLiteral("IMPL-%1").arg(l), QString());
    writeFile(benchFile(QStringLiteral("assets.csv")), assetLines);

    Operation assets;
    assets.name = QStringLiteral("import of 100,000 assets in three levels (rolled back)");
    assets.runs = 1;
    assets.warmUp = false;
    // PostgreSQL gets a 60-second target, any other database 30 seconds.
    assets.targetMs = ctx.options.isPostgres() ? 60000 : 30000;
    // Both sides return the number of asset rows, so their counts must match.
    assets.sameCount = true;
    assets.note = QStringLiteral("program: Importer::run of the bench's CSV file (every row checked, parents "
                                 "in any row, written in one transaction, rolled back); bare: the same rows "
                                 "inserted one by one by one prepared statement, rolled back");
    assets.program = [db = ctx.db] {
        return importDry(db, QStringLiteral("assets"), benchFile("assets.csv"));
    };
    assets.bare = [db = ctx.db, assetRows] {
        return bareInsert(
            db,
            QStringLiteral("INSERT INTO base_assets (AssetNumber, AssetDescription, LocationNo, "
                           "Parent) VALUES (?, ?, ?, ?)"),
            assetRows);
    };
    ops << assets;

    QStringList partLines{QStringLiteral("StockNo,StockDescription,UOM,Price2,MaxLevel,Minimun,MinLevel")};
    QVector<QVariantList> partRows;
    for (int i = 0; i < 20000; ++i) {
        const QString no = QStringLiteral("IMP-P%1").arg(i, 5, 10, QLatin1Char('0'));
        partLines << QStringLiteral("%1,Imported part %2,pcs,12.50,20,8,4").arg(no).arg(i);
        // The bare insert fills only number, description, unit and price; the file's level columns
        // are left to the importer.
        partRows << QVariantList{no, QStringLiteral("Imported part %1").arg(i), QStringLiteral("pcs"), 12.5};
    }
    writeFile(benchFile(QStringLiteral("parts.csv")), partLines);
    Operation parts;
    parts.name = QStringLiteral("import of 20,000 parts (rolled back)");
    parts.runs = 1;
    parts.warmUp = false;
    parts.note = QStringLiteral("program: Importer::run of the bench's CSV file, rolled back; bare: the same "
                                "rows inserted one by one, rolled back");
    parts.program = [db = ctx.db] { return importDry(db, QStringLiteral("parts"), benchFile("parts.csv")); };
    parts.bare = [db = ctx.db, partRows] {
        return bareInsert(
            db,
            QStringLiteral("INSERT INTO base_stockcode (StockNo, StockDescription, UOM, Price2) "
                           "VALUES (?, ?, ?, ?)"),
            partRows);
    };
    ops << parts;

    // Opening receipts of 20,000 parts of the plant, one each, through the stock service.
    QStringList receiptLines{QStringLiteral("StockNo,Date,Kind,Quantity,UnitPrice,Remarks")};
    QVector<QVariantList> receiptRows;
    {
        QSqlQuery q = execStatement(
            ctx.db, SqlStatement("SELECT StockNo FROM base_stockcode ORDER BY StockNo LIMIT 20000"));
        while (q.next()) {
            const QString no = q.value(0).toString();
            // Part numbers with a comma or a quote are skipped, since the CSV line is written
            // unquoted and such a number would break its field.
            if (no.contains(QLatin1Char(',')) || no.contains(QLatin1Char('"')))
                continue;
            receiptLines << QStringLiteral("%1,2024-01-01,receipt,10,12.50,Opening balance").arg(no);
            receiptRows << QVariantList{no, DbTime::value(QDate(2024, 1, 1)), 10.0, 12.5};
        }
    }
    // With no usable part, no receipts file is written and no operation is added.
    if (receiptRows.isEmpty())
        return;
    writeFile(benchFile(QStringLiteral("receipts.csv")), receiptLines);
    Operation receipts;
    receipts.name =
        QStringLiteral("import of %1 opening receipts, stock service (rolled back)").arg(receiptRows.size());
    receipts.runs = 1;
    receipts.warmUp = false;
    receipts.targetMs = 15000;
    receipts.note = QStringLiteral("program: Importer::run of the bench's CSV file, each row through "
                                   "StockMovements::receive (balance, average price, row, re-pricing) under "
                                   "one lock over all parts, rolled back; bare: the receipt rows alone "
                                   "inserted one by one, rolled back");
    receipts.program = [db = ctx.db] {
        return importDry(db, QStringLiteral("stock-movements"), benchFile("receipts.csv"));
    };
    receipts.bare = [db = ctx.db, receiptRows] {
        // The bare side inserts only the receipt rows; the balance, average price and re-pricing
        // the program does through the stock service are not repeated.
        return bareInsert(db,
                          QStringLiteral("INSERT INTO wo_receive (Stockcode, Date, QtyRec, Price1) "
                                         "VALUES (?, ?, ?, ?)"),
                          receiptRows);
    };
    ops << receipts;
}
