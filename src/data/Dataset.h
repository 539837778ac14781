#pragma once

#include "data/CaptionTarget.h"
#include "data/DbError.h"
#include "data/Dialect.h"
#include "data/SqlStatement.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class QAbstractItemModel;
class Dataset;
class DatasetWriter;

// One column of a dataset's rows. Values are held normalised by kind: text as QString (empty = null),
// dates as QDateTime, yes/no as -1/0, whole numbers as qlonglong, others as double (money to four
// decimals); see DatasetWriter::rowValue.
class DatasetField
{
public:
    const QString &name() const { return m_name; }
    // The caption key of the field: dataset objectName + field name ("adoAssetsAssetNumber").
    QString componentName() const;
    Dataset *dataset() const { return m_dataset; }

    ColumnType kind() const { return m_kind; }
    void setKind(ColumnType kind) { m_kind = kind; }

    // The words shown for the field in messages and grid titles (the field name until captioned).
    QString displayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void setDisplayLabel(const QString &label) { m_label = label; }
    bool required() const { return m_required; }
    void setRequired(bool required) { m_required = required; }
    // Takes part in captioning when above 0, like a control's tag.
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // A column of the dataset's own table: written on post. Joined and look-up fields are display-only.
    bool isWritable() const { return m_writable; }
    bool isLookup() const { return m_lookup != nullptr; }
    bool isAutoNumber() const { return m_kind == ColumnType::AutoNumber; }

    QVariant value() const;
    // Throws DbError when the dataset is not in edit or insert state, or the field is display-only.
    void setValue(const QVariant &value);
    bool isNull() const;
    void clear() { setValue(QVariant()); }

    // Text form: dates "yyyy-MM-dd" (with " HH:mm:ss" when a time is set), yes/no "-1"/"0",
    // numbers without trailing zeros; null gives "".
    QString asString() const;
    // Parses text by the field's kind; empty text = null. Throws DbError on text that is not a value.
    void setAsString(const QString &text);
    QDateTime asDateTime() const;
    QDate asDate() const;
    bool asBool() const;
    double asFloat() const;
    qlonglong asInteger() const;

private:
    friend class Dataset;
    struct Lookup {
        QString keyField;
        QPointer<QAbstractItemModel> model;
        int keyColumn = 0;
        int resultColumn = 1;
    };
    Dataset *m_dataset = nullptr;
    QString m_name;
    int m_column = -1; // position in the row buffer
    ColumnType m_kind = ColumnType::Text;
    QString m_label;
    bool m_required = false;
    int m_tag = 0;
    bool m_writable = false;
    std::unique_ptr<Lookup> m_lookup;
};

