/*
 * Builds a multi-column pick list on top of QComboBox. Each item keeps its whole line under a
 * private role, while the item text holds only the target column, so refreshItemTexts can rebuild
 * every visible text from the stored lines. TRCBDelegate paints the open list as ruled cells, one
 * per column, using the widths in m_columns. User choices (activation, typing an exact value,
 * leaving the control) go through userChose into the bound dataset field via DatasetBinder. Field
 * changes come back through showField, with m_showingField stopping the display from writing back.
 * On focus-out, checkOnLeave pads the text and checks it against the list, and can take the focus
 * back.
 */
#include "framework/RColComboBox.h"

#include "data/Dataset.h"
#include "framework/DatasetBinder.h"
#include "framework/Presenter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>

// QString::split keeps empty parts, so "A.,..,.C" yields three columns with an empty middle one.
const QString TRColComboBox::Separator = QStringLiteral(".,.");

namespace
{
// The full line of an item travels in the item itself, so lines and items never drift apart.
constexpr int LineRole = Qt::UserRole + 77;
} // namespace

// Paints a line of the open list as ruled cells, one per column.
class TRCBDelegate : public QStyledItemDelegate
{
public:
    explicit TRCBDelegate(TRColComboBox *box) : QStyledItemDelegate(box), m_box(box) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // splitLine returns exactly one part per column, so parts.value(c) is defined for every c
        // in the loop.
        const QStringList parts = m_box->splitLine(index.data(LineRole).toString());
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette &pal = m_box->palette();
        painter->save();
        int x = option.rect.left();
        for (int c = 0; c < m_box->m_columns.size(); ++c) {
            const TRCBColumn &col = m_box->m_columns.at(c);
            const QRect cell(x, option.rect.top(), col.Width, option.rect.height());
            // Selection wins over any column colour; a ParentColor column uses the palette's Base,
            // and otherwise the column's own colour is used.
            const QColor background = selected          ? pal.color(QPalette::Highlight)
                                      : col.ParentColor ? pal.color(QPalette::Base)
                                                        : col.Color();
            painter->fillRect(cell, background);
            if (m_box->m_lineStyle != lsNone) {
                painter->setPen(m_box->m_lineColor);
                // lsLine: the rule one pixel up and left of the cell, so neighbours share it.
                const QRect rule = m_box->m_lineStyle == lsLine ? cell.adjusted(-1, -1, -1, -1)
                                                                : cell.adjusted(1, 1, -2, -2);
                // With lsBox each cell gets its own inset frame: a 60 by 15 cell gives a 57 by 12
                // rectangle starting one pixel in.
                painter->drawRect(rule);
            }
            painter->setFont(col.ParentFont ? m_box->font() : col.Font());
            painter->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
            // The indent is taken from both sides before eliding: a 60-pixel cell with indent 2
            // leaves 56 pixels for text.
            const QRect textRect = cell.adjusted(m_box->m_indent, 0, -m_box->m_indent, 0);
            const QString text =
                painter->fontMetrics().elidedText(parts.value(c), Qt::ElideRight, textRect.width());
            // Vertical centring is added to whatever horizontal alignment the column carries.
            painter->drawText(textRect, int(col.Alignment | Qt::AlignVCenter | Qt::TextSingleLine), text);
            x += col.Width;
        }
        painter->restore();
    }

    // Every line has the same size: all the columns' widths together by lineHeight, whatever the
    // line holds.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(m_box->popupWidth(), m_box->lineHeight());
    }

private:
    TRColComboBox *m_box;
};

