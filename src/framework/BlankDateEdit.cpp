#include "framework/BlankDateEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace
{
// The lowest value stands for "blank"; its special text is shown instead of a date.
const QDateTime &blankMarker()
{
    static const QDateTime marker(QDate(1900, 1, 1), QTime(0, 0));
    return marker;
}
} // namespace

BlankDateEdit::BlankDateEdit(QWidget *parent) : QDateTimeEdit(parent)
{
    setCalendarPopup(true);
    setMinimumDateTime(blankMarker());
    setSpecialValueText(QStringLiteral(" "));
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setBlank();
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_setting)
            emit valueEdited();
    });
}

void BlankDateEdit::setWithTime(bool withTime)
{
    m_withTime = withTime;
    setDisplayFormat(withTime ? QStringLiteral("yyyy-MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd"));
}

bool BlankDateEdit::isBlank() const
{
    return dateTime() == blankMarker();
}

void BlankDateEdit::setBlank()
{
    m_setting = true;
    setDateTime(blankMarker());
    m_setting = false;
}

QDate BlankDateEdit::dateValue() const
{
    return isBlank() ? QDate() : date();
}

QDateTime BlankDateEdit::dateTimeValue() const
{
    if (isBlank())
        return QDateTime();
    return m_withTime ? dateTime() : QDateTime(date(), QTime(0, 0));
}

void BlankDateEdit::setDateValue(const QDate &value)
{
    setDateTimeValue(value.isValid() ? QDateTime(value, QTime(0, 0)) : QDateTime());
}

void BlankDateEdit::setDateTimeValue(const QDateTime &value)
{
    if (!value.isValid() || value <= blankMarker()) {
        setBlank();
        return;
    }
    m_setting = true;
    setDateTime(value);
    m_setting = false;
}

void BlankDateEdit::startFromToday()
{
    const QDateTime now = QDateTime::currentDateTime();
    setDateTime(m_withTime ? QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()))
                           : QDateTime(now.date(), QTime(0, 0)));
}

void BlankDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        if (!isBlank()) {
            setDateTime(blankMarker()); // a user edit: valueEdited follows
        }
        event->accept();
        return;
    }
    const QString text = event->text();
    const bool digit = text.size() == 1 && text.at(0).isDigit();
    // A full section moves on by itself, so the separator typed after it ("2026-12-13") must not
    // move on a second time and send the month's digits into the day.
    const bool separator = text.size() == 1 && (text.at(0).isPunct() || text.at(0).isSpace());
    if (separator && m_autoAdvanced) {
        m_autoAdvanced = false;
        event->accept();
        return;
    }
    if (isBlank() && digit) {
        startFromToday();
        setSelectedSection(QDateTimeEdit::YearSection);
    } else if (digit && lineEdit()->hasSelectedText() && lineEdit()->selectedText() == lineEdit()->text()) {
        // Typed over the whole text (after Ctrl+A): the digits go into the first section, where the editor
        // would refuse them, one digit not being a whole date.
        setSelectedSection(sectionAt(0));
    }
    const Section before = currentSection();
    QDateTimeEdit::keyPressEvent(event);
    m_autoAdvanced = digit && currentSection() != before;
}

void BlankDateEdit::mousePressEvent(QMouseEvent *event)
{
    // The calendar of a blank editor opens on today, not on the blank marker; a click on the text alone
    // leaves it blank.
    if (isBlank() && calendarPopup()) {
        QStyleOptionComboBox opt;
        opt.initFrom(this);
        opt.editable = true;
        opt.subControls = QStyle::SC_All;
        if (style()->hitTestComplexControl(QStyle::CC_ComboBox, &opt, event->position().toPoint(), this) ==
            QStyle::SC_ComboBoxArrow)
            startFromToday();
    }
    QDateTimeEdit::mousePressEvent(event);
}

void BlankDateEdit::stepBy(int steps)
{
    if (isBlank()) {
        startFromToday();
        return;
    }
    QDateTimeEdit::stepBy(steps);
}
