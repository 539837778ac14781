/*
 * Reads an .xlsx workbook straight from its zip archive and turns one sheet into a TableFile.
 * Archive opens the file and hands out members by name, and workbookOf pairs each sheet with its
 * member through the workbook's relationships. sharedStrings and dateStyles then load the string
 * table and the per-style date flags that read() needs before it walks the chosen sheet. read()
 * streams the sheet XML once, turns each cell into text by its type and style, and collects rows;
 * the first row holding any value becomes the header. Every failure leaves as a TableFileError,
 * and Archive's destructor closes the archive on each path.
 */
#include "import/XlsxReader.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <cmath>
#include <zip.h>

namespace XlsxReader
{

namespace
{

// The open archive, closed on every way out.
class Archive
{
public:
    explicit Archive(const QString &path)
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!m_zip) {
            // zip_open gives only an error code; a zip_error_t built from that code yields the
            // readable reason, and it is finished before the throw.
            zip_error_t e;
            zip_error_init_with_code(&e, error);
            const QString why = QString::fromUtf8(zip_error_strerror(&e));
            zip_error_fini(&e);
            throw TableFileError{QStringLiteral("cannot read %1 as a workbook: %2").arg(path, why)};
        }
    }
    // zip_discard closes without writing anything back. The constructor throws rather than leave
    // m_zip null, so it is never null here.
    ~Archive() { zip_discard(m_zip); }
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    bool has(const QString &name) const
    {
        // Lookup ignores case, as in member().
        return zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
    }
    // The member's bytes; empty when it is missing and not required.
    QByteArray member(const QString &name, bool required = true) const
    {
        // Names match without regard to case, so "XL/Workbook.xml" also finds "xl/workbook.xml".
        const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
        if (index < 0) {
            if (required)
                throw TableFileError{QStringLiteral("the workbook has no %1").arg(name)};
            return QByteArray();
        }
        zip_stat_t st;
        zip_stat_init(&st);
        // The entry's uncompressed size sizes the buffer, and an entry whose size is not known is
        // refused.
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            throw TableFileError{QStringLiteral("the workbook's %1 cannot be read").arg(name)};
        zip_file_t *f = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!f)
            throw TableFileError{QStringLiteral("the workbook's %1 cannot be read").arg(name)};
        // The buffer is left uninitialised because zip_fread either fills all of it or the short
        // read is refused below.
        QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t got = zip_fread(f, bytes.data(), st.size);
        // The file is closed before the size check, so the throw below does not leave it open.
        zip_fclose(f);
        if (got != zip_int64_t(st.size))
            throw TableFileError{QStringLiteral("the workbook's %1 is damaged").arg(name)};
        return bytes;
    }

private:
    zip_t *m_zip = nullptr;
};

struct Sheet {
    QString name;
    QString target; // member name inside the archive
};

struct Workbook {
    QVector<Sheet> sheets;
    bool date1904 = false;
};

// Relationship targets are relative to the xl folder unless they start with '/', which means the
// archive root. For example, "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", and
// "/xl/worksheets/sheet2.xml" gives "xl/worksheets/sheet2.xml".
QString memberOf(const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

// Works in two passes. The relationships first map each Id to its Target, then workbook.xml lists
// the sheets in order, each resolved through that map. Both members are required, so a zip that is
// no workbook fails in member().
Workbook workbookOf(const Archive &zip)
{
    QHash<QString, QString> targets;
    QXmlStreamReader rels(zip.member(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == QLatin1String("Relationship"))
            targets.insert(rels.attributes().value(QLatin1String("Id")).toString(),
                           rels.attributes().value(QLatin1String("Target")).toString());
    }
    Workbook wb;
    QXmlStreamReader x(zip.member(QStringLiteral("xl/workbook.xml")));
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("workbookPr")) {
            const QString v = x.attributes().value(QLatin1String("date1904")).toString();
            // Only "1", or "true" in any case, turns on the 1904 date system; any other value, or
            // no attribute, keeps the 1900 system.
            wb.date1904 =
                v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        } else if (x.name() == QLatin1String("sheet")) {
            // The sheet's relationship id is a prefixed attribute (r:id). Matching on the local
            // name finds it whatever prefix the file uses. An id with no relationship yields the
            // target "xl/".
            QString id;
            for (const QXmlStreamAttribute &a : x.attributes())
                if (a.name() == QLatin1String("id"))
                    id = a.value().toString();
            wb.sheets.append(
                {x.attributes().value(QLatin1String("name")).toString(), memberOf(targets.value(id))});
        }
    }
    if (x.hasError())
        throw TableFileError{QStringLiteral("the workbook's sheet list is damaged: %1").arg(x.errorString())};
    return wb;
}