TRColComboBox::TRColComboBox(QWidget *parent) : QComboBox(parent)
{
    // The box starts with one column, so m_columns is never empty; the colour set here replaces
    // the header's default.
    m_columns.resize(1);
    m_lineColor = QColor(192, 192, 192); // silver
    setItemDelegate(new TRCBDelegate(this));
    // NoInsert stops Enter from adding the typed text as a new item, which would have no stored
    // line.
    setInsertPolicy(QComboBox::NoInsert);
    setCanEdit(true);
    // Runs on typing as well as on selection, so the companion follows every keystroke.
    connect(this, &QComboBox::currentTextChanged, this, [this] { updateCompanion(); });
    // activated is emitted for user choices only, not for setCurrentIndex, so programmatic
    // selection writes nothing to the field.
    connect(this, qOverload<int>(&QComboBox::activated), this, &TRColComboBox::onActivated);
}

TRColComboBox::~TRColComboBox() = default;

void TRColComboBox::setColumnCount(int count)
{
    // A count of 0 or less still leaves one column; when the target column falls off the end,
    // setTargetColumn(0) also rewrites the item texts.
    m_columns.resize(qMax(1, count));
    if (m_targetColumn >= m_columns.size())
        setTargetColumn(0);
    // Re-lays out the list so the delegate's sizeHint picks up the new popupWidth.
    view()->doItemsLayout();
}

void TRColComboBox::setColumnWidth(int column, int width)
{
    // An out-of-range column is ignored.
    if (column >= 0 && column < m_columns.size())
        m_columns[column].Width = width;
}

void TRColComboBox::setColumns(const QVector<TRCBColumn> &columns)
{
    // An empty vector becomes one default column, keeping the at-least-one rule.
    m_columns = columns.isEmpty() ? QVector<TRCBColumn>(1) : columns;
    if (m_targetColumn >= m_columns.size())
        m_targetColumn = 0;
    refreshItemTexts();
}

QStringList TRColComboBox::splitLine(const QString &line) const
{
    // With three columns, "K1.,.Name" gives ["K1","Name",""], and "a.,.b.,.c.,.d" is cut to its
    // first three parts.
    QStringList parts = line.split(Separator);
    while (parts.size() < m_columns.size())
        parts << QString();
    return parts.mid(0, m_columns.size());
}

void TRColComboBox::addLine(const QString &line)
{
    insertLine(count(), line);
}

void TRColComboBox::insertLine(int index, const QString &line)
{
    // The index is clamped: -1 inserts at the front and anything past the end appends.
    const int at = qBound(0, index, count());
    const bool wasEmpty = count() == 0;
    // The item shows the target column, while the whole line goes into the item's data, so
    // removing or clearing items drops their lines with them.
    insertItem(at, splitLine(line).value(m_targetColumn));
    setItemData(at, line, LineRole);
    // Filling the list chooses nothing: the first line of an empty list is not selected by itself.
    if (wasEmpty)
        setCurrentIndex(-1);
}

void TRColComboBox::removeLine(int index)
{
    removeItem(index);
}

void TRColComboBox::clearLines()
{
    clear();
}

QStringList TRColComboBox::lines() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << line(i);
    return out;
}

QString TRColComboBox::line(int index) const
{
    // An invalid index yields an invalid variant and so an empty string.
    return itemData(index, LineRole).toString();
}

QString TRColComboBox::columnText(int lineIndex, int column) const
{
    if (lineIndex < 0 || lineIndex >= count())
        return {};
    // value() returns an empty string for a column past the split parts.
    return splitLine(line(lineIndex)).value(column);
}

int TRColComboBox::ColumnsIndexOf(int column, const QString &text)
{
    // This is the only method that throws; every other lookup returns empty or -1.
    if (column < 0 || column >= m_columns.size())
        throw TRColComboBoxError();
    if (text.isEmpty()) {
        // An empty text clears the selection whatever column was asked for.
        setCurrentIndex(-1);
        return -1;
    }
    for (int i = 0; i < count(); ++i) {
        // The first line that matches exactly (case-sensitively) wins.
        if (columnText(i, column) == text) {
            // Only a column-0 match moves the selection; other columns just report the index.
            if (column == 0)
                setCurrentIndex(i);
            return i;
        }
    }
    return -1;
}

