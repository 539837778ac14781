#include "report/ReportRichText.h"

#include <QByteArray>
#include <QStringDecoder>

namespace
{

// Groups whose text is not part of the document.
bool isHiddenDestination(const QString &word)
{
    static const char *const hidden[] = {
        "fonttbl",   "colortbl",  "stylesheet",        "info",    "pict",      "object",    "header",
        "footer",    "listtable", "listoverridetable", "rsidtbl", "generator", "themedata", "latentstyles",
        "datastore", "xmlnstbl"};
    for (const char *h : hidden)
        if (word == QLatin1String(h))
            return true;
    return false;
}

} // namespace

QString reportRtfToPlain(const QString &rtf)
{
    if (!rtf.startsWith(QLatin1String("{\\rtf")))
        return rtf;
    QString out;
    QByteArray pending; // \'hh bytes, decoded together (a double-byte character spans two)
    QByteArray codepage = "windows-1252";
    auto flush = [&] {
        if (pending.isEmpty())
            return;
        QStringDecoder decoder(codepage.constData());
        // An unknown code page falls back to Latin-1, one character per byte.
        out += decoder.isValid() ? decoder.decode(pending) : QString::fromLatin1(pending);
        pending.clear();
    };
    int depth = 0;
    int hiddenFrom = -1; // depth at which a hidden group started
    int skipAfterUnicode = 1;
    int skip = 0; // fallback characters still to drop after \uN
    const int n = int(rtf.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = rtf.at(i);
        // A brace followed directly by \* opens an ignorable group. hiddenFrom is set only when
        // not already hidden, so the outermost group decides where hiding ends.
        if (c == QLatin1Char('{')) {
            ++depth;
            if (i + 2 < n && rtf.at(i + 1) == QLatin1Char('\\') && rtf.at(i + 2) == QLatin1Char('*') &&
                hiddenFrom < 0)
                hiddenFrom = depth;
            continue;
        }
        if (c == QLatin1Char('}')) {
            if (hiddenFrom == depth)
                hiddenFrom = -1;
            --depth;
            continue;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            continue;
        if (c != QLatin1Char('\\')) {
            if (hiddenFrom >= 0)
                continue;
            // Plain characters, escaped symbols and \'hh bytes each count as one fallback
            // character to drop.
            if (skip > 0) {
                --skip;
                continue;
            }
            flush();
            out += c;
            continue;
        }
        // A control word or symbol.
        if (i + 1 >= n)
            break;
        const QChar s = rtf.at(i + 1);
        if (s == QLatin1Char('\\') || s == QLatin1Char('{') || s == QLatin1Char('}')) {
            if (hiddenFrom < 0) {
                if (skip > 0) {
                    --skip;
                } else {
                    flush();
                    out += s;
                }
            }
            ++i;
            continue;
        }
        if (s == QLatin1Char('\'')) {
            const bool ok = i + 3 < n;
            if (ok && hiddenFrom < 0) {
                if (skip > 0)
                    --skip;
                else
                    pending.append(char(rtf.mid(i + 2, 2).toInt(nullptr, 16)));
            }
            i += 3;
            continue;
        }
        if (!s.isLetter()) {
            if (s == QLatin1Char('~') && hiddenFrom < 0)
                out += QChar(0xA0);
            ++i;
            continue;
        }
        int j = i + 1;
        while (j < n && rtf.at(j).isLetter())
            ++j;
        const QString word = rtf.mid(i + 1, j - i - 1);
        int k = j;
        if (k < n && (rtf.at(k) == QLatin1Char('-') || rtf.at(k).isDigit()))
            ++k;
        while (k < n && rtf.at(k).isDigit())
            ++k;
        const bool hasParam = k > j;
        const int param = hasParam ? rtf.mid(j, k - j).toInt() : 0;
        if (k < n && rtf.at(k) == QLatin1Char(' '))
            ++k; // the delimiter space belongs to the control word
        i = k - 1;
        // A known hidden destination word hides its enclosing group from the current depth.
        if (isHiddenDestination(word) && hiddenFrom < 0)
            hiddenFrom = depth;
        if (hiddenFrom >= 0)
            continue;
        if (word == QLatin1String("ansicpg") && hasParam) {
            codepage = param == 936 ? QByteArray("GB18030") : "windows-" + QByteArray::number(param);
        } else if (word == QLatin1String("par") || word == QLatin1String("line")) {
            flush();
            out += QLatin1Char('\n');
        } else if (word == QLatin1String("tab")) {
            flush();
            out += QLatin1Char('\t');
        } else if (word == QLatin1String("uc") && hasParam) {
            skipAfterUnicode = param;
        } else if (word == QLatin1String("u") && hasParam) {
            flush();
            out += QChar(ushort(param < 0 ? param + 65536 : param));
            skip = skipAfterUnicode;
        }
    }
    flush();
    // Trailing paragraph marks, e.g. a final \par, leave no empty lines.
    while (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}
