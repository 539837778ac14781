#pragma once

#include <QString>

// Shared helpers of the forms: lists, pick lists, export, report text.

// Display width of a text: a wide (CJK) character counts 2, any other 1.
int DisplayWidth(const QString &text);

// Cuts a text into lines of at most `width` display columns (a wide character is never split: one
// that would straddle the last column moves whole to the next line), joined by CR LF; after `maxLines` lines the rest is dropped.
QString WrapReportText(const QString &text, int width, int maxLines);