int TRColComboBox::lineHeight() const
{
    // 15 pixels for the usual font; a taller font gets its height plus 4.
    return qMax(15, fontMetrics().height() + 4);
}

int TRColComboBox::popupWidth() const
{
    // Two columns of 60 and 80 give a popup 140 pixels wide.
    int w = 0;
    for (const TRCBColumn &c : m_columns)
        w += c.Width;
    return w;
}

void TRColComboBox::SizeColumnsToContent()
{
    // Room for the text's indent on both sides and a little slack: a column exactly as wide as its
    // text measures may still be elided when painted on a screen that places glyphs differently.
    const int margin = 2 * m_indent + (m_lineStyle == lsBox ? 8 : 4);
    // With indent 2 the margin is 8 for lsNone or lsLine and 12 for lsBox.
    for (int c = 0; c < m_columns.size(); ++c) {
        const QFontMetrics fm(m_columns.at(c).ParentFont ? font() : m_columns.at(c).Font());
        // -1 means no non-empty text was found, so a column that is all blanks keeps its width.
        int widest = -1;
        for (int i = 0; i < count(); ++i) {
            const QString t = columnText(i, c);
            if (!t.isEmpty())
                widest = qMax(widest, fm.horizontalAdvance(t));
        }
        if (widest >= 0)
            m_columns[c].Width = widest + margin;
    }
    TRCBColumn &last = m_columns.last();
    // When more lines exist than fit, the scroll bar takes its room from the last column.
    if (count() > maxVisibleItems())
        last.Width += style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    const int total = popupWidth();
    // Columns totalling 140 in a 200-pixel control give the last column 60 more, so the list is
    // never narrower than the control.
    if (total < width())
        last.Width += width() - total;
    view()->doItemsLayout();
}

void TRColComboBox::setTargetColumn(int column)
{
    // An out-of-range column falls back to 0 rather than being ignored.
    m_targetColumn = (column >= 0 && column < m_columns.size()) ? column : 0;
    refreshItemTexts();
}

void TRColComboBox::refreshItemTexts()
{
    const int current = currentIndex();
    for (int i = 0; i < count(); ++i)
        setItemText(i, splitLine(line(i)).value(m_targetColumn));
    // The edit part is reset to the current item's new text so it shows the new target column, not
    // the old one.
    if (current >= 0 && isEditable())
        setEditText(itemText(current));
}

void TRColComboBox::setCanEdit(bool on)
{
    setEditable(on);
    if (!on)
        return;
    // No completion into the edit part: a typed key that is the start of a longer one must stay
    // itself, not become the longer key on leaving.
    setCompleter(nullptr);
    // Validator and maximum length live on the line edit, so they are applied again to each line
    // edit the combo creates.
    setInputType(m_inputType);
    setMaxLength(m_maxLength);
    // Connects only once per line edit; a line edit created after editing was turned off and on
    // again gets its own connection.
    if (m_watchedEdit == lineEdit())
        return;
    m_watchedEdit = lineEdit();
    // Typing a value of the list writes it to the bound field at once, as choosing it would.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        // Clearing the text empties the bound field immediately.
        if (text.isEmpty()) {
            userChose(-1);
            return;
        }
        // Text that matches no line writes nothing here and is left to checkOnLeave.
        for (int i = 0; i < count(); ++i)
            if (columnText(i, m_targetColumn) == text) {
                userChose(i);
                return;
            }
    });
}

void TRColComboBox::setInputType(TInputType type)
{
    m_inputType = type;
    if (!lineEdit())
        return;
    // Digits only, and an empty text is accepted; the validator is parented to the line edit.
    if (type == itNumberOnly)
        lineEdit()->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), lineEdit()));
    else
        lineEdit()->setValidator(nullptr);
}

Qt::Alignment TRColComboBox::Alignment() const
{
    // A non-editable box has no line edit, so it reports left and vertically centred.
    return lineEdit() ? lineEdit()->alignment() : Qt::AlignLeft | Qt::AlignVCenter;
}

