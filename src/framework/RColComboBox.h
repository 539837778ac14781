#pragma once

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QPointer>
#include <QStringList>
#include <QVector>
#include <stdexcept>

class QLineEdit;
class QStyleOptionViewItem;
class Dataset;
class DatasetField;

enum TLineStyle { lsNone, lsLine, lsBox };
enum TPattingAlign { paNone, paLeft, paRight };
enum TInputType { itNone, itNumberOnly };

// One column of the open list of a TRColComboBox.
class TRCBColumn
{
public:
    int Width = 60;
    Qt::Alignment Alignment = Qt::AlignLeft;
    // With ParentColor / ParentFont set the column follows the control's own palette and font.
    bool ParentColor = true;
    bool ParentFont = true;

    QColor Color() const { return m_color; }
    void setColor(const QColor &c)
    {
        m_color = c;
        ParentColor = false;
    }
    QFont Font() const { return m_font; }
    void setFont(const QFont &f)
    {
        m_font = f;
        ParentFont = false;
    }

private:
    QColor m_color;
    QFont m_font;
};

// Thrown by ColumnsIndexOf for a column the control does not have.
class TRColComboBoxError : public std::out_of_range
{
public:
    TRColComboBoxError() : std::out_of_range("(TRColComboBox.ColumnsIndexOf Error") {}
};

// The pick list for choosing a record by its key: each line holds several columns separated by
// ".,.", the open list shows them side by side in ruled columns, the edit part shows the target
// column. A typed value that is not in the list is refused on leaving.
class TRColComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(int TargetColumn READ TargetColumn WRITE setTargetColumn)
    Q_PROPERTY(int ColumnCount READ columnCount WRITE setColumnCount)
    Q_PROPERTY(bool CanEdit READ CanEdit WRITE setCanEdit)
    Q_PROPERTY(bool AllowNotInList READ AllowNotInList WRITE setAllowNotInList)
    Q_PROPERTY(bool SelectAutoExit READ SelectAutoExit WRITE setSelectAutoExit)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE setMaxLength)
    Q_PROPERTY(QString PattingChar READ PattingCharText WRITE setPattingCharText)
    Q_PROPERTY(int Indent READ Indent WRITE setIndent)
    Q_PROPERTY(QColor LineColor READ LineColor WRITE setLineColor)
    Q_PROPERTY(QString DataField READ DataField WRITE setDataField)

public:
    static const QString Separator; // ".,."

    explicit TRColComboBox(QWidget *parent = nullptr);
    ~TRColComboBox() override;

    // Columns: at least one. Changing them re-lays out the open list.
    QVector<TRCBColumn> &Columns() { return m_columns; }
    const QVector<TRCBColumn> &Columns() const { return m_columns; }
    int columnCount() const { return m_columns.size(); }
    void setColumnCount(int count);
    void setColumnWidth(int column, int width);
    void setColumns(const QVector<TRCBColumn> &columns);

    // Full lines, kept in step with the visible items (each item shows the target column).
    void addLine(const QString &line);
    void insertLine(int index, const QString &line);
    void removeLine(int index);
    void clearLines();
    QStringList lines() const;
    int lineCount() const { return count(); }
    QString line(int index) const;
    // A line cut into exactly columnCount() parts, missing ones empty.
    QStringList splitLine(const QString &line) const;

    // The given column of a line; empty outside the lines or columns.
    QString columnText(int line, int column) const;
    // The first line whose column equals the text, or -1. Column 0 also selects the line; an empty
    // text clears the selection. Throws TRColComboBoxError for a column the control does not have.
    int ColumnsIndexOf(int column, const QString &text);

    // Each column as wide as its widest text plus a margin; the last widened to the control.
    void SizeColumnsToContent();
    int popupWidth() const;
    int lineHeight() const;

    int TargetColumn() const { return m_targetColumn; }
    void setTargetColumn(int column);
    bool CanEdit() const { return isEditable(); }
    void setCanEdit(bool on);
    TInputType InputType() const { return m_inputType; }
    void setInputType(TInputType type);
    Qt::Alignment Alignment() const;
    void setAlignment(Qt::Alignment alignment);

    TLineStyle LineStyle() const { return m_lineStyle; }
    void setLineStyle(TLineStyle style);
    QColor LineColor() const { return m_lineColor; }
    void setLineColor(const QColor &color);
    int Indent() const { return m_indent; }
    void setIndent(int pixels);

    TPattingAlign PattingAlign() const { return m_pattingAlign; }
    void setPattingAlign(TPattingAlign align) { m_pattingAlign = align; }
    QChar PattingChar() const { return m_pattingChar; }
    void setPattingChar(QChar c) { m_pattingChar = c; }
    QString PattingCharText() const { return QString(m_pattingChar); }
    void setPattingCharText(const QString &c) { m_pattingChar = c.isEmpty() ? QLatin1Char('0') : c.at(0); }
    // Maximum length of the edit part; 0 = no limit (and nothing to pad to).
    int MaxLength() const { return m_maxLength; }
    void setMaxLength(int length);

    bool AllowNotInList() const { return m_allowNotInList; }
    void setAllowNotInList(bool on) { m_allowNotInList = on; }
    bool SelectAutoExit() const { return m_selectAutoExit; }
    void setSelectAutoExit(bool on) { m_selectAutoExit = on; }

    // Companion control: emptied on every change and given the second column of the line whose
    // first column equals the text. Any widget with a "text" property.
    QWidget *FocusControl() const { return m_focusControl; }
    void setFocusControl(QWidget *control);

    // Field binding. A change of the field selects the line whose first column equals it (in browse
    // state an unknown value is still shown); the user's choice puts the dataset in edit state and
    // writes the first column of the chosen line (an emptied control empties the field).
    void setDataSource(Dataset *dataset, const QString &field);
    Dataset *DataSource() const;
    QString DataField() const { return m_dataField; }
    void setDataField(const QString &field);
    // Shows the bound field again (after the lines were filled anew).
    void showBoundField();

    // The leave rules (padding, then the not-in-list check). Returns false when the text was
    // refused; the focus is then put back. Runs by itself when the focus leaves the control.
    bool checkOnLeave();

    // The open list as wide as the columns together; closing posts OnAfterCloseUp.
    void showPopup() override;
    void hidePopup() override;

signals:
    // After the list has closed, once the close-up has finished.
    void OnAfterCloseUp();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class TRCBDelegate;
    void refreshItemTexts();
    void updateCompanion();
    void onActivated(int index);
    QString padded(const QString &text) const;
    void showField(DatasetField *field);
    void userChose(int index);

    QVector<TRCBColumn> m_columns;
    int m_targetColumn = 0;
    TInputType m_inputType = itNone;
    TLineStyle m_lineStyle = lsLine;
    QColor m_lineColor = Qt::lightGray;
    int m_indent = 2;
    TPattingAlign m_pattingAlign = paNone;
    QChar m_pattingChar = QLatin1Char('0');
    int m_maxLength = 0;
    bool m_allowNotInList = false;
    bool m_selectAutoExit = false;
    bool m_checking = false;
    QPointer<QWidget> m_focusControl;
    QString m_dataField;
    QPointer<Dataset> m_dataset;
    bool m_showingField = false;
    QPointer<QLineEdit> m_watchedEdit;
};