// The text of an <si> or <is>: every <t> inside, phonetic runs left out.
QString stringItem(QXmlStreamReader &x, const QString &end)
{
    QString text;
    // Counts open rPh elements, so a <t> inside a phonetic run at any depth is skipped. Rich-text
    // runs are joined in order: <r><t>Ab</t></r><r><t>c</t></r> gives "Abc".
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (x.name() == QLatin1String("t") && phonetic == 0)
                text += x.readElementText();
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("rPh"))
                --phonetic;
            else if (x.name() == end)
                break;
        }
    }
    return text;
}

QStringList sharedStrings(const Archive &zip)
{
    QStringList strings;
    // The member is optional, and a workbook without shared strings gives empty bytes.
    const QByteArray bytes = zip.member(QStringLiteral("xl/sharedStrings.xml"), false);
    QXmlStreamReader x(bytes);
    while (!x.atEnd()) {
        x.readNext();
        // A string's position in this list is the index that a t="s" cell stores.
        if (x.isStartElement() && x.name() == QLatin1String("si"))
            strings << stringItem(x, QStringLiteral("si"));
    }
    // Empty input always ends in a premature-end error, which here only means the member was
    // absent, so an error counts only when there was content.
    if (x.hasError() && !bytes.isEmpty())
        throw TableFileError{QStringLiteral("the workbook's strings are damaged: %1").arg(x.errorString())};
    return strings;
}

// A number format shows a date or time when it has a day, year, hour or second part outside quoted
// text and [..] sections.
bool isDateFormat(const QString &code)
{
    // Letters inside quotes and inside brackets are skipped. So "[Red]0.00" stays a number even
    // though Red has a d, and "[h]:mm" is no date because its h is bracketed and m is not a letter
    // looked for. "yyyy-mm-dd" and "mm:ss" are dates.
    bool quoted = false;
    int bracket = 0;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*'))
            ++i;
        else if (c == QLatin1Char('['))
            ++bracket;
        else if (c == QLatin1Char(']'))
            bracket = qMax(0, bracket - 1);
        else if (bracket == 0 && QStringLiteral("yYdDhHsS").contains(c))
            return true;
    }
    return false;
}

bool isBuiltInDate(int id)
{
    // Built-in number format ids in these ranges count as date formats. dateStyles consults this
    // only for ids that no numFmt entry in the file defines.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

// For each cell style (the s attribute), whether it shows a date.
QVector<bool> dateStyles(const Archive &zip)
{
    // Index i holds the flag for s="i". Only the xf entries inside cellXfs are appended, in order;
    // the inCellXfs flag passes over xf entries elsewhere in styles.xml.
    QVector<bool> styles;
    QHash<int, bool> custom;
    // A missing styles member gives an empty list, and then no cell is read as a date.
    QXmlStreamReader x(zip.member(QStringLiteral("xl/styles.xml"), false));
    bool inCellXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("numFmt")) {
                custom.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                              isDateFormat(x.attributes().value(QLatin1String("formatCode")).toString()));
            } else if (x.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && x.name() == QLatin1String("xf")) {
                const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                // A custom numFmt wins over the built-in table for the same id, but only when it
                // was read before this xf.
                styles << (custom.contains(id) ? custom.value(id) : isBuiltInDate(id));
            }
        } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return styles;
}

// "BC12" → 54 (A is 0); -1 without letters.
int columnOf(QStringView ref)
{
    // Letters count in base 26 in either case, and reading stops at the first other character, so
    // "bc12" also gives 54 and "12" gives -1.
    int col = 0;
    int letters = 0;
    for (const QChar c : ref) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            col = col * 26 + (c.unicode() - 'A' + 1);
        else if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            col = col * 26 + (c.unicode() - 'a' + 1);
        else
            break;
        ++letters;
    }
    return letters ? col - 1 : -1;
}

