/*
 * Presents a dataset as a flat table for a QTableView, with one column per field from fieldAt and
 * one row per record, plus an optional empty append row. m_shown is the row count the views have
 * been told about. Dataset signals for reset, added, removed and changed rows and for state
 * changes become the matching begin/end notifications, and adjustTail reconciles m_shown with
 * wantedRows. setData moves the dataset to the row, enters edit state and sets the field.
 * attachView keeps the view's current row and the dataset's record in step in both directions, and
 * m_following stops the echo.
 */
#include "framework/DatasetModel.h"

#include "data/YesNo.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <QTimer>

DatasetModel::DatasetModel(Dataset *dataset, QObject *parent)
    : QAbstractTableModel(parent), m_dataset(dataset)
{
    connect(dataset, &Dataset::rowsReset, this, &DatasetModel::onReset);
    connect(dataset, &Dataset::rowAdded, this, &DatasetModel::onAdded);
    connect(dataset, &Dataset::rowRemoved, this, &DatasetModel::onRemoved);
    connect(dataset, &Dataset::rowChanged, this, &DatasetModel::onChanged);
    // Entering or leaving Insert changes whether the append row exists, so the tail is reconciled.
    connect(dataset, &Dataset::stateChanged, this, [this] { adjustTail(); });
    connect(dataset, &Dataset::afterScroll, this, &DatasetModel::followDataset);
    m_shown = wantedRows();
}

void DatasetModel::setColumns(const QStringList &fields)
{
    // A new column list changes every column index, so the model is fully reset; titles are
    // dropped because they are keyed by column number.
    beginResetModel();
    m_columnNames = fields;
    m_titles.clear();
    endResetModel();
}

DatasetField *DatasetModel::fieldAt(int column) const
{
    if (!m_dataset || column < 0)
        return nullptr;
    // A chosen name with no matching field gives that column a null field rather than shifting
    // later columns.
    if (!m_columnNames.isEmpty())
        return column < m_columnNames.size() ? m_dataset->findField(m_columnNames.at(column)) : nullptr;
    const auto &fields = m_dataset->fields();
    return column < int(fields.size()) ? fields[size_t(column)].get() : nullptr;
}

int DatasetModel::columnOf(const QString &field) const
{
    for (int c = 0; c < columnCount(); ++c)
        if (DatasetField *f = fieldAt(c))
            if (f->name().compare(field, Qt::CaseInsensitive) == 0)
                return c;
    return -1;
}

void DatasetModel::setAppendRow(bool appendRow)
{
    m_appendRow = appendRow;
    adjustTail();
}

bool DatasetModel::isAppendRow(int row) const
{
    // The append row is the index just past the last record, and only while the dataset is open
    // and not inserting.
    return m_appendRow && m_dataset && row == m_dataset->recordCount() &&
           m_dataset->state() != Dataset::Insert && m_dataset->isOpen();
}

void DatasetModel::setDecimals(const QString &field, int decimals)
{
    // Lower-cased so that data() finds the entry whatever the case of the field name.
    m_decimals.insert(field.toLower(), decimals);
}

int DatasetModel::wantedRows() const
{
    if (!m_dataset || !m_dataset->isOpen())
        return 0;
    // For example, 10 records with the append row on gives 11 rows, but 10 while inserting or when
    // the dataset is read-only.
    const bool extra = m_appendRow && m_dataset->state() != Dataset::Insert && !m_dataset->isReadOnly();
    return m_dataset->recordCount() + (extra ? 1 : 0);
}

void DatasetModel::adjustTail()
{
    const int want = wantedRows();
    // Only the difference at the end changes; with m_shown 10 and want 11, row 10 is inserted.
    if (want > m_shown) {
        beginInsertRows(QModelIndex(), m_shown, want - 1);
        m_shown = want;
        endInsertRows();
    } else if (want < m_shown) {
        beginRemoveRows(QModelIndex(), want, m_shown - 1);
        m_shown = want;
        endRemoveRows();
    }
}

void DatasetModel::onReset()
{
    beginResetModel();
    m_shown = wantedRows();
    endResetModel();
}

void DatasetModel::onAdded(int row)
{
    // A row inside the shown range is already counted, for instance when the append row becomes
    // the new record, so only a row at or past the end is inserted.
    if (row >= m_shown) {
        beginInsertRows(QModelIndex(), row, row);
        ++m_shown;
        endInsertRows();
    }
    adjustTail();
    onChanged(row);
}

void DatasetModel::onRemoved(int row)
{
    // A removal is announced only when fewer rows are now wanted; for example, 5 shown, 4 wanted
    // and row 2 removed drops row 2.
    if (wantedRows() < m_shown && row < m_shown) {
        beginRemoveRows(QModelIndex(), row, row);
        --m_shown;
        endRemoveRows();
    }
    adjustTail();
    if (m_shown > 0)
        emit dataChanged(index(qMin(row, m_shown - 1), 0), index(m_shown - 1, qMax(0, columnCount() - 1)));
}

