#pragma once

#include <QDateTime>
#include <QString>

// Text rules shared by screens, printed reports and exports: display width, wrapping, reading
// dates and amounts typed by a user, sheet column names.

// Display width of a text: a wide (CJK) character counts 2, any other 1.
int DisplayWidth(const QString &text);

// Cuts a text into lines of at most `width` display columns (a wide character counts two), joined by
// CR LF; after `maxLines` lines the rest is dropped. Lines end where a reader expects: after a space or a
// hyphen, between Chinese characters, at a line feed of the text; inside a word only when the word alone
// is longer than the line (a wide character that would straddle the last column moves to the next line).
// Blanks at the end of a line are left out.
QString WrapReportText(const QString &text, int width, int maxLines);

// A date or date-time in the workstation's short or long format, or ISO ("2024-03-15",
// "2024-03-15 08:30", "2024-03-15T08:30:00"). The value goes to *value when given.
bool IsDateTimeText(const QString &text, QDateTime *value = nullptr);
// A currency value: a number in the workstation's format or with "." decimals, within the range of
// a four-decimal fixed-point amount.
bool IsCurrencyText(const QString &text);

// Sheet column name by position from 1: 1 "A", 26 "Z", 27 "AA", 52 "AZ", 53 "BA", 703 "AAA".
QString ExcelColumnName(int column);

// Whole and decimal numbers among the field types a query reports (QMetaType ids).
bool IsNumberType(int metaTypeId);
