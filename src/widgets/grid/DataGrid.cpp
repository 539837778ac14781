/*
 * A read-only QTableView over a DataGridModel, with a footer strip drawn below the rows in space
 * reserved by a bottom viewport margin. Opening goes through the model. Column widths are measured
 * once, on the first open that returns rows, and the header's widths, order, hidden columns and
 * sort mark are saved before each model reset and restored after it when the column count matches.
 * Typed keys build a search string that finds rows in the search column. Printing and the column
 * chooser are process-wide hooks held in function-local statics, which every grid shares.
 */
#include "widgets/grid/DataGrid.h"

#include "data/DbError.h"
#include "framework/LineHeight.h"
#include "framework/Presenter.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace
{
// Empty until setPrintHandler is called. print() then reports false.
DataGrid::PrintHandler &printHandler()
{
    static DataGrid::PrintHandler handler;
    return handler;
}
// Empty until setColumnChooser is called. chooseColumns() then only emits its signal.
DataGrid::ColumnChooser &columnChooser()
{
    static DataGrid::ColumnChooser chooser;
    return chooser;
}
// Typed text collects into one search while keys follow each other within this time.
constexpr int SearchPauseMs = 1500;
} // namespace

// The strip under the rows that shows the footers, cell by cell under their columns.
class DataGridFooter : public QWidget
{
public:
    explicit DataGridFooter(DataGrid *grid) : QWidget(grid), m_grid(grid) { setAutoFillBackground(true); }

