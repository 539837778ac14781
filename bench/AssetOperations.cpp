// Assets: the asset tree, the asset list's default view and a search with several conditions.
#include "Bench.h"

#include "assets/rules/AssetSearch.h"
#include "framework/BlankDateEdit.h"
#include "framework/FormRegistry.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>

namespace
{

// Ticks the entries of a filter list that show one of the texts.
void tick(QListWidget *list, const QStringList &texts)
{
    // Starts at index 1, so the list's first entry is never ticked; an entry is ticked when its
    // text contains any of the texts, case-sensitively, and a null list ticks nothing.
    for (int i = 1; list && i < list->count(); ++i)
        for (const QString &t : texts)
            if (list->item(i)->text().contains(t))
                list->item(i)->setCheckState(Qt::Checked);
}

// Pumps and motors in service whose description names a motor, commissioned in the last five years.
AssetListFilter searchFilter()
{
    // Built afresh on each call, so the form's fill and the bare statement get the same five-year
    // range, which moves with today's date.
    AssetListFilter f;
    f.assetDescription = QStringLiteral("motor");
    f.categories = QStringList{QStringLiteral("PUMP"), QStringLiteral("MOTOR")};
    f.statuses = QStringList{QStringLiteral("1")};
    f.commissioned.from = QDate::currentDate().addYears(-5);
    f.commissioned.to = QDate::currentDate();
    return f;
}

} // namespace

void addAssetOperations(QVector<Operation> &ops, BenchContext &ctx)
{
    const int rows = ctx.screenRows;
    {
        Operation op;
        op.name = QStringLiteral("asset tree (every location and asset)");
        op.targetMs = 1000;
        // Counts are not compared: the program reports 1 once the dialog was handed over, the bare
        // side the rows of both queries.
        op.sameCount = false;
        op.note =
            QStringLiteral("program: the asset tree window opened; bare: the tree's two queries read whole");
        op.program = [] {
            qint64 shown = 0;
            // shown is read right after open returns, so it is 1 only when open hands the dialog
            // to the callback before returning; otherwise the run reports 0.
            FormRegistry::open(QStringLiteral("TFrmAssetTree"), nullptr, {{QStringLiteral("mode"), 1}},
                               [&](QDialog *) { shown = 1; });
            return shown;
        };
        op.bare = [db = ctx.db] {
            // The bare count is the location rows plus the asset rows; the LEFT JOIN keeps assets
            // without a sibling row, with the flag 0.
            return bareRows(db, SqlStatement("SELECT LocationNo, LocationDescription FROM dict_location "
                                             "ORDER BY LocationNo")) +
                   bareRows(db,
                            SqlStatement("SELECT a.AssetNumber, a.AssetDescription, a.LocationNo, s.AssetNo, "
                                         "CASE WHEN s.Sibling IS NULL THEN 0 ELSE 1 END "
                                         "FROM base_assets a LEFT JOIN dict_assetsibling s "
                                         "ON s.Sibling = a.AssetNumber ORDER BY a.AssetNumber"));
        };
        ops << op;
    }
    // Adds two operations, the form opened to its first screen and its default view read again,
    // both against the bare first screen of the list's statement.
    addListFormOperations(ops, ctx, QStringLiteral("asset list"), QStringLiteral("TFrmAssetsList"),
                          AssetSearch::assetList());
    {
        Operation op;
        op.name = QStringLiteral("asset search: description, categories, status, date range");
        op.maxRatio = 1.5;
        op.note = kListSearchNote;
        op.program = [rows] {
            // The widgets are filled before Search, untimed; categories and status are ticked by
            // the texts their lists show, while the bare side takes its codes from searchFilter.
            return formSearch(QStringLiteral("TFrmAssetsList"), rows, [](QDialog *form) {
                const AssetListFilter f = searchFilter();
                form->findChild<QLineEdit *>(QStringLiteral("edtAssetDescription"))
                    ->setText(f.assetDescription);
                tick(form->findChild<QListWidget *>(QStringLiteral("ckbAssetCategory")),
                     {QStringLiteral("Pumps"), QStringLiteral("Electric motors")});
                tick(form->findChild<QListWidget *>(QStringLiteral("ckbAssetStatus")),
                     {QStringLiteral("In Service")});
                form->findChild<BlankDateEdit *>(QStringLiteral("dtpCommissionedFrom"))
                    ->setDateValue(f.commissioned.from);
                form->findChild<BlankDateEdit *>(QStringLiteral("dtpCommissionedTo"))
                    ->setDateValue(f.commissioned.to);
            });
        };
        op.bare = [db = ctx.db, rows] {
            // The bare side reads the first screen of the same search's statement and returns the
            // count of all its rows.
            return bareFirstScreen(db, AssetSearch::assetList(searchFilter()), rows);
        };
        ops << op;
    }
}
