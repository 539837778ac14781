/*
 * Turns the bytes of a delimited text file into a header and data rows. read loads the file,
 * detectEncoding chooses an encoding when none is named, decode makes text of it, and parse splits
 * the text into records. parse picks one separator for the whole file from the first line. It
 * keeps each record's starting line number for error reports and skips rows whose fields are all
 * blank. quoted is the inverse, for writing one field.
 */
#include "import/CsvReader.h"

#include <QFile>
#include <QStringDecoder>

namespace CsvReader
{

namespace
{

bool validUtf8(const QByteArray &bytes)
{
    // Stateless decoding of the whole buffer lets hasError report any invalid sequence; the
    // decoded text itself is discarded.
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = d(bytes);
    Q_UNUSED(text);
    return !d.hasError();
}

// The separator of the header line: the most frequent of comma, semicolon and tab outside quotes;
// a comma when none occurs.
QChar separatorOf(const QString &text)
{
    int comma = 0, semicolon = 0, tab = 0;
    bool inQuotes = false;
    // A quote flips the state without regard to doubling, so a doubled quote flips twice and
    // leaves it unchanged. Counting stops at the first line break outside quotes.
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            inQuotes = !inQuotes;
        else if (inQuotes)
            continue;
        else if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            break;
        else if (c == QLatin1Char(','))
            ++comma;
        else if (c == QLatin1Char(';'))
            ++semicolon;
        else if (c == QLatin1Char('\t'))
            ++tab;
    }
    // A tab is never typed into a header by chance: it wins a tie.
    if (tab > 0 && tab >= comma && tab >= semicolon)
        return QLatin1Char('\t');
    // Semicolon must strictly outnumber comma: a header with 2 of each falls through to comma.
    if (semicolon > comma)
        return QLatin1Char(';');
    return QLatin1Char(',');
}

bool blank(const QStringList &row)
{
    for (const QString &f : row)
        if (!f.trimmed().isEmpty())
            return false;
    return true;
}

} // namespace

QString detectEncoding(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QStringLiteral("UTF-8");
    if (bytes.startsWith("\xFF\xFE"))
        return QStringLiteral("UTF-16LE");
    if (bytes.startsWith("\xFE\xFF"))
        return QStringLiteral("UTF-16BE");
    // Bytes with no mark that fail UTF-8 decoding are taken as GB18030. An empty file passes the
    // UTF-8 test.
    return validUtf8(bytes) ? QStringLiteral("UTF-8") : QStringLiteral("GB18030");
}

QString decode(const QByteArray &bytes, const QString &encoding)
{
    QString name = encoding.trimmed();
    // GBK and GB2312 files are GB18030 files: one decoder reads all three.
    if (name.compare(QLatin1String("GBK"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("GB2312"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("CP936"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("GB18030");
    QStringDecoder d(name.toLatin1().constData());
    if (!d.isValid())
        throw TableFileError{QStringLiteral("unknown encoding \"%1\"").arg(encoding)};
    QString text = d.decode(bytes);
    if (d.hasError())
        throw TableFileError{QStringLiteral("the file is not %1 text").arg(name)};
    // Dropping a leading U+FEFF keeps the mark out of the first header name.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

TableFile parse(const QString &text)
{
    TableFile t;
    const QChar sep = separatorOf(text);
    QStringList row;
    QString field;
    bool inQuotes = false;
    bool quotedField = false;
    int line = 1;     // line of the text where the present record began
    int nextLine = 1; // line the parser is on
    bool headerDone = false;
    // Closes the current field into the row. The first non-blank row becomes the trimmed header,
    // and later non-blank rows become data, each with its starting line. line then moves to where
    // the next record begins.
    const auto endRecord = [&] {
        row << field;
        field.clear();
        quotedField = false;
        if (!blank(row)) {
            if (!headerDone) {
                for (QString &h : row)
                    h = h.trimmed();
                t.header = row;
                t.headerRow = line;
                headerDone = true;
            } else {
                t.rows << row;
                t.rowNumbers << line;
            }
        }
        row.clear();
        line = nextLine;
    };
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote adds one quote and skips the second. A single
                // quote closes quoting, and any text after it up to the separator is appended as
                // plain characters.
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++nextLine;
                field += c;
            }
        } else if (c == QLatin1Char('"') && field.trimmed().isEmpty() && !quotedField) {
            field.clear();
            inQuotes = true;
            quotedField = true;
        } else if (c == sep) {
            row << field;
            field.clear();
            quotedField = false;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF counts as one break, so line numbers advance once per line.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            ++nextLine;
            endRecord();
        } else {
            field += c;
        }
    }
    // Closes a last record that has no trailing line break. After a final break, field and row are
    // both empty and nothing is added.
    if (!field.isEmpty() || !row.isEmpty())
        endRecord();
    return t;
}

TableFile read(const QString &path, const QString &encoding)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw TableFileError{QStringLiteral("cannot read %1: %2").arg(path, f.errorString())};
    const QByteArray bytes = f.readAll();
    return parse(decode(bytes, encoding.isEmpty() ? detectEncoding(bytes) : encoding));
}

QString quoted(const QString &field, QChar separator)
{
    if (!field.contains(separator) && !field.contains(QLatin1Char('"')) &&
        !field.contains(QLatin1Char('\n')) && !field.contains(QLatin1Char('\r')))
        return field;
    QString q = field;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace CsvReader