    // updateGeometries reserves exactly this height at the bottom of the viewport.
    int preferredHeight() const { return lineHeight(font()) + 8; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        // Cells are placed by the header's viewport positions, so they follow horizontal scrolling
        // and columns moved by drag.
        const QHeaderView *header = m_grid->horizontalHeader();
        DataGridModel *model = m_grid->dataModel();
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        for (int c = 0; c < model->columnCount(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            const QRect cell(header->sectionViewportPosition(c), 1, header->sectionSize(c), height() - 1);
            p.setPen(palette().color(QPalette::Mid));
            // The separator is drawn even for a column without footer text, so the strip's cells
            // line up with the columns.
            p.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
            const QString text = model->footerText(c);
            if (text.isEmpty())
                continue;
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(cell.adjusted(3, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, text);
        }
    }

private:
    DataGrid *m_grid;
};

DataGrid::DataGrid(QWidget *parent) : QTableView(parent), m_model(new DataGridModel(this))
{
    // Hidden until the model reports footers. updateGeometries reserves no space for it while it
    // is hidden.
    m_footer = new DataGridFooter(this);
    m_footer->hide();
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(lineHeight(font()) + 6);
    // No sort until the user clicks a title: the statement's own order first.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    horizontalHeader()->setSortIndicatorClearable(true);
    setSortingEnabled(true);
    horizontalHeader()->setHighlightSections(false);
    // Grid titles take part in captioning by default.
    setProperty("tag", 1);

    // Visibility changes first so that updateGeometries reserves or releases the footer's margin
    // accordingly.
    connect(m_model, &DataGridModel::footersChanged, this, [this] {
        m_footer->setVisible(m_model->hasFooters());
        updateGeometries();
        m_footer->update();
    });
    // The pair keeps the user's header layout across every model reset, including a refresh or a
    // new open.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &DataGrid::rememberHeader);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::restoreHeader);
    // Titles change with the seat's language: a column is never narrower than its title.
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, &DataGrid::widenToTitles);
    connect(horizontalHeader(), &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(horizontalHeader(), &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
}

DataGrid::~DataGrid() = default;

void DataGrid::setColumns(const QVector<DataGridColumn> &columns)
{
    // Clearing the saved state stops restoreHeader from laying an old layout over the new design.
    // Resetting m_sizedOnce lets the next open with rows measure widths again.
    m_headerState.clear();
    m_sizedOnce = false;
    m_model->setColumns(columns);
    applyWidths();
}

void DataGrid::addColumn(const QString &field, const QString &title, const QString &format, int width)
{
    // The whole column list is rebuilt, so each call also resets header state and sizing through
    // setColumns.
    QVector<DataGridColumn> columns = m_model->designedColumns();
    DataGridColumn c;
    c.field = field;
    c.title = title;
    c.format = format;
    c.width = width;
    columns << c;
    setColumns(columns);
}

void DataGrid::setShownTexts(const QString &field, const QHash<QString, QString> &texts)
{
    QVector<DataGridColumn> columns = m_model->designedColumns();
    for (DataGridColumn &c : columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            c.shownTexts = texts;
    // Goes to the model directly, not through setColumns, so widths and the header layout survive.
    // Every column whose field matches, in any case, gets the texts.
    m_model->setColumns(columns);
}

void DataGrid::open(const SqlStatement &statement)
{
    // Without a data module, a default QSqlDatabase is handed to the model.
    open(dm ? dm->adocon : QSqlDatabase(), statement);
}

void DataGrid::open(QSqlDatabase db, const SqlStatement &statement)
{
    openCounted(db, statement, SqlStatement());
}

void DataGrid::open(const SqlStatement &statement, const SqlStatement &count)
{
    openCounted(dm ? dm->adocon : QSqlDatabase(), statement, count);
}

void DataGrid::openCounted(QSqlDatabase db, const SqlStatement &statement, const SqlStatement &count)
{
    m_search.clear();
    try {
        m_model->open(db, statement, count);
    } catch (const DbError &e) {
        // The box is shown and the error rethrown, so callers still see the failure. The current
        // row is left as it was.
        presenter().message(this, userText(e), QStringLiteral("Hint"), QMessageBox::Critical);
        throw;
    }
    // For example, a first open with 0 rows measures nothing, and a later open with 12 rows
    // measures the widths once.
    if (!m_sizedOnce && m_model->rowCount() > 0) {
        applyWidths();
        m_sizedOnce = true;
    }
    if (m_model->rowCount() > 0)
        setCurrentRecord(0);
}

void DataGrid::openRows(const QStringList &fields, const QVector<QVector<QVariant>> &rows)
{
    m_search.clear();
    m_model->openRows(fields, rows);
    if (!m_sizedOnce && m_model->rowCount() > 0) {
        applyWidths();
        m_sizedOnce = true;
    }
    if (m_model->rowCount() > 0)
        setCurrentRecord(0);
}

// For example, if row 9 was current and the refresh leaves 5 rows, row 4 becomes current. With no
// current row (-1), row 0 is chosen.
void DataGrid::refresh()
{
    const int row = currentRecord();
    try {
        m_model->refresh();
    } catch (const DbError &e) {
        presenter().message(this, userText(e), QStringLiteral("Hint"), QMessageBox::Critical);
        throw;
    }
    if (m_model->rowCount() > 0)
        setCurrentRecord(qBound(0, row, m_model->rowCount() - 1));
}

void DataGrid::close()
{
    m_model->close();
}

void DataGrid::rememberHeader()
{
    m_headerState = horizontalHeader()->saveState();
    m_hidden.clear();
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_hidden << isColumnHidden(c);
}

void DataGrid::restoreHeader()
{
    // The same columns after a new open keep their widths, order, choice and sort mark.
    if (!m_headerState.isEmpty() && m_hidden.size() == m_model->columnCount()) {
        // The blocker keeps the header's resize and move signals quiet while the state is
        // replayed, so the footer is repainted once afterwards.
        const QSignalBlocker quiet(horizontalHeader());
        horizontalHeader()->restoreState(m_headerState);
        for (int c = 0; c < m_hidden.size(); ++c)
            setColumnHidden(c, m_hidden.at(c));
    }
    m_footer->update();
}

void DataGrid::applyWidths()
{
    const QVector<DataGridColumn> &designed = m_model->designedColumns();
    // Widths from the rows of the first screen: measuring each cell's text costs, and Qt's default
    // would read and measure a thousand rows for it.
    const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
    // For example, a 600-pixel viewport with 24-pixel rows gives 26, which is raised to 40. The
    // result is capped at the model's page size.
    horizontalHeader()->setResizeContentsPrecision(
        qBound(40, viewport()->height() / rowHeight + 1, m_model->pageSize()));
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const int width = c < designed.size() ? designed.at(c).width : -1;
        if (width > 0) {
            setColumnWidth(c, width);
        } else if (m_model->rowCount() > 0) {
            resizeColumnToContents(c);
            // The measured width plus 8 pixels is kept between 40 and 300. For example, 350
            // becomes 300 and 20 becomes 40. With no rows, undesigned columns keep their width.
            setColumnWidth(c, qBound(40, columnWidth(c) + 8, 300));
        }
    }
    widenToTitles();
}

// Only widens and never narrows, so a width set by design or by the user above the title's need is
// kept.
void DataGrid::widenToTitles()
{
    QHeaderView *header = horizontalHeader();
    for (int c = 0; c < header->count(); ++c) {
        // A column hidden, or shut to nothing on purpose, stays so.
        if (header->isSectionHidden(c) || header->sectionSize(c) <= 0)
            continue;
        const int title = header->sectionSizeHint(c);
        if (header->sectionSize(c) < title)
            header->resizeSection(c, title);
    }
}

int DataGrid::currentRecord() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

QVariant DataGrid::fieldValue(const QString &field) const
{
    return fieldValue(currentRecord(), field);
}

QVariant DataGrid::fieldValue(int row, const QString &field) const
{
    // A negative row gives an invalid QVariant without asking the model.
    return row < 0 ? QVariant() : m_model->value(row, field);
}

QString DataGrid::fieldText(const QString &field) const
{
    const int c = m_model->fieldIndex(field);
    // A field shown as a column gets its displayed form (format, shown texts). Any other field
    // falls back to the raw value as text.
    return c >= 0 ? m_model->displayText(currentRecord(), c) : fieldValue(field).toString();
}

void DataGrid::setCurrentRecord(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The current column is kept if it is visible. Otherwise the first visible column in screen
    // order is used, and column 0 if every column is hidden.
    int column = currentIndex().isValid() ? currentIndex().column() : -1;
    if (column < 0 || isColumnHidden(column))
        for (int visual = 0; visual < horizontalHeader()->count() && column < 0; ++visual)
            if (!isColumnHidden(horizontalHeader()->logicalIndex(visual)))
                column = horizontalHeader()->logicalIndex(visual);
    const QModelIndex index = m_model->index(row, qMax(0, column));
    setCurrentIndex(index);
    scrollTo(index);
}

void DataGrid::setFooter(const QString &field, FooterKind kind)
{
    const int c = m_model->fieldIndex(field);
    if (c >= 0)
        m_model->setFooter(c, kind);
}

QString DataGrid::footerText(const QString &field) const
{
    return m_model->footerText(m_model->fieldIndex(field));
}

QWidget *DataGrid::footerWidget() const
{
    return m_footer;
}

int DataGrid::searchColumn() const
{
    // The order is: the sorted column, then the current column, then the first visible column on
    // screen. -1 means there is nothing to search.
    if (m_model->sortColumn() >= 0)
        return m_model->sortColumn();
    if (currentIndex().isValid())
        return currentIndex().column();
    for (int visual = 0; visual < horizontalHeader()->count(); ++visual)
        if (!isColumnHidden(horizontalHeader()->logicalIndex(visual)))
            return horizontalHeader()->logicalIndex(visual);
    return -1;
}

bool DataGrid::search(const QString &text)
{
    const int column = searchColumn();
    int row = -1;
    try {
        row = m_model->locate(column, text);
    } catch (const DbError &) {
        return false; // a value the engine cannot compare as text: nothing found
    }
    if (row < 0)
        return false;
    const QModelIndex index = m_model->index(row, column);
    setCurrentIndex(index);
    scrollTo(index);
    return true;
}

void DataGrid::keyboardSearch(const QString &text)
{
    // The timer is invalid before the first key, which also starts a fresh search.
    if (text.isEmpty())
        return;
    if (!m_lastKey.isValid() || m_lastKey.elapsed() > SearchPauseMs)
        m_search.clear();
    m_lastKey.restart();
    m_search += text;
    search(m_search);
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    // Backspace edits the search only while one is running. Removing the last character leaves the
    // current row where it is.
    if (!m_search.isEmpty() && event->key() == Qt::Key_Backspace) {
        m_search.chop(1);
        m_lastKey.restart();
        if (!m_search.isEmpty())
            search(m_search);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape)
        m_search.clear();
    QTableView::keyPressEvent(event);
}

void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // Without a visible footer, any reserved bottom margin is given back to the rows.
    if (!m_footer || !m_footer->isVisibleTo(this)) {
        const QMargins m = viewportMargins();
        if (m.bottom() != 0)
            setViewportMargins(m.left(), m.top(), m.right(), 0);
        return;
    }
    const int h = m_footer->preferredHeight();
    const QMargins m = viewportMargins();
    // Margins are set only when they differ from the current ones.
    if (m.bottom() != h)
        setViewportMargins(m.left(), m.top(), m.right(), h);
    const QRect v = viewport()->geometry();
    // The footer sits directly below the viewport, at the viewport's width.
    m_footer->setGeometry(v.left(), v.bottom() + 1, v.width(), h);
}

void DataGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Only horizontal scrolling moves columns under the footer, so vertical scrolling does not
    // repaint it.
    if (dx != 0)
        m_footer->update();
}

void DataGrid::applyColumnChoice()
{
    // Without a data module or a section, the column choice cannot be read and is skipped.
    if (dm && !m_section.isEmpty())
        dm->ApplyColumnChoice(this, m_section);
    m_footer->update();
}

void DataGrid::chooseColumns()
{
    // The signal is emitted in every case. The choice is re-applied only when the registered
    // chooser reports it saved one.
    emit columnChooserRequested(this, m_section);
    if (columnChooser() && columnChooser()(this, m_section))
        applyColumnChoice();
}

bool DataGrid::print(const QString &title)
{
    if (!printHandler())
        return false;
    printHandler()(this, title.isEmpty() ? window()->windowTitle() : title);
    return true;
}

void DataGrid::setPrintHandler(PrintHandler handler)
{
    printHandler() = std::move(handler);
}

void DataGrid::setColumnChooser(ColumnChooser chooser)
{
    columnChooser() = std::move(chooser);
}
