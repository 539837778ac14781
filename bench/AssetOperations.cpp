// Assets: the asset tree, the asset list's default view and a search with several conditions.
#include "Bench.h"

#include "assets/AssetSearch.h"
#include "core/FormRegistry.h"

namespace
{

QStringList listColumns()
{
    return {QStringLiteral("AssetNumber"),
            QStringLiteral("AssetDescription"),
            QStringLiteral("AssetStatusDesc"),
            QStringLiteral("LocationNo"),
            QStringLiteral("LocationDescription"),
            QStringLiteral("DepartmentNo"),
            QStringLiteral("DepartmentDescription"),
            QStringLiteral("AssetCategory"),
            QStringLiteral("FirstName"),
            QStringLiteral("ModelNumber"),
            QStringLiteral("Manufacturer"),
            QStringLiteral("Warranty_ContractExpiry"),
            QStringLiteral("SupplierName"),
            QStringLiteral("DateAcquired"),
            QStringLiteral("DataDisposed"),
            QStringLiteral("SerialNumber")};
}

// Pumps and motors in service whose description names a motor, commissioned in the last five years.
AssetListFilter searchFilter()
{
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
        op.sameCount = false;
        op.note =
            QStringLiteral("program: the asset tree window opened; bare: the tree's two queries read whole");
        op.program = [] {
            qint64 shown = 0;
            FormRegistry::open(QStringLiteral("TFrmAssetTree"), nullptr, {{QStringLiteral("mode"), 1}},
                               [&](QDialog *) { shown = 1; });
            return shown;
        };
        op.bare = [db = ctx.db] {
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
    {
        Operation op;
        op.name = QStringLiteral("asset list, default view (first screen)");
        op.maxRatio = 1.5;
        op.note = kListNote;
        op.program = [rows] { return gridFirstScreen(listColumns(), AssetSearch::assetList(), rows); };
        op.bare = [db = ctx.db, rows] { return bareFirstScreen(db, AssetSearch::assetList(), rows); };
        ops << op;
    }
    {
        Operation op;
        op.name = QStringLiteral("asset search: description, categories, status, date range");
        op.maxRatio = 1.5;
        op.note = kListNote;
        op.program = [rows] {
            return gridFirstScreen(listColumns(), AssetSearch::assetList(searchFilter()), rows);
        };
        op.bare = [db = ctx.db, rows] {
            return bareFirstScreen(db, AssetSearch::assetList(searchFilter()), rows);
        };
        ops << op;
    }
}
