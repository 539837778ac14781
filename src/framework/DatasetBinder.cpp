/*
 * Keeps the widgets bound to one dataset and its fields in step, both ways. Each bind overload
 * stores a Binding (widget, field name, show callback) through bindCustom and connects the
 * widget's user-edit signal to writeOrShow. writeOrShow asks writeFromWidget to put the dataset in
 * edit state and set the field, and shows the stored value again when the write is refused. The
 * dataset's currentValuesChanged signal drives showField or showAll. While show callbacks run,
 * m_showing is set so that the change signals they raise are not written back.
 */
#include "framework/DatasetBinder.h"

#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"

#include "data/Dataset.h"
#include "data/TableCatalogue.h"
#include "data/YesNo.h"
#include "framework/BlankDateEdit.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

// Parenting the binder to the dataset lets find() locate it as a direct child, and the binder is
// destroyed with the dataset.
DatasetBinder::DatasetBinder(Dataset *dataset) : QObject(dataset), m_dataset(dataset)
{
    // A null field means the whole record changed, so every binding is refreshed; otherwise only
    // the bindings of that field are.
    connect(dataset, &Dataset::currentValuesChanged, this, [this](DatasetField *f) {
        if (f)
            showField(f);
        else
            showAll();
    });
    // A stopped post focuses the first live widget bound to that field; a null field or an unbound
    // field does nothing.
    connect(dataset, &Dataset::postStopped, this, [this](DatasetField *f) {
        if (QWidget *w = f ? widgetFor(f->name()) : nullptr)
            w->setFocus();
    });
}

DatasetBinder &DatasetBinder::of(Dataset *dataset)
{
    Q_ASSERT(dataset);
    // Repeated calls return the same binder, so the constructor's signal connections are not made
    // twice.
    if (DatasetBinder *b = find(dataset))
        return *b;
    return *new DatasetBinder(dataset);
}

DatasetBinder *DatasetBinder::find(const Dataset *dataset)
{
    // Only direct children are searched.
    return dataset ? dataset->findChild<DatasetBinder *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QWidget *DatasetBinder::widgetShowing(const DatasetField *field)
{
    const DatasetBinder *b = field ? find(field->dataset()) : nullptr;
    return b ? b->widgetFor(field->name()) : nullptr;
}

QWidget *DatasetBinder::widgetFor(const QString &field) const
{
    // Names match case-insensitively, bindings whose widget was destroyed are skipped, and the
    // earliest binding wins.
    for (const Binding &b : m_bindings)
        if (b.widget && b.field.compare(field, Qt::CaseInsensitive) == 0)
            return b.widget;
    return nullptr;
}

void DatasetBinder::showAll()
{
    for (const auto &f : m_dataset->fields())
        showField(f.get());
}

void DatasetBinder::showField(const DatasetField *f)
{
    // The flag is restored rather than cleared, so a nested showField does not end an outer one's
    // guard early.
    const bool was = m_showing;
    m_showing = true;
    // Every binding of the field runs, so two widgets on one field both refresh.
    for (const Binding &b : std::as_const(m_bindings))
        if (b.widget && b.show && b.field.compare(f->name(), Qt::CaseInsensitive) == 0)
            b.show(const_cast<DatasetField *>(f));
    m_showing = was;
}

bool DatasetBinder::writeFromWidget(QWidget *widget, const QString &fieldName, const QVariant &value)
{
    // A signal raised by our own show callback counts as success, so writeOrShow does not show the
    // field again.
    if (m_showing)
        return true;
    DatasetField *f = m_dataset->findField(fieldName);
    // Refused without touching the dataset: unknown name, closed or read-only dataset, or a lookup
    // field.
    if (!f || !m_dataset->isOpen() || m_dataset->isReadOnly() || f->isLookup())
        return false;
    try {
        if (!m_dataset->isEditing())
            m_dataset->edit();
        // Strings are parsed by the field's kind, so "12" into an integer field becomes 12; dates,
        // null and yes/no values are stored as given.
        if (value.metaType().id() == QMetaType::QString)
            f->setAsString(value.toString());
        else
            f->setValue(value);
    } catch (const DbError &e) {
        // A value no column could hold is said at once; text that is not yet a value (a lone "-")
        // just keeps the stored one.
        if (!e.messageKey().isEmpty() && ShowMessage)
            ShowMessage->show(widget ? widget->window() : nullptr, e.messageKey(), QMessageBox::Warning);
        return false;
    }
    return true;
}

void DatasetBinder::writeOrShow(QWidget *widget, const QString &fieldName, const QVariant &value)
{
    // After a refusal the widget would disagree with the field, so the stored value is put back
    // into it.
    if (!writeFromWidget(widget, fieldName, value))
        if (DatasetField *f = m_dataset->findField(fieldName))
            showField(f);
}

void DatasetBinder::unbind(QWidget *widget)
{
    // Walks backwards so removeAt does not shift entries still to be visited; bindings of
    // destroyed widgets are pruned too.
    for (int i = m_bindings.size() - 1; i >= 0; --i)
        if (m_bindings.at(i).widget == widget || !m_bindings.at(i).widget)
            m_bindings.removeAt(i);
}

void DatasetBinder::bindCustom(QWidget *widget, const QString &fieldName,
                               std::function<void(DatasetField *)> show)
{
    // Rebinding replaces the widget's earlier binding, and the current value is shown at once.
    unbind(widget);
    m_bindings.append({widget, fieldName, std::move(show)});
    if (DatasetField *f = m_dataset->findField(fieldName))
        showField(f);
}

void DatasetBinder::bind(QLineEdit *edit, const QString &fieldName)
{
    bindCustom(edit, fieldName, [edit](DatasetField *f) {
        const QString t = f->asString();
        // An unchanged value is not set again, which leaves the cursor and selection as they are.
        if (edit->text() != t)
            edit->setText(t);
    });
    if (DatasetField *f = m_dataset->findField(fieldName)) {
        // The validator or length limit is chosen once, at bind time; an unknown field gets
        // neither and stays writable.
        switch (f->kind()) {
        case ColumnType::Integer:
        case ColumnType::SmallInt:
        case ColumnType::AutoNumber:
            edit->setValidator(new QIntValidator(edit));
            break;
        case ColumnType::Double:
        case ColumnType::Money:
            edit->setValidator(new QDoubleValidator(edit));
            break;
        case ColumnType::Text:
            // The limit comes from the catalogue column with the same name; a length of 0 or less,
            // or a dataset without a table name, sets none.
            if (!m_dataset->table().isEmpty())
                for (const TableCatalogue::ColumnInfo &c : TableCatalogue::columnsOf(m_dataset->table()))
                    if (c.length > 0 && c.name.compare(f->name(), Qt::CaseInsensitive) == 0)
                        edit->setMaxLength(c.length);
            break;
        default:
            break;
        }
        if (f->isLookup() || !f->isWritable())
            edit->setReadOnly(true);
    }
    // textEdited fires only for user typing, never for setText, so unlike the memo bindings no
    // m_showing test is needed.
    connect(edit, &QLineEdit::textEdited, this,
            [this, edit, fieldName](const QString &t) { writeOrShow(edit, fieldName, t); });
}

void DatasetBinder::bind(QPlainTextEdit *memo, const QString &fieldName)
{
    bindCustom(memo, fieldName, [memo](DatasetField *f) {
        const QString t = f->asString();
        if (memo->toPlainText() != t)
            memo->setPlainText(t);
    });
    // textChanged also fires for setPlainText inside the show callback, hence the m_showing test.
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, fieldName] {
        if (!m_showing)
            writeOrShow(memo, fieldName, memo->toPlainText());
    });
}