void TRColComboBox::setAlignment(Qt::Alignment alignment)
{
    if (lineEdit())
        lineEdit()->setAlignment(alignment);
}

void TRColComboBox::setLineStyle(TLineStyle style)
{
    m_lineStyle = style;
    view()->viewport()->update();
}

void TRColComboBox::setLineColor(const QColor &color)
{
    m_lineColor = color;
    view()->viewport()->update();
}

void TRColComboBox::setIndent(int pixels)
{
    // A negative indent becomes 0.
    m_indent = qMax(0, pixels);
    view()->viewport()->update();
}

void TRColComboBox::setMaxLength(int length)
{
    m_maxLength = qMax(0, length);
    if (lineEdit())
        lineEdit()->setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
}

void TRColComboBox::setFocusControl(QWidget *control)
{
    // Held in a QPointer, so a deleted companion just stops receiving updates.
    m_focusControl = control;
    updateCompanion();
}

void TRColComboBox::updateCompanion()
{
    if (!m_focusControl)
        return;
    const QString text = currentText();
    QString description;
    // Matches column 0 and gives column 1 whatever the target column is: with line "01.,.Cash" and
    // text "01" the companion shows "Cash". No match or an empty text gives an empty string.
    for (int i = 0; i < count() && !text.isEmpty(); ++i) {
        if (columnText(i, 0) == text) {
            description = columnText(i, 1);
            break;
        }
    }
    m_focusControl->setProperty("text", description);
}

QString TRColComboBox::padded(const QString &text) const
{
    // The text is returned unchanged when padding is off, there is no maximum length, or the text
    // is already long enough.
    if (m_pattingAlign == paNone || m_maxLength <= 0 || text.size() >= m_maxLength)
        return text;
    // With maxLength 5 and fill '0', "12" becomes "00012" under paLeft and "12000" under paRight.
    const QString fill(m_maxLength - text.size(), m_pattingChar);
    return m_pattingAlign == paLeft ? fill + text : text + fill;
}

bool TRColComboBox::checkOnLeave()
{
    QString text = currentText();
    // Padding comes first, so the padded form is what gets checked against the list.
    if (!text.isEmpty() && m_pattingAlign != paNone) {
        const QString p = padded(text);
        // findText searches item texts, which hold the target column.
        const int i = findText(p, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i >= 0)
            setCurrentIndex(i);
        else if (isEditable())
            setEditText(p);
        text = currentText();
    }
    // A disabled control, or one that allows values outside the list, skips the check; an empty
    // text is always accepted.
    if (isEnabled() && !m_allowNotInList && !text.isEmpty()) {
        int found = -1;
        for (int i = 0; i < count() && found < 0; ++i)
            if (columnText(i, m_targetColumn) == text)
                found = i;
        if (found < 0) {
            presenter().message(this, QStringLiteral("您输入的数据不在列表内，请重新输入。"),
                                QStringLiteral("提示"), QMessageBox::Warning);
            // Back into the control once the focus change that brought us here has finished.
            QTimer::singleShot(0, this, [this] {
                setFocus(Qt::OtherFocusReason);
                if (lineEdit())
                    lineEdit()->selectAll();
            });
            // False leaves the text as it is; the queued call puts the focus back with the text
            // selected.
            return false;
        }
        // A typed value that names a line chooses that line.
        if (found != currentIndex())
            setCurrentIndex(found);
        // setCurrentIndex emits no activated signal, so the choice is written to the field
        // explicitly.
        userChose(found);
    } else if (text.isEmpty()) {
        userChose(-1);
    }
    return true;
}

void TRColComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    // Opening the list or switching windows (the message box itself) is not leaving the control.
    if (m_checking || event->reason() == Qt::PopupFocusReason ||
        event->reason() == Qt::ActiveWindowFocusReason || view()->isVisible())
        return;
    // Stops a focus-out raised while the check itself runs from starting a second check.
    m_checking = true;
    checkOnLeave();
    m_checking = false;
}