// An editable set of rows read by one statement, written back to one table.
// States: Inactive (closed), Browse, Edit, Insert. Fields are made when the dataset opens, from the
// statement's columns; the columns of its own table are written on post (the kinds come from the
// table catalogue, the statements from DatasetWriter), the rest (joins, look-ups) are display-only.
// Widgets show and edit its fields through a DatasetBinder (form framework).
//
//   auto *ado = new Dataset(QStringLiteral("adoDepartments"), this);
//   ado->setTable(QStringLiteral("dict_department"));          // keys from the schema
//   ado->setSelect(SqlStatement("SELECT * FROM dict_department ORDER BY DepartmentNo"));
//   ado->open();
//   ado->setFieldTag(10);                                      // all fields take captions
//   ado->field("DepartmentNo")->setRequired(true);
//   ado->setPostErrorHandler([this](Dataset &d, const DbError &e, PostAction &a) { HandlePostError(d, e, a);
//   });
//
// Pending rows (setCachedUpdates): posts and deletes stay in memory until applyUpdates(); a dataset
// linked to a master with setMaster() writes its pending rows inside the master's post transaction,
// with the link fields copied from the master row (also an autonumber key just read back).
class Dataset : public QObject, public CaptionTarget
{
    Q_OBJECT
public:
    enum State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)
    // What a post-error handler decides: Fail raises the error to the caller of post(),
    // Abort stops quietly (the record stays in edit state, unsaved).
    enum class PostAction { Fail, Abort };

    // The connection defaults to the shared one (the data module's adocon).
    explicit Dataset(const QString &objectName, QObject *parent = nullptr);
    Dataset(const QString &objectName, QSqlDatabase db, QObject *parent = nullptr);
    ~Dataset() override;

    QSqlDatabase database() const { return m_db; }

    // The table written on post and its key columns (default: the primary key of the schema).
    void setTable(const QString &table, const QStringList &keyFields = {});
    const QString &table() const { return m_table; }
    const QStringList &keyFields() const { return m_keyFields; }
    // The rows; may join other tables. Default "SELECT * FROM <table>".
    void setSelect(const SqlStatement &statement);
    const SqlStatement &select() const { return m_select; }
    // A read-only dataset refuses edit, append and delete (lists).
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // Runs the statement and reads every row. Throws DbError.
    void open();
    void close();
    bool isOpen() const { return m_state != Inactive; }
    // Reads the rows again and returns to the current record (by key) when it is still there.
    // Pending edits are dropped. Throws DbError.
    void refresh();

    State state() const { return m_state; }
    bool isEditing() const { return m_state == Edit || m_state == Insert; }
    // True after a field was set in the current edit.
    bool isModified() const { return m_modified; }
    bool isEmpty() const { return m_rows.empty(); }
    int recordCount() const { return int(m_rows.size()); }
    // Zero-based position of the current record, -1 when empty.
    int recNo() const { return m_current; }
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }

    // Moving posts a pending edit first (an untouched new record is dropped); false when that post failed.
    bool first();
    bool last();
    bool next();
    bool prior();
    bool moveTo(int row);
    // Finds the first record whose fields equal the values (text without regard to case); moves there.
    bool locate(const QString &field, const QVariant &value);
    bool locate(const QStringList &fields, const QVariantList &values);

    // Starts a new record at the end (posting a pending edit first) and emits newRecord for defaults.
    void append();
    // Puts the current record in edit state; on an empty dataset starts a new record.
    // Throws DbError when closed or read-only.
    void edit();
    // Writes the current record. Returns true when written (or nothing was being edited), false when
    // the before-post hook or the post-error handler aborted it (the record stays in edit state).
    // Throws DbError when the write failed and no handler aborted. Inside a transaction the caller
    // holds, a failure is thrown without calling the handler (the caller rolls back, then reports).
    bool post();
    // Drops the current edit: a new record disappears, an edited one gets its stored values back.
    void cancel();
    // Deletes the current record from its table (or from the pending rows). Throws DbError.
    void deleteRecord();
    // Posts a pending edit when there is one (an untouched new record is cancelled).
    bool checkBrowseMode();

    const std::vector<std::unique_ptr<DatasetField>> &fields() const { return m_fields; }
    // nullptr when there is no such field (names compare without regard to case).
    DatasetField *findField(const QString &name) const;
    // Throws DbError when there is no such field.
    DatasetField *field(const QString &name) const;
    QVariant value(const QString &name) const { return field(name)->value(); }
    void setValue(const QString &name, const QVariant &v) { field(name)->setValue(v); }
    QString asString(const QString &name) const { return field(name)->asString(); }
    // The value of a field in any row (grids).
    QVariant valueAt(int row, const DatasetField *field) const;
    QString textAt(int row, const DatasetField *field) const;
    // True when the current record's key differs from the stored one.
    bool isKeyChanged() const;
    // True for a row the user added that is not yet in the database (insert row or pending new row).
    bool isNewRow(int row) const;

    // Every field's tag (and the default for fields of later opens).
    void setFieldTag(int tag);
    void setRequired(const QStringList &fields, bool required = true);

    // A display-only field that shows, for the key in keyField, the resultColumn of the row of the
    // model whose keyColumn equals it (a dictionary of dm). Survives re-opening.
    DatasetField *addLookupField(const QString &name, const QString &keyField, QAbstractItemModel *model,
                                 int keyColumn, int resultColumn);

    // Before-post hook: return false to stop the post; set *focusField to the field to correct
    // (postStopped names it, so its widget gets the focus).
    using BeforePost = std::function<bool(Dataset &, QString *focusField)>;
    void setBeforePost(BeforePost hook) { m_beforePost = std::move(hook); }
    // Post-error event: called after the write failed and its transaction was rolled back;
    // `deleting` is false for posts. Set the action to Abort to keep the record in edit state quietly.
    using PostErrorHandler = std::function<void(Dataset &, const DbError &, PostAction &)>;
    void setPostErrorHandler(PostErrorHandler handler) { m_postError = std::move(handler); }

    // Pending rows: posts and deletes stay in memory until applyUpdates().
    void setCachedUpdates(bool cached) { m_cached = cached; }
    bool cachedUpdates() const { return m_cached; }
    bool hasPendingUpdates() const;
    // Writes the pending rows in the caller's transaction (no transaction of its own). Throws DbError;
    // on failure the rows stay pending.
    void applyUpdates();
    // Drops the pending rows and changes.
    void cancelUpdates();
    // Makes this dataset the detail of a master: pairs of (this dataset's field, master's field).
    // The master's post writes this dataset's pending rows in its own transaction.
    void setMaster(Dataset *master, const QVector<std::pair<QString, QString>> &links);

    // CaptionTarget: fields with a tag above 0 take their display labels from caption rows.
    QStringList captionKeys() const override;
    void setCaptionFor(const QString &key, const QString &caption) override;

