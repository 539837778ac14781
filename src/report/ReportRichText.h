#pragma once

#include <QString>

// Memo text as stored: RTF (from older data) read as plain text with its paragraphs, so a report can
// print it. Plain text passes through.
QString reportRtfToPlain(const QString &rtf);