void TRColComboBox::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+A selects the whole edit text and is not passed to QComboBox.
    if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier) && lineEdit()) {
        lineEdit()->selectAll();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TRColComboBox::showPopup()
{
    const int width = popupWidth();
    view()->setMinimumWidth(width);
    QComboBox::showPopup();
    if (QWidget *container = view()->parentWidget()) {
        // The frame is the container's extra width beyond the view: with a container of 204 around
        // a view of 200 and columns totalling 140, the container becomes 144.
        const int frame = container->width() - view()->width();
        container->resize(width + frame, container->height());
    }
}

void TRColComboBox::hidePopup()
{
    QComboBox::hidePopup();
    // Queued, so OnAfterCloseUp is emitted after hidePopup and the base close-up have returned.
    QMetaObject::invokeMethod(this, &TRColComboBox::OnAfterCloseUp, Qt::QueuedConnection);
}

void TRColComboBox::changeEvent(QEvent *event)
{
    QComboBox::changeEvent(event);
    // A new font changes lineHeight, so the list sizes are recomputed.
    if (event->type() == QEvent::FontChange)
        view()->doItemsLayout();
}

void TRColComboBox::onActivated(int index)
{
    userChose(index);
    if (!m_selectAutoExit)
        return;
    // Deferred so the focus moves after activation handling ends; the resulting focus-out then
    // runs checkOnLeave.
    QTimer::singleShot(0, this, [this] { focusNextPrevChild(true); });
}

void TRColComboBox::setDataSource(Dataset *dataset, const QString &field)
{
    // The previous dataset is unbound first, so the box is bound to at most one field at a time.
    if (m_dataset)
        DatasetBinder::of(m_dataset).unbind(this);
    m_dataset = dataset;
    m_dataField = field;
    // An empty field name leaves the box unbound.
    if (m_dataset && !field.isEmpty())
        DatasetBinder::of(m_dataset).bindCustom(this, field, [this](DatasetField *f) { showField(f); });
}

Dataset *TRColComboBox::DataSource() const
{
    return m_dataset;
}

void TRColComboBox::setDataField(const QString &field)
{
    setDataSource(m_dataset, field);
}

void TRColComboBox::showBoundField()
{
    // Does nothing when unbound, when the dataset is closed, or when the field is not found.
    if (!m_dataset || m_dataField.isEmpty() || !m_dataset->isOpen())
        return;
    if (DatasetField *f = m_dataset->findField(m_dataField))
        showField(f);
}

void TRColComboBox::showField(DatasetField *field)
{
    const QString value = field ? field->asString() : QString();
    // While set, userChose returns at once, so showing a value can never write it back to the
    // field.
    m_showingField = true;
    int found = -1;
    // Matches column 0, the key, not the target column; an empty value matches nothing.
    for (int i = 0; i < count() && !value.isEmpty() && found < 0; ++i)
        if (columnText(i, 0) == value)
            found = i;
    if (found >= 0) {
        setCurrentIndex(found);
    } else {
        setCurrentIndex(-1);
        // An unknown value is shown as bare text only when the box is editable and the dataset is
        // browsing.
        if (isEditable() && m_dataset && m_dataset->state() == Dataset::Browse)
            setEditText(value);
    }
    m_showingField = false;
    updateCompanion();
}

void TRColComboBox::userChose(int index)
{
    if (m_showingField || !m_dataset || m_dataField.isEmpty())
        return;
    const QString key = index >= 0 ? columnText(index, 0) : QString();
    DatasetField *f = m_dataset->findField(m_dataField);
    // An unchanged key is not written, so choosing the same line again does not put the dataset
    // into edit state.
    if (f && f->asString() == key)
        return;
    // If the binder refuses the write, the control returns to the field's current value.
    if (!DatasetBinder::of(m_dataset).writeFromWidget(this, m_dataField, key) && f)
        showField(f);
}
