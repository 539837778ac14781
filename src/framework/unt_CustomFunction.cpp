/*
 * Shared form helpers for filter check lists, multi-column pick lists, spreadsheet export and
 * password input. The list fillers run a statement on dm->adoTemp and release it afterwards.
 * Check-list entries store their key and description in item data roles, so reading them back
 * needs no text parsing. ExportGridToExcel collects the grid's visible columns in display order
 * and decides each column's cell kind. It then streams or reads the rows through SheetWriter into
 * a temporary workbook made with libxlsxwriter, moves the finished file over the target and asks
 * the desktop to open it.
 */
#include "framework/unt_CustomFunction.h"

#include "data/DbTime.h"
#include "data/FilePlacing.h"
#include "data/Money.h"
#include "framework/Presenter.h"
#include "framework/RColComboBox.h"
#include "framework/WaitCursor.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStringList>
#include <QTableView>
#include <QUrl>
#include <QVector>
#include <atomic>
#include <cmath>
#include <xlsxwriter.h>

// ---------------------------------------------------------------- lists

namespace
{

// Key and description are kept apart from the displayed text so that later reads do not depend on
// the "[...]" layout.
constexpr int KeyRole = Qt::UserRole + 11;
constexpr int DescriptionRole = Qt::UserRole + 12;

QString allText()
{
    return ShowMessage ? ShowMessage->MessageText(QStringLiteral("MESSAGE_ALL")) : QString();
}

// A stored value as list text: dates in the canonical form, numbers without exponent noise.
QString cellText(const QVariant &v)
{
    // A null value becomes empty text.
    if (v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding: a stored 0.30000000000000004 shows as
        // "0.3".
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

QString entryKey(const QListWidgetItem *item)
{
    // Entries added elsewhere may lack the role; their text is then split at the first '[', so
    // "A01[North]" gives "A01".
    const QVariant k = item->data(KeyRole);
    if (k.isValid())
        return k.toString();
    const QString t = item->text();
    const int b = t.indexOf(QLatin1Char('['));
    return b < 0 ? t : t.left(b);
}

QString entryDescription(const QListWidgetItem *item)
{
    const QVariant d = item->data(DescriptionRole);
    if (d.isValid())
        return d.toString();
    const QString t = item->text();
    const int b = t.indexOf(QLatin1Char('['));
    // The text between the first '[' and the last character is returned. For "A01[North]", b is 3
    // and mid(4, 5) gives "North"; text without '[' gives an empty string.
    return b < 0 ? QString() : t.mid(b + 1, t.size() - b - 2);
}

QListWidgetItem *checkable(const QString &text)
{
    auto *item = new QListWidgetItem(text);
    // The unchecked state is set explicitly; without a state the item shows no check box.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    return item;
}

} // namespace

void FillFilterLists(const QList<QListWidget *> &lists, const SqlStatement &statement)
{
    dm->OpenQuery(dm->adoTemp, statement);
    // Every list is cleared and given the "all" entry before any rows are added, so row 0 is
    // always "all". The functions below rely on that.
    for (QListWidget *list : lists) {
        list->clear();
        list->addItem(checkable(allText()));
    }
    while (dm->adoTemp.next()) {
        const QString key = cellText(dm->adoTemp.value(0));
        const QString description = cellText(dm->adoTemp.value(1));
        // Each list gets its own item for the row, because a QListWidgetItem belongs to one list
        // only.
        for (QListWidget *list : lists) {
            QListWidgetItem *item = checkable(key + QLatin1Char('[') + description + QLatin1Char(']'));
            item->setData(KeyRole, key);
            item->setData(DescriptionRole, description);
            list->addItem(item);
        }
    }
    // Releases the result set so that adoTemp can serve the next statement.
    dm->adoTemp.finish();
}

void FilterListClicked(QWidget *control, QListWidget *list)
{
    if (!list)
        return;
    // Only a tick on row 0 cascades; a tick on any other row leaves the rest of the list as it is.
    if (list->count() > 0 && list->currentRow() == 0) {
        const Qt::CheckState state = list->item(0)->checkState();
        // Signals are blocked while the state is copied, so the per-item itemChanged signals are
        // not emitted; the blocker unblocks them when it goes out of scope.
        const QSignalBlocker quiet(list);
        for (int i = 1; i < list->count(); ++i)
            list->item(i)->setCheckState(state);
    }
    if (control)
        control->setProperty("text", TickedDescriptions(list));
}

QStringList TickedKeys(const QListWidget *list)
{
    QStringList keys;
    // The loop starts at 1 to skip the "all" entry; a null list gives an empty result.
    for (int i = 1; list && i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            keys << entryKey(list->item(i));
    return keys;
}

QString TickedDescriptions(const QListWidget *list)
{
    QStringList out;
    for (int i = 1; list && i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << entryDescription(list->item(i));
    // For example, ticked "North" and "South" give "North,South".
    return out.join(QLatin1Char(','));
}

void FillPickLists(const QList<TRColComboBox *> &lists, const SqlStatement &statement, bool addAll)
{
    dm->OpenQuery(dm->adoTemp, statement);
    const int columns = dm->adoTemp.record().count();
    for (TRColComboBox *list : lists) {
        list->clearLines();
        // Column counts only grow; a list with more columns than the statement keeps them.
        if (list->columnCount() < columns)
            list->setColumnCount(columns);
        if (addAll)
            list->addLine(QStringList(qMax(1, columns), allText()).join(TRColComboBox::Separator));
    }
    while (dm->adoTemp.next()) {
        QStringList parts;
        for (int c = 0; c < columns; ++c)
            parts << cellText(dm->adoTemp.value(c));
        const QString line = parts.join(TRColComboBox::Separator);
        for (TRColComboBox *list : lists)
            list->addLine(line);
    }
    dm->adoTemp.finish();
    for (TRColComboBox *list : lists) {
        // Sizing runs after every line has been added, so widths fit the longest content.
        list->SizeColumnsToContent();
        list->showBoundField();
    }
}

// ---------------------------------------------------------------- spreadsheet export

namespace
{

ExportCellKind kindOfType(int type, bool *known)
{
    *known = true;
    // Number types are tested before the switch, so they never reach it.
    if (IsNumberType(type))
        return ExportCellKind::Number;
    switch (type) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return ExportCellKind::Date;
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
        return ExportCellKind::Text;
    // Unknown types are flagged through known = false, and the caller then decides by each value.
    default:
        *known = false;
        return ExportCellKind::Text;
    }
}

// Column kinds: the SQL field type when the model is a query model, else the type a model states
// under FieldTypeRole; a column of neither kind is decided cell by cell from the value's own type.
QVector<int> columnKinds(const QAbstractItemModel *model, const QVector<int> &columns)
{
    QVector<int> kinds; // ExportCellKind, or -1 for "by value"
    const auto *query = qobject_cast<const QSqlQueryModel *>(model);
    const QSqlRecord record = query ? query->record() : QSqlRecord();
    for (int c : columns) {
        int type = QMetaType::UnknownType;
        // The c < record.count() test keeps an index beyond the record from being read; such a
        // column falls back to FieldTypeRole.
        if (query && c < record.count())
            type = record.field(c).metaType().id();
        else if (model->headerData(c, Qt::Horizontal, FieldTypeRole).isValid())
            type = model->headerData(c, Qt::Horizontal, FieldTypeRole).toInt();
        bool known = false;
        const ExportCellKind k = kindOfType(type, &known);
        // The value -1 marks a column whose kind is decided cell by cell in SheetWriter::cell.
        kinds << (known ? int(k) : -1);
    }
    return kinds;
}

class SheetWriter
{
public:
    explicit SheetWriter(lxw_workbook *wb)
    {
        // The formats are created once per workbook and shared by every cell; libxlsxwriter owns
        // and frees them with the workbook.
        m_text = workbook_add_format(wb);
        // "@" is the spreadsheet's text number format.
        format_set_num_format(m_text, "@");
        m_textWrap = workbook_add_format(wb);
        format_set_num_format(m_textWrap, "@");
        format_set_text_wrap(m_textWrap);
        m_wrap = workbook_add_format(wb);
        format_set_text_wrap(m_wrap);
        m_dateTime = workbook_add_format(wb);
        format_set_num_format(m_dateTime, "yyyy-mm-dd hh:mm:ss");
        format_set_text_wrap(m_dateTime);
        m_day = workbook_add_format(wb);
        format_set_num_format(m_day, "yyyy-mm-dd");
        format_set_text_wrap(m_day);
    }

    lxw_error cell(lxw_worksheet *ws, lxw_row_t row, lxw_col_t col, const QVariant &v, int columnKind)
    {
        int kind = columnKind;
        if (kind < 0) {
            bool known = false;
            kind = int(kindOfType(v.metaType().id(), &known));
        }
        // Text that DbTime recognises as a stored date-time is written as a date as well.
        if (kind == int(ExportCellKind::Date) ||
            (kind == int(ExportCellKind::Text) && !v.isNull() && DbTime::isStoredText(v.toString())))
            return date(ws, row, col, v);
        // A number value that does not convert to a double is written as text below.
        if (kind == int(ExportCellKind::Number) && !v.isNull()) {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (ok)
                return worksheet_write_number(ws, row, col, d, nullptr);
        }
        // Text: the cell keeps text format even when empty, so codes typed later keep their zeros.
        if (v.isNull())
            return worksheet_write_blank(ws, row, col, m_text);
        // The text is cut to 32767 characters, the most a cell can hold, before it is encoded.
        const QByteArray utf8 = v.toString().left(32767).toUtf8();
        return worksheet_write_string(ws, row, col, utf8.constData(), m_textWrap);
    }

private:
    lxw_error date(lxw_worksheet *ws, lxw_row_t row, lxw_col_t col, const QVariant &v)
    {
        QDateTime dt;
        // A bare time is given a fixed date so that it can be written as a date-time value.
        if (v.metaType().id() == QMetaType::QTime)
            dt = QDateTime(QDate(1899, 12, 31), v.toTime());
        else
            dt = DbTime::toDateTime(v);
        // A value that does not parse as a date is written blank when empty and as its own text
        // otherwise.
        if (!dt.isValid()) {
            if (v.isNull() || v.toString().isEmpty())
                return worksheet_write_blank(ws, row, col, m_wrap);
            const QByteArray utf8 = v.toString().toUtf8();
            return worksheet_write_string(ws, row, col, utf8.constData(), m_textWrap);
        }
        lxw_datetime x;
        x.year = dt.date().year();
        x.month = dt.date().month();
        x.day = dt.date().day();
        x.hour = dt.time().hour();
        x.min = dt.time().minute();
        // Milliseconds are kept as a fraction of the seconds.
        x.sec = dt.time().second() + dt.time().msec() / 1000.0;
        // A value at exactly 00:00:00.000 gets the day-only format, so midnight timestamps show no
        // time.
        const bool dayOnly = dt.time() == QTime(0, 0);
        return worksheet_write_datetime(ws, row, col, &x, dayOnly ? m_day : m_dateTime);
    }

    lxw_format *m_text, *m_textWrap, *m_wrap, *m_dateTime, *m_day;
};

// Excel's rules for a sheet name: at most 31 characters, none of []:*?/\, no apostrophe at the ends.
QString sheetNameFor(const QString &fileName)
{
    // completeBaseName drops only the last suffix, so "report.2.xlsx" gives "report.2".
    QString name = QFileInfo(fileName).completeBaseName();
    static const QRegularExpression bad(QStringLiteral("[\\[\\]:*?/\\\\]"));
    name.replace(bad, QStringLiteral("_"));
    // The name is cut to 31 characters before apostrophes are trimmed, so an apostrophe exposed by
    // the cut is also removed.
    name = name.left(31);
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

void showCreateError(QWidget *owner)
{
    // The presenter is used when the message table has not been created.
    if (ShowMessage)
        ShowMessage->show(owner, QStringLiteral("MESSAGE_COMMON_EXCELCREATEERROR"), QMessageBox::NoIcon);
    else
        presenter().message(owner, QStringLiteral("MESSAGE_COMMON_EXCELCREATEERROR"), QString(),
                            QMessageBox::NoIcon);
}

} // namespace

bool ExportGridToExcel(QTableView *grid, const QString &fileName, QWidget *owner)
{
    QAbstractItemModel *model = grid ? grid->model() : nullptr;
    if (!model || fileName.isEmpty())
        return false;
    WaitCursor wait;

    // The visible columns in the order the grid shows them.
    QVector<int> columns;
    const QHeaderView *header = grid->horizontalHeader();
    // Visual positions are mapped to logical columns so that moved columns keep their on-screen
    // order; hidden columns are skipped.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && !grid->isColumnHidden(logical))
            columns << logical;
    }
    const QVector<int> kinds = columnKinds(model, columns);

    // The workbook is written beside the target under a temporary name and moved into place only
    // when complete, so a failed export leaves neither a partial file nor a damaged old one.
    const QFileInfo target(fileName);
    const QString temporary =
        FilePlacing::reserveBeside(fileName, QStringLiteral("/.karv-export-XXXXXX.xlsx"));
    if (temporary.isEmpty()) {
        showCreateError(owner);
        return false;
    }
    // The workbook is closed before the temporary file is removed. Callers use return fail(...) so
    // that every failure returns false.
    auto fail = [&](lxw_workbook *wb) {
        if (wb)
            workbook_close(wb);
        QFile::remove(temporary);
        showCreateError(owner);
        return false;
    };

    // A stream source is read in one pass. Any other model is fetched to the end first, so
    // rowCount covers every row and not only those loaded so far.
    const RowStreamSource *stream = dynamic_cast<const RowStreamSource *>(model);
    if (!stream)
        while (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
    const int rows = model->rowCount();

    lxw_workbook_options options = {};
    // Large lists go out row by row instead of being held in memory (strings then stay inline).
    options.constant_memory = rows > 20000 || stream ? LXW_TRUE : LXW_FALSE;
    const QByteArray path = QFile::encodeName(temporary);
    lxw_workbook *wb = workbook_new_opt(path.constData(), &options);
    if (!wb)
        return fail(nullptr);
    SheetWriter writer(wb);
    // A sheet holds 1,048,576 rows; a longer list goes on into further sheets, "Name (2)" and so on.
    const QString sheetName = sheetNameFor(fileName);
    int sheets = 0;
    lxw_worksheet *ws = nullptr;
    // Each new sheet gets a suffix, and the name is cut so that the whole stays within 31
    // characters. The third sheet gets " (3)", so the base name is cut to 27 characters.
    auto startSheet = [&]() {
        ++sheets;
        const QString suffix = sheets == 1 ? QString() : QStringLiteral(" (%1)").arg(sheets);
        const QByteArray name = (sheetName.left(31 - suffix.size()) + suffix).toUtf8();
        ws = workbook_add_worksheet(wb, name.constData());
        // If the library refuses the name, the sheet falls back to its default name; the export
        // fails only when even that is refused.
        if (!ws)
            ws = workbook_add_worksheet(wb, nullptr);
        if (!ws)
            return false;
        for (int i = 0; i < columns.size(); ++i) {
            const QByteArray title = model->headerData(columns.at(i), Qt::Horizontal).toString().toUtf8();
            worksheet_write_string(ws, 0, lxw_col_t(i), title.constData(), nullptr);
            // The column addressed by its letter name, as a range "A:A".
            const QByteArray range =
                (ExcelColumnName(i + 1) + QLatin1Char(':') + ExcelColumnName(i + 1)).toLatin1();
            // The range "A:A" names column i as both first and last column, so exactly one column
            // is set to width 20.
            worksheet_set_column(ws, lxw_name_to_col(range.constData()), lxw_name_to_col_2(range.constData()),
                                 20, nullptr);
        }
        return true;
    };
    if (!startSheet())
        return fail(wb);

    lxw_row_t row = 1;
    auto writeRow = [&](const std::function<QVariant(int)> &valueOf) {
        // Row 0 holds the titles. Once row reaches LXW_ROW_MAX, the sheet is full, so a new sheet
        // is started and data resumes at row 1.
        if (row >= LXW_ROW_MAX) {
            if (!startSheet())
                return false;
            row = 1;
        }
        for (int i = 0; i < columns.size(); ++i)
            writer.cell(ws, row, lxw_col_t(i), valueOf(columns.at(i)), kinds.at(i));
        // Sets the row height to 13.5 points; no format is given, so the row keeps the default.
        worksheet_set_row(ws, row, 13.5, nullptr);
        ++row;
        return true;
    };
    bool complete = true;
    if (stream) {
        // Returning false from the callback stops the stream when a further sheet cannot be
        // started.
        stream->streamRows([&](const QVector<QVariant> &values) {
            complete = writeRow([&](int c) { return values.value(c); });
            return complete;
        });
    } else {
        for (int r = 0; r < rows && complete; ++r)
            complete = writeRow([&](int c) { return model->data(model->index(r, c), Qt::EditRole); });
    }
    if (!complete)
        return fail(wb);

    // workbook_close is where the file is actually written; if it fails, the temporary file is
    // removed.
    if (workbook_close(wb) != LXW_NO_ERROR)
        return fail(nullptr);
    // The target is replaced only now, after the workbook has been completely written.
    if (!FilePlacing::moveIntoPlace(temporary, fileName)) {
        showCreateError(owner);
        return false;
    }
    // A desktop without a spreadsheet program: say where the workbook is.
    if (!presenter().openUrl(QUrl::fromLocalFile(target.absoluteFilePath())) && ShowMessage)
        presenter().message(owner,
                            ShowMessage->MessageText(QStringLiteral("MESSAGE_WORKBOOKNOTOPENED")) +
                                QLatin1Char('\n') + QDir::toNativeSeparators(target.absoluteFilePath()),
                            ShowMessage->MessageTitle(QStringLiteral("MESSAGE_WORKBOOKNOTOPENED")),
                            QMessageBox::Information);
    return true;
}

bool ExportGridWithDialog(QTableView *grid, QWidget *owner)
{
    QAbstractItemModel *model = grid ? grid->model() : nullptr;
    // An empty grid or a missing data module returns before the save dialog is shown.
    if (!model || model->rowCount() == 0 || !dm)
        return false;
    const QString path = dm->sdSave(owner);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return false;
    return ExportGridToExcel(grid, path, owner);
}

void DropSpaces(QLineEdit *edit)
{
    const QString text = edit->text();
    if (!text.contains(QLatin1Char(' ')))
        return;
    int cursor = edit->cursorPosition();
    // The cursor moves left by the number of spaces before it. For "a b c" with the cursor at 5,
    // it lands at 3, the end of "abc".
    cursor -= text.left(cursor).count(QLatin1Char(' '));
    QString kept = text;
    kept.remove(QLatin1Char(' '));
    edit->setText(kept);
    edit->setCursorPosition(cursor);
}
