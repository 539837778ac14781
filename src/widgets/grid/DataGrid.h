#pragma once

#include "widgets/grid/DataGridModel.h"

#include <QElapsedTimer>
#include <QTableView>
#include <functional>

class DataGridFooter;

// The grid of the lists: read-only rows of a statement, titled by the caption service, sorted by a
// header click (in SQL), with optional column footers, type-to-find in the sort column, the
// show.ini column choice, a print hook and access to the current row's fields.
//
//   ui->DBGridEh1->addColumn("WorkorderNo", "WO No");
//   ui->DBGridEh1->addColumn("WOLaborCost", "Labour", "0.00");
//   ui->DBGridEh1->setFooter("WOLaborCost", FooterKind::Sum);
//   ui->DBGridEh1->open(statement);              // "Hint" box and DbError on failure
//   QString no = ui->DBGridEh1->fieldValue("WorkorderNo").toString();
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    using PrintHandler = std::function<void(DataGrid *grid, const QString &title)>;
    // Runs the column chooser for the grid and its show.ini section; true when the choice was saved.
    using ColumnChooser = std::function<bool(DataGrid *grid, const QString &section)>;

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    DataGridModel *dataModel() const { return m_model; }

    // Designed columns (field, title, display format, width); without them every field is shown.
    void setColumns(const QVector<DataGridColumn> &columns);
    void addColumn(const QString &field, const QString &title, const QString &format = QString(),
                   int width = -1);
    // A designed column shows each stored text found in `texts` as its mapped text (export too).
    void setShownTexts(const QString &field, const QHash<QString, QString> &texts);

    // Runs the statement on the shared connection (or the given one). On failure: a "Hint" box with
    // the engine's text, then DbError with the same text.
    void open(const SqlStatement &statement);
    void open(QSqlDatabase db, const SqlStatement &statement);
    // With the statement that counts the rows of a paged list (DataGridModel::open).
    void open(const SqlStatement &statement, const SqlStatement &count);
    // Rows computed in memory (DataGridModel::openRows).
    void openRows(const QStringList &fields, const QVector<QVector<QVariant>> &rows);
    void refresh();
    void close();
    bool isOpen() const { return m_model->isOpen(); }
    int recordCount() const { return m_model->rowCount(); }
    bool isEmpty() const { return m_model->rowCount() == 0; }

    // The current row (-1 when none) and the values of its fields, by field name.
    int currentRecord() const;
    QVariant fieldValue(const QString &field) const;
    QVariant fieldValue(int row, const QString &field) const;
    QString fieldText(const QString &field) const;
    // Makes a row current and shows it.
    void setCurrentRecord(int row);

    void setFooter(const QString &field, FooterKind kind);
    QString footerText(const QString &field) const;
    QWidget *footerWidget() const;

    // Type-to-find: the sort column (or the current column when unsorted). Typed text collects for
    // a moment; each key looks again from the top. True when a row was found and made current.
    bool search(const QString &text);
    QString searchText() const { return m_search; }
    void clearSearch() { m_search.clear(); }
    int searchColumn() const;

    // show.ini section of the column choice ("FRMWORKORDERSDBDATAGRID").
    void setColumnChoiceSection(const QString &section) { m_section = section; }
    QString columnChoiceSection() const { return m_section; }

    // Registered once by the report engine and by the column chooser form.
    static void setPrintHandler(PrintHandler handler);
    static void setColumnChooser(ColumnChooser chooser);

public slots:
    // Shows exactly the columns ticked in the section (dm->ApplyColumnChoice).
    void applyColumnChoice();
    // Asks for the column chooser (signal, then the registered chooser) and re-applies the choice.
    void chooseColumns();
    // Hands the grid to the registered print handler; false when none is registered. The title
    // defaults to the window's title.
    bool print(const QString &title = QString());

signals:
    void columnChooserRequested(DataGrid *grid, const QString &section);

protected:
    void keyboardSearch(const QString &text) override;
    void keyPressEvent(QKeyEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void openCounted(QSqlDatabase db, const SqlStatement &statement, const SqlStatement &count);
    void rememberHeader();
    void restoreHeader();
    void applyWidths();
    void widenToTitles();

    DataGridModel *m_model;
    DataGridFooter *m_footer = nullptr;
    QString m_search;
    QElapsedTimer m_lastKey;
    QString m_section;
    QVector<bool> m_hidden;
    QByteArray m_headerState;
    bool m_sizedOnce = false;
};
