/*
 * Turns a QTableView into a landscape list report of its visible columns in on-screen order.
 * tableViewReport sizes the columns from the header widths and shrinks them to the page if needed.
 * It routes each detail cell through the column's delegate text and reads rows from the view's
 * model through a guarded pointer. printTableView previews that report. installGridPrinting
 * registers a DataGrid print handler that also adds the grid's footer texts as a summary band
 * under their columns.
 */
#include "widgets/report/PrintTableView.h"

#include "report/Report.h"
#include "report/ReportLayouts.h"
#include "widgets/grid/DataGrid.h"
#include "widgets/report/unt_FrmReportPreview.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

namespace
{

// The grid's own alignment of a column, else numbers to the right as grids show them.
Qt::Alignment columnAlignment(const QAbstractItemModel *model, int column)
{
    // With no rows there is no cell to look at, so the column is left-aligned.
    if (model->rowCount() == 0)
        return Qt::AlignLeft;
    const QModelIndex first = model->index(0, column);
    const QVariant alignment = first.data(Qt::TextAlignmentRole);
    if (alignment.isValid())
        return Qt::Alignment(alignment.toInt()) & Qt::AlignHorizontal_Mask;
    // Only the first row's value type decides: numeric types align right, everything else aligns
    // left.
    switch (first.data().metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

} // namespace

std::unique_ptr<Report> tableViewReport(QTableView *view, const QString &title)
{
    auto report = std::make_unique<Report>(QStringLiteral("qrGridList"));
    report->setOrientation(QPageLayout::Landscape);
    report->setFontPoints(8);
    addStandardHeader(*report, title);
    addPageFooter(*report);

    QAbstractItemModel *model = view ? view->model() : nullptr;
    // Without a view or model the report keeps only its header and footer.
    if (!model)
        return report;

    // Visible columns in the order the user sees them.
    const QHeaderView *header = view->horizontalHeader();
    QVector<int> columns;
    QStringList names;
    double totalPixels = 0;
    // Walking visual positions and mapping them to logical indexes prints columns in the order the
    // user dragged them into.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || view->isColumnHidden(logical) || header->isSectionHidden(logical))
            continue;
        columns << logical;
        // Columns are named by logical index, which makes the detail fields "fldc<logical>" that
        // the grid print handler looks up for its footers.
        names << QStringLiteral("c%1").arg(logical);
        // Each column counts at least 20 pixels, so a collapsed column still gets a printable
        // width.
        totalPixels += qMax(20, header->sectionSize(logical));
    }
    if (columns.isEmpty())
        return report;

    // Screen widths at 96 pixels per inch, narrowed to the page when the grid is wider.
    const double natural = totalPixels * 25.4 / 96.0;
    const double factor = natural > report->contentWidth() ? report->contentWidth() / natural : 1.0;
    QVector<ReportColumn> list;
    for (int i = 0; i < columns.size(); ++i) {
        const int c = columns.at(i);
        const double width = qMax(20, header->sectionSize(c)) * 25.4 / 96.0 * factor;
        list.append({names.at(i),
                     model->headerData(c, Qt::Horizontal).toString(),
                     width,
                     {},
                     columnAlignment(model, c),
                     ReportWrap::Width,
                     0});
    }
    addListColumns(report->main(), list);

    // Cells print as the grid's delegates display them (its number and date formats).
    const QLocale locale = view->locale();
    for (int i = 0; i < columns.size(); ++i) {
        // Looks up the detail element named "fld" plus the column name, the cell that the list
        // columns above laid out for it.
        ReportElement *cell = report->detail().element(QStringLiteral("fld") + names.at(i));
        const auto *delegate =
            qobject_cast<const QStyledItemDelegate *>(view->itemDelegateForColumn(columns.at(i)));
        // Falls back to the view's general delegate when the column has no delegate of its own.
        // With neither, the value's own text is printed.
        if (!delegate)
            delegate = qobject_cast<const QStyledItemDelegate *>(view->itemDelegate());
        const QString name = names.at(i);
        cell->setValue([delegate, locale, name](const ReportContext &ctx) -> QVariant {
            const QVariant v = ctx.value(name);
            // Invalid and null values print as an empty cell, not as their variant text.
            if (!v.isValid() || v.isNull())
                return QString();
            return delegate ? delegate->displayText(v, locale) : v.toString();
        });
    }

    // QPointer turns a model deleted before the report runs into an empty table, not a dangling
    // pointer.
    QPointer<QAbstractItemModel> guarded(model);
    report->main().setSource([guarded, columns, names](const ReportContext &) -> std::unique_ptr<ReportData> {
        if (!guarded)
            return ReportData::table(names, {});
        return ReportData::model(guarded.data(), columns, names, Qt::DisplayRole);
    });
    return report;
}

void printTableView(QTableView *view, const QString &title)
{
    const std::unique_ptr<Report> report = tableViewReport(view, title);
    // The preview is owned by the view's top-level window, or by nothing when there is no view.
    previewReport(*report, view ? view->window() : nullptr);
}

void installGridPrinting()
{
    // The handler replaces DataGrid's print command for every grid; it builds the same report and
    // then adds the footers.
    DataGrid::setPrintHandler([](DataGrid *grid, const QString &title) {
        const std::unique_ptr<Report> report = tableViewReport(grid, title);
        // The footers as the grid shows them, under their columns.
        const DataGridModel *model = grid->dataModel();
        ReportBand &summary = report->summary();
        for (int column = 0; column < model->columnCount(); ++column) {
            // Footers are found by field name, while the cell is found by model column, which
            // matches the logical index used in the detail names.
            const QString text = grid->footerText(model->fieldName(column));
            const ReportElement *cell = report->detail().element(QStringLiteral("fldc%1").arg(column));
            // Hidden columns have no detail cell, so their footers are skipped along with empty
            // footer texts.
            if (text.isEmpty() || !cell)
                continue;
            // Each footer is a bold, framed, right-aligned label 6 high, placed at its cell's x
            // and width so it lines up under the column.
            summary
                .label(QStringLiteral("ftrc%1").arg(column), text, cell->rect().x(), 0, cell->rect().width(),
                       6)
                .bold()
                .align(Qt::AlignRight | Qt::AlignVCenter)
                .frame()
                .wrap(ReportWrap::Width)
                .growWithBand();
        }
        previewReport(*report, grid->window());
    });
}
