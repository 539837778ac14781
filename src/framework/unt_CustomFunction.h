#pragma once

#include "data/SqlStatement.h"
#include "data/TextRules.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

class QAbstractItemModel;
class QLineEdit;
class QListWidget;
class QTableView;
class QWidget;
class TRColComboBox;

// Shared helpers of the forms: lists, pick lists, export (the text rules they use are in
// data/TextRules.h).

// ---- filter check lists
// Entries: the "all" entry (text of MESSAGE_ALL) first, then key + "[" + description + "]" per row of a
// statement whose first two columns are key and description. Every entry is checkable.
void FillFilterLists(const QList<QListWidget *> &lists, const SqlStatement &statement);
// After a tick: when the current entry is the "all" entry every other entry takes its state; the
// control (anything with a "text" property) then shows the ticked descriptions.
void FilterListClicked(QWidget *control, QListWidget *list);
// Keys of the ticked entries after the "all" entry, in order; empty when none is ticked.
QStringList TickedKeys(const QListWidget *list);
// Descriptions of the ticked entries after the "all" entry, joined by ",".
QString TickedDescriptions(const QListWidget *list);
// ---- multi-column pick lists
// Fills every list with one line per row (column values joined by ".,."), after an optional "all"
// line holding the text of MESSAGE_ALL in every column, then sizes the columns to their contents.
// A list with fewer columns than the statement gets as many as the statement has.
void FillPickLists(const QList<TRColComboBox *> &lists, const SqlStatement &statement, bool addAll);

// ---- input
// Takes the spaces out of a password box as the user types (a password holds none), keeping the
// cursor where it was.
void DropSpaces(QLineEdit *edit);

// ---- spreadsheet export
// How a grid column is written to a sheet.
enum class ExportCellKind { Text, Number, Date };

// A model that can hand over all its rows in one pass (a paged grid model): export reads it so
// instead of page by page. Each row holds the values of the model's columns in order.
class RowStreamSource
{
public:
    virtual ~RowStreamSource() = default;
    // Calls `row` for every row; stops early when it returns false.
    virtual void streamRows(const std::function<bool(const QVector<QVariant> &)> &row) const = 0;
};

// Header data role under which a model may state a column's field type (a QMetaType id), so the
// export knows text, number and date columns without looking at the values.
constexpr int FieldTypeRole = 0x0100 + 301;

// Writes the visible columns of a grid, in grid order, to an .xlsx workbook with one sheet named
// after the file: titles in row 1, widths 20, text columns in text format "@", numbers as numbers,
// dates as dates, nothing in null cells, data rows 13.5 points high. The file is then opened with
// the desktop's spreadsheet program. A file that cannot be written shows
// MESSAGE_COMMON_EXCELCREATEERROR and leaves nothing behind. Returns true when the file was written.
bool ExportGridToExcel(QTableView *grid, const QString &fileName, QWidget *owner = nullptr);
// The flow of every "Export to Excel" button: a grid with rows, the save dialog, the export.
// Returns true when a file was written.
bool ExportGridWithDialog(QTableView *grid, QWidget *owner);