void DatasetModel::onChanged(int row)
{
    if (row >= 0 && row < m_shown && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_dataset)
        return 0;
    return m_columnNames.isEmpty() ? int(m_dataset->fields().size()) : m_columnNames.size();
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    DatasetField *f = fieldAt(index.column());
    // The append row is empty in every role.
    if (!f || !index.isValid() || isAppendRow(index.row()))
        return QVariant();
    const int row = index.row();
    // Yes/no fields that are not lookups show only a check box, no text.
    const bool flag = f->kind() == ColumnType::YesNo && !f->isLookup();
    switch (role) {
    case Qt::DisplayRole: {
        if (flag)
            return QVariant();
        const QVariant v = m_dataset->valueAt(row, f);
        const auto d = m_decimals.constFind(f->name().toLower());
        // Money without a setDecimals entry shows 2 places (3.5 gives "3.50"); an entry overrides
        // this, while lookups and nulls use the dataset's text.
        if (!v.isNull() && !f->isLookup() && (d != m_decimals.constEnd() || f->kind() == ColumnType::Money))
            return QString::number(v.toDouble(), 'f', d != m_decimals.constEnd() ? *d : 2);
        return m_dataset->textAt(row, f);
    }
    case Qt::EditRole:
        return flag ? QVariant(isYes(m_dataset->valueAt(row, f))) : QVariant(m_dataset->textAt(row, f));
    case Qt::CheckStateRole:
        if (flag)
            return isYes(m_dataset->valueAt(row, f)) ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::TextAlignmentRole:
        switch (f->kind()) {
        case ColumnType::Integer:
        case ColumnType::SmallInt:
        case ColumnType::AutoNumber:
        case ColumnType::Double:
        case ColumnType::Money:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return QVariant();
        }
    default:
        return QVariant();
    }
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    DatasetField *f = fieldAt(index.column());
    // No editing when the model or dataset is read-only or the field is not writable or is an
    // autonumber.
    if (!f || !m_editable || m_dataset->isReadOnly() || !f->isWritable() || f->isAutoNumber())
        return fl;
    const int row = index.row();
    // With readOnlyExisting, only the append row and rows the dataset marks as new accept edits.
    if (m_readOnlyExisting && !isAppendRow(row) && !m_dataset->isNewRow(row))
        return fl;
    if (f->kind() == ColumnType::YesNo)
        return fl | Qt::ItemIsUserCheckable;
    return fl | Qt::ItemIsEditable;
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Goes through flags, so setData keeps the same edit rules the view sees.
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    DatasetField *f = fieldAt(index.column());
    const int row = index.row();
    try {
        if (isAppendRow(row)) {
            if (role == Qt::EditRole && value.toString().isEmpty())
                return false; // leaving the empty row untouched adds nothing
            // Typing into the append row appends a record; elsewhere the dataset moves to the row
            // first, and a refused move cancels the edit.
            m_dataset->append();
        } else if (row != m_dataset->recNo()) {
            if (!m_dataset->moveTo(row))
                return false;
        }
        m_dataset->edit();
        // A check box sends Qt::Checked as an int and a yes/no editor sends a bool; both become
        // yesNoValue, and every other kind is parsed from text.
        if (role == Qt::CheckStateRole)
            f->setValue(yesNoValue(value.toInt() == Qt::Checked));
        else if (f->kind() == ColumnType::YesNo)
            f->setValue(yesNoValue(value.toBool()));
        else
            f->setAsString(value.toString());
    } catch (const DbError &) {
        // A dataset error reaches the view as a refused edit.
        return false;
    }
    return true;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // A title set through setHeaderData overrides the field's display label for that column
    // number.
    const auto t = m_titles.constFind(section);
    if (t != m_titles.constEnd())
        return *t;
    DatasetField *f = fieldAt(section);
    return f ? f->displayLabel() : QVariant();
}

bool DatasetModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    m_titles.insert(section, value.toString());
    emit headerDataChanged(orientation, section, section);
    return true;
}

void DatasetModel::attachView(QTableView *view)
{
    m_view = view;
    view->setModel(this);
    // The selection model exists only after setModel, so this connect must follow it.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (m_following || !m_dataset || !current.isValid())
                    return;
                const int row = current.row();
                if (row == m_dataset->recNo())
                    return;
                if (isAppendRow(row)) {
                    // Stepping onto the empty row first saves the record left behind.
                    if (!m_dataset->checkBrowseMode())
                        QTimer::singleShot(0, this, &DatasetModel::followDataset);
                    return;
                }
                if (!m_dataset->moveTo(row))
                    QTimer::singleShot(0, this, &DatasetModel::followDataset); // back to the unsaved row
            });
    followDataset();
}

void DatasetModel::followDataset()
{
    if (!m_view || !m_dataset || !m_view->selectionModel())
        return;
    const int row = m_dataset->recNo();
    const QModelIndex cur = m_view->currentIndex();
    // Nothing to do with no current record or when the view is already on it.
    if (row < 0 || (cur.isValid() && cur.row() == row))
        return;
    m_following = true;
    // Keeps the user's column; m_following makes the currentRowChanged handler ignore this move.
    m_view->setCurrentIndex(index(row, cur.isValid() ? cur.column() : 0));
    m_following = false;
}