void DatasetBinder::bind(QTextEdit *memo, const QString &fieldName)
{
    bindCustom(memo, fieldName, [memo](DatasetField *f) {
        const QString t = f->asString();
        if (memo->toPlainText() != t)
            memo->setPlainText(t);
    });
    connect(memo, &QTextEdit::textChanged, this, [this, memo, fieldName] {
        if (!m_showing)
            writeOrShow(memo, fieldName, memo->toPlainText());
    });
}

void DatasetBinder::bind(QCheckBox *box, const QString &fieldName)
{
    bindCustom(box, fieldName, [box](DatasetField *f) { box->setChecked(f->asBool()); });
    connect(box, &QCheckBox::clicked, this,
            [this, box, fieldName](bool checked) { writeOrShow(box, fieldName, yesNoValue(checked)); });
}

void DatasetBinder::bind(BlankDateEdit *date, const QString &fieldName)
{
    bindCustom(date, fieldName, [date](DatasetField *f) {
        // A null field shows as an invalid QDateTime, which is how the edit is blanked.
        const QDateTime v = f->isNull() ? QDateTime() : f->asDateTime();
        if (date->dateTimeValue() != v)
            date->setDateTimeValue(v);
    });
    connect(date, &BlankDateEdit::valueEdited, this, [this, date, fieldName] {
        const QDateTime v = date->dateTimeValue();
        // A blanked date writes a null variant, clearing the field.
        writeOrShow(date, fieldName, v.isValid() ? QVariant(v) : QVariant());
    });
}

void DatasetBinder::bind(QComboBox *combo, const QString &fieldName, QAbstractItemModel *model, int keyColumn,
                         int resultColumn)
{
    // Items: the shown text, with the stored key as item data; a blank first item stands for "none".
    const QPointer<QComboBox> box = combo;
    // QPointers let the fill closure, which lives on in the modelReset connection, notice a
    // destroyed combo or model.
    const QPointer<QAbstractItemModel> items = model;
    auto fill = [box, items, keyColumn, resultColumn] {
        if (!box)
            return;
        const QSignalBlocker block(box);
        box->clear();
        // Index 0 is always the blank item; model row r lands at index r+1.
        box->addItem(QString(), QVariant());
        if (!items)
            return;
        for (int r = 0; r < items->rowCount(); ++r)
            box->addItem(items->index(r, resultColumn).data().toString(), items->index(r, keyColumn).data());
    };
    fill();
    bindCustom(combo, fieldName, [combo](DatasetField *f) {
        const QSignalBlocker block(combo);
        const QVariant key = f->value();
        int at = 0;
        // Keys compare as case-insensitive strings, so a key of 5 matches item data "5"; a null or
        // unmatched key selects item 0.
        if (!key.isNull())
            for (int i = 1; i < combo->count(); ++i)
                if (combo->itemData(i).toString().compare(key.toString(), Qt::CaseInsensitive) == 0) {
                    at = i;
                    break;
                }
        combo->setCurrentIndex(at);
    });
    if (model) {
        const QPointer<DatasetBinder> self = this;
        // The connection ends with the combo, and self guards the binder; after refilling, the
        // field is shown again because clear() dropped the selection.
        connect(model, &QAbstractItemModel::modelReset, combo, [self, fill, fieldName] {
            fill();
            if (DatasetField *f = self ? self->m_dataset->findField(fieldName) : nullptr)
                self->showField(f);
        });
    }
    connect(combo, qOverload<int>(&QComboBox::activated), this, [this, combo, fieldName](int i) {
        // Choosing the blank item writes a null key.
        const QVariant key = i > 0 ? combo->itemData(i) : QVariant();
        writeOrShow(combo, fieldName, key.isNull() ? QVariant() : QVariant(key));
    });
}
