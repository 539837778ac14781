#pragma once

#include "import/TableFile.h"

#include <QString>
#include <QStringList>

// Workbooks (.xlsx) as spreadsheet programs save them: shared and inline strings, numbers, and dates
// stored as day numbers under a date style (built-in or custom), read to ISO text ("2024-03-15", with
// " HH:mm:ss" when the day number has a time). The first sheet, or the one named.
namespace XlsxReader
{

// The names of the sheets in workbook order. Throws TableFileError.
QStringList sheetNames(const QString &path);
// The rows of the sheet (empty name: the first); rows holding no value are skipped. Throws
// TableFileError when the file is not a workbook or has no such sheet.
TableFile read(const QString &path, const QString &sheet = QString());

} // namespace XlsxReader
