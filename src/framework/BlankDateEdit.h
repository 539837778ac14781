#pragma once

#include <QDateTimeEdit>

// A date (or date-time) editor that can be blank: blank reads as an invalid QDate/QDateTime and is
// written as NULL. Delete blanks it; typing or stepping into a blank editor starts from today.
class BlankDateEdit : public QDateTimeEdit
{
    Q_OBJECT
public:
    explicit BlankDateEdit(QWidget *parent = nullptr);
    // Shows hours and minutes too.
    void setWithTime(bool withTime);
    bool withTime() const { return m_withTime; }

    bool isBlank() const;
    void setBlank();
    QDate dateValue() const;                       // invalid when blank
    QDateTime dateTimeValue() const;               // invalid when blank
    void setDateValue(const QDate &date);          // an invalid date blanks it
    void setDateTimeValue(const QDateTime &value); // an invalid value blanks it

    void clear() override { setBlank(); }

signals:
    // The user changed the value (not emitted for values set by code).
    void valueEdited();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void stepBy(int steps) override;

private:
    void startFromToday();
    bool m_withTime = false;
    bool m_setting = false;
    bool m_autoAdvanced = false; // the last digit filled a section and moved on to the next
};
