#pragma once

#include "import/TableFile.h"

#include <QByteArray>
#include <QString>

// Text files with a header row, as spreadsheet programs and users write them: RFC 4180 quoting (a
// quoted field holds separators, line breaks and doubled quotes), the separator found from the header
// (comma, semicolon or tab), UTF-8 with or without a byte-order mark, or GB18030 (of which GBK and
// GB2312 are subsets).
namespace CsvReader
{

// "UTF-8" when the bytes carry a UTF-8 mark or are valid UTF-8, "UTF-16LE"/"UTF-16BE" by their mark,
// otherwise "GB18030".
QString detectEncoding(const QByteArray &bytes);
// The text of the bytes in the encoding (any name QStringDecoder knows, GBK taken as GB18030); a
// byte-order mark is dropped. Throws TableFileError for an unknown encoding or bytes that do not
// decode in it.
QString decode(const QByteArray &bytes, const QString &encoding);
// The rows of the text; rows holding nothing but empty fields are skipped.
TableFile parse(const QString &text);
// read = parse(decode(file, encoding or the detected one)). Throws TableFileError.
TableFile read(const QString &path, const QString &encoding = QString());
// A field quoted when it must be (separator, quote or line break inside).
QString quoted(const QString &field, QChar separator = QLatin1Char(','));

} // namespace CsvReader
