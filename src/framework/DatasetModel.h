#pragma once

#include "data/Dataset.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

class QTableView;

// A grid over a dataset: one column per field (all, or those chosen), titles from the fields'
// display labels unless the caption service set a title. Editing a cell edits the record; moving
// to another row posts it, as a data grid does.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DatasetModel(Dataset *dataset, QObject *parent = nullptr);

    Dataset *dataset() const { return m_dataset; }
    // The fields shown, in order; empty = every field of the dataset.
    void setColumns(const QStringList &fields);
    DatasetField *fieldAt(int column) const;
    int columnOf(const QString &field) const;

    // Cells can be edited (default: yes, unless the dataset is read-only).
    void setEditable(bool editable) { m_editable = editable; }
    // Rows already stored cannot be edited; only rows added here can (code lists whose numbers other
    // tables hold).
    void setReadOnlyExisting(bool readOnly) { m_readOnlyExisting = readOnly; }
    // An empty last row: typing into it starts a new record.
    void setAppendRow(bool appendRow);
    bool isAppendRow(int row) const;
    // Decimals shown for a number field (money shows 2 unless set).
    void setDecimals(const QString &field, int decimals);

    // Shows the model in a view and keeps the view's current row and the dataset's record in step.
    void attachView(QTableView *view);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;

private:
    int wantedRows() const;
    void adjustTail();
    void onReset();
    void onAdded(int row);
    void onRemoved(int row);
    void onChanged(int row);
    void followDataset();

    QPointer<Dataset> m_dataset;
    QStringList m_columnNames;
    QHash<int, QString> m_titles;
    QHash<QString, int> m_decimals; // lower-case field name
    bool m_editable = true;
    bool m_readOnlyExisting = false;
    bool m_appendRow = false;
    int m_shown = 0;
    QPointer<QTableView> m_view;
    bool m_following = false;
};