signals:
    // What the current record holds changed: one field, or every field when `field` is null (moved,
    // opened, closed, posted, cancelled, applied). Emitted before fieldChanged, afterScroll and afterPost,
    // so widgets that show the values are up to date when those run.
    void currentValuesChanged(DatasetField *field);
    // The before-post hook stopped a post and named the field to correct (null when it named none).
    void postStopped(DatasetField *field);
    // A new record was started: set its defaults here.
    void newRecord(Dataset *dataset);
    // A field's value changed (by code, by a widget, or the record changed under it).
    void fieldChanged(DatasetField *field);
    // The current record changed (moved, opened, refreshed, deleted, cancelled).
    void afterScroll(Dataset *dataset);
    void afterPost(Dataset *dataset);
    void afterDelete(Dataset *dataset);
    void stateChanged(Dataset::State state);
    // For models over the rows.
    void rowsReset();
    void rowAdded(int row);
    void rowRemoved(int row);
    void rowChanged(int row);

private:
    friend class DatasetField;
    enum class RowStatus { Clean, New, Modified, Deleted };
    struct Row {
        QVector<QVariant> values;
        QVector<QVariant> original; // values as stored (for keys of UPDATE/DELETE and cancel)
        RowStatus status = RowStatus::Clean;
    };

    void init();
    void readRows(QVector<Row> &into);
    void buildFields(const class QSqlRecord &record);
    QVariant lookupValue(const DatasetField &f, const QVector<QVariant> &values) const;
    void setFieldValue(DatasetField &f, const QVariant &v);
    void setState(State s);
    void scrolled();
    bool postCurrent();
    DatasetWriter writer() const;
    void writeRow(Row &row, bool inserting);
    void deleteRow(const Row &row);
    void resync(int row);
    void applyDetails();
    Row &currentRow();
    const Row &currentRow() const;
    // Rows hidden from the user (pending deletes) stay in m_pendingDeletes, not in m_rows.

    QSqlDatabase m_db;
    QString m_table;
    QStringList m_keyFields;
    SqlStatement m_select;
    bool m_readOnly = false;
    bool m_cached = false;
    State m_state = Inactive;
    bool m_modified = false;
    bool m_eof = true;
    bool m_bof = true;
    int m_current = -1;
    int m_fieldTagDefault = 0;
    std::vector<Row> m_rows;
    std::vector<Row> m_pendingDeletes;
    Row m_editBackup;
    std::vector<std::unique_ptr<DatasetField>> m_fields;
    QHash<QString, DatasetField *> m_fieldByName; // lower-case name
    QHash<QString, ColumnType> m_ownColumns;      // lower-case name → kind, from the schema
    QHash<QString, QString> m_ownNames;           // lower-case name → the schema's spelling
    BeforePost m_beforePost;
    PostErrorHandler m_postError;
    QPointer<Dataset> m_master;
    QVector<QPointer<Dataset>> m_details;
    QVector<std::pair<QString, QString>> m_links;
};