QString numberText(const QString &v)
{
    // Whole numbers below 1e15 print without a decimal point, so "3.0" gives "3". Others use up to
    // 15 significant digits, so "12.50" gives "12.5" and 1e15 gives "1e+15". Text that is not a
    // number passes through unchanged.
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return v;
    // The magnitude bound keeps the qint64 conversion in range.
    if (std::floor(d) == d && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

QString dateText(const QString &v, bool date1904)
{
    bool ok = false;
    const double serial = v.toDouble(&ok);
    // Text that is not a number, or a negative day number, is returned as it is.
    if (!ok || serial < 0)
        return v;
    // Day numbers count from 30 December 1899 in the 1900 system and from 1 January 1904 in the
    // 1904 system. So 45366 gives 2024-03-15, and 45366.5 gives "2024-03-15 12:00:00".
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    double days = std::floor(serial);
    // The 1900 system counts a 29 February 1900 that never was; day numbers below 61 sit one day later.
    if (!date1904 && serial < 61)
        days += 1;
    // The fraction of a day becomes seconds, rounded to the nearest. A fraction that rounds to
    // 86400 rolls over to the next midnight and prints as that date alone.
    const qint64 seconds = qint64(std::llround((serial - std::floor(serial)) * 86400.0));
    QDateTime dt(base.addDays(qint64(days)), QTime(0, 0));
    dt = dt.addSecs(seconds);
    // A time of exactly midnight prints only the ISO date.
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(Qt::ISODate);
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

QStringList sheetNames(const QString &path)
{
    // Opens the archive for this call only; read() opens it again on its own.
    Archive zip(path);
    QStringList names;
    for (const Sheet &s : workbookOf(zip).sheets)
        names << s.name;
    return names;
}

TableFile read(const QString &path, const QString &sheet)
{
    Archive zip(path);
    const Workbook wb = workbookOf(zip);
    if (wb.sheets.isEmpty())
        throw TableFileError{QStringLiteral("the workbook %1 has no sheet").arg(path)};
    // With no sheet name asked for, the first sheet in workbook order is used.
    const Sheet *chosen = &wb.sheets.first();
    if (!sheet.isEmpty()) {
        chosen = nullptr;
        // The comparison ignores case and the loop does not stop at a match, so among names that
        // differ only in case the last one wins.
        for (const Sheet &s : wb.sheets)
            if (s.name.compare(sheet, Qt::CaseInsensitive) == 0)
                chosen = &s;
        if (!chosen)
            throw TableFileError{QStringLiteral("the workbook has no sheet \"%1\"").arg(sheet)};
    }
    // Both tables are loaded before the sheet is walked, since cells refer to them by index.
    const QStringList strings = sharedStrings(zip);
    const QVector<bool> dates = dateStyles(zip);

    TableFile t;
    bool headerDone = false;
    // The whole sheet member is read into memory and streamed once.
    QXmlStreamReader x(zip.member(chosen->target));
    QStringList row;
    int rowNumber = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("row")) {
            row.clear();
            const int r = x.attributes().value(QLatin1String("r")).toInt();
            // The row's r attribute gives its 1-based sheet row. Without it, the count continues
            // from the previous row, so numbers match the spreadsheet even when empty rows are
            // absent from the file.
            rowNumber = r > 0 ? r : rowNumber + 1;
        } else if (x.isStartElement() && x.name() == QLatin1String("c")) {
            const QXmlStreamAttributes a = x.attributes();
            int col = columnOf(a.value(QLatin1String("r")));
            // A cell without a usable reference goes right after the row's last filled column.
            if (col < 0)
                col = int(row.size());
            const QString type = a.value(QLatin1String("t")).toString();
            // A missing s attribute reads as 0, so style 0 decides such numbers.
            const int style = a.value(QLatin1String("s")).toInt();
            QString value;
            bool hasValue = false;
            // Reads the cell's children up to its own end: <v> holds stored values and <is> holds
            // inline strings.
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == QLatin1String("v")) {
                    value = x.readElementText();
                    hasValue = true;
                } else if (x.isStartElement() && x.name() == QLatin1String("is")) {
                    value = stringItem(x, QStringLiteral("is"));
                    hasValue = true;
                } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                    break;
                }
            }
            // A cell with neither, such as one that only carries a style, leaves its column unset.
            if (!hasValue)
                continue;
            if (type == QLatin1String("s")) {
                const int i = value.toInt();
                // A shared-string index outside the table gives empty text.
                value = i >= 0 && i < strings.size() ? strings.at(i) : QString();
            } else if (type == QLatin1String("b")) {
                value = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (type.isEmpty() || type == QLatin1String("n")) {
                // Numbers under a date style become ISO text and the rest become plain number
                // text. An s beyond the style list counts as not a date.
                value = style >= 0 && style < dates.size() && dates.at(style) ? dateText(value, wb.date1904)
                                                                              : numberText(value);
            } else if (type == QLatin1String("d")) {
                // Date-time text keeps its form with a space in place of the T, so
                // "2024-03-15T08:30:00" gives "2024-03-15 08:30:00". Other types, such as str or
                // e, keep the stored text.
                value.replace(QLatin1Char('T'), QLatin1Char(' '));
            }
            // Columns missing before this one are padded with empty strings, so row[col] always
            // exists. Rows end at their last filled cell and can be shorter or longer than the
            // header.
            while (row.size() <= col)
                row << QString();
            row[col] = value;
        } else if (x.isEndElement() && x.name() == QLatin1String("row")) {
            // A row is blank when every value is empty after trimming, which includes a row with
            // no cells.
            bool blank = true;
            for (const QString &f : row)
                blank = blank && f.trimmed().isEmpty();
            if (blank)
                continue;
            // The first non-blank row becomes the header, trimmed, and its sheet row number is
            // kept. Later rows stay untrimmed and each keeps its own row number alongside.
            if (!headerDone) {
                for (QString &h : row)
                    h = h.trimmed();
                t.header = row;
                t.headerRow = rowNumber;
                headerDone = true;
            } else {
                t.rows << row;
                t.rowNumbers << rowNumber;
            }
        }
    }
    if (x.hasError())
        throw TableFileError{
            QStringLiteral("the sheet \"%1\" is damaged: %2").arg(chosen->name, x.errorString())};
    return t;
}

} // namespace XlsxReader
