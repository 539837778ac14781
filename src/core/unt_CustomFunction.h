#pragma once

#include "SqlStatement.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

class QAbstractItemModel;
class QListWidget;
class QTableView;
class QWidget;
class TRColComboBox;

// Shared helpers of the forms: lists, pick lists, export, report text.

// Display width of a text: a wide (CJK) character counts 2, any other 1.
int DisplayWidth(const QString &text);

// Cuts a text into lines of at most `width` display columns (a wide character is never split: one
// that would straddle the last column moves whole to the next line), joined by CR LF; after `maxLines` lines
// the rest is dropped.
QString WrapReportText(const QString &text, int width, int maxLines);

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
// " AND column IN (:p0,:p1,…)" with one bound value per key; an empty statement for no keys. The
// placeholders are new for every call, so several conditions can go into one statement.
SqlStatement inCondition(const QString &column, const QStringList &keys);

// ---- multi-column pick lists
// Fills every list with one line per row (column values joined by ".,."), after an optional "all"
// line holding the text of MESSAGE_ALL in every column, then sizes the columns to their contents.
// A list with fewer columns than the statement gets as many as the statement has.
void FillPickLists(const QList<TRColComboBox *> &lists, const SqlStatement &statement, bool addAll);

// ---- input tests
// A date or date-time in the workstation's short or long format, or ISO ("2024-03-15",
// "2024-03-15 08:30", "2024-03-15T08:30:00"). The value goes to *value when given.
bool IsDateTimeText(const QString &text, QDateTime *value = nullptr);
// A currency value: a number in the workstation's format or with "." decimals, within the range of
// a four-decimal fixed-point amount.
bool IsCurrencyText(const QString &text);

// ---- spreadsheet export
// Sheet column name by position from 1: 1 "A", 26 "Z", 27 "AA", 52 "AZ", 53 "BA", 703 "AAA".
QString ExcelColumnName(int column);

// Whole and decimal numbers among the field types a query reports (QMetaType ids).
bool IsNumberType(int metaTypeId);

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
