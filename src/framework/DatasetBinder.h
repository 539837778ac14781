#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class QWidget;
class BlankDateEdit;
class Dataset;
class DatasetField;

// The widgets that show and edit the fields of one dataset, both ways: a widget shows its field
// whenever the record moves or the value changes, and a user's edit puts the dataset in edit state
// and sets the field. One binder per dataset, found or made by of():
//
//   DatasetBinder::of(adoDepartments).bind(ui->edtDepartmentNo, QStringLiteral("DepartmentNo"));
class DatasetBinder : public QObject
{
    Q_OBJECT
public:
    // The binder of the dataset, made on first use (it lives as long as the dataset).
    static DatasetBinder &of(Dataset *dataset);
    // The binder of the dataset when it has one.
    static DatasetBinder *find(const Dataset *dataset);
    // The widget that shows the field (the first bound one), for moving the focus to it; null when no
    // widget shows it.
    static QWidget *widgetShowing(const DatasetField *field);

    Dataset *dataset() const { return m_dataset; }
    QWidget *widgetFor(const QString &field) const;

    void bind(QLineEdit *edit, const QString &field);
    void bind(QPlainTextEdit *memo, const QString &field);
    void bind(QTextEdit *memo, const QString &field);
    void bind(QCheckBox *box, const QString &field); // -1 ticked, 0 not
    void bind(BlankDateEdit *date, const QString &field);
    // A look-up combo: shows the resultColumn of the model row whose keyColumn equals the stored key.
    void bind(QComboBox *combo, const QString &field, QAbstractItemModel *model, int keyColumn,
              int resultColumn);
    // A widget that binds itself (the multi-column pick list): `show` gets the field whenever its value
    // must be shown; the widget calls writeFromWidget() when the user changes it.
    void bindCustom(QWidget *widget, const QString &field, std::function<void(DatasetField *)> show);
    // Puts the dataset in edit state if needed and sets the field (text is read by the field's kind);
    // false when the dataset cannot be edited (closed, read-only) or the text is not a value of the field.
    bool writeFromWidget(QWidget *widget, const QString &field, const QVariant &value);
    // The widget no longer shows the field. Its edits still reach the field: binding it again with
    // bindCustom changes only how it shows the value.
    void unbind(QWidget *widget);

private:
    explicit DatasetBinder(Dataset *dataset);
    struct Binding {
        QPointer<QWidget> widget;
        QString field;
        std::function<void(DatasetField *)> show;
    };
    void showAll();
    void showField(const DatasetField *field);
    // A refused edit: the widget shows the field's value again.
    void writeOrShow(QWidget *widget, const QString &field, const QVariant &value);

    Dataset *m_dataset;
    QVector<Binding> m_bindings;
    bool m_showing = false;
};
