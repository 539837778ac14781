/*
 * Implements the labels subcommand, which turns a range of asset, location or part numbers into a
 * PDF of label sheets. writeLabels checks the kind, the output file and the layout before opening
 * the database, then reads the records in the range, builds a report with LabelSheet::build and
 * writes it with writePdfInPlace. Usage errors are thrown as Usage and become exit 2. An empty
 * range gives exit 3 with no file written, and a failed write gives exit 1.
 */
#include "LabelsCommand.h"

#include "CommandLine.h"

#include "data/LabelLayout.h"
#include "report/Report.h"
#include "report/ReportRenderer.h"
#include "reports/LabelSheet.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace
{

const char *const kUsage =
    "Usage:\n"
    "  karv-admin labels assets|locations|parts PATH [--from N] [--to N] [--layout L]\n"
    "                    [--label-size WxH] --out FILE.pdf\n"
    "  karv-admin labels assets|locations|parts --postgres --host H --port P --database D --user U\n"
    "                    [--password-file F] [--from N] [--to N] [--layout L] [--label-size WxH]\n"
    "                    --out FILE.pdf\n"
    "\n"
    "Writes the labels of the assets, locations or parts whose number lies from N to N (both\n"
    "included, compared as the program compares numbers; a missing end is open: all of them without\n"
    "either), in number order, to FILE.pdf. A label holds a QR code of the number, the number, the\n"
    "description, and the location of an asset or the bin of a part.\n"
    "--layout is the sheet: 3x8 (A4, 63.5 x 33.9 mm labels; the default), 2x7 (A4, 99.1 x 38.1 mm)\n"
    "or single (one label per page, for label printers). --label-size gives the single label's\n"
    "width and height in millimetres (62x29 when not given).\n"
    "The PostgreSQL server password comes from PGPASSWORD or the first line of --password-file.\n"
    "Runs without a display. Nothing is written to the database.\n"
    "\n"
    "Exit status: 0 written; 1 database error or the file could not be written; 2 usage;\n"
    "3 nothing to print (no record in the range; no file is written).\n";

// Prefixes every message with karv-admin and sends it to standard error; nothing goes to standard
// output except help.
void refuse(const QString &text)
{
    std::fprintf(stderr, "karv-admin: %s\n", qUtf8Printable(text));
}

// size stays empty unless --label-size is given. For example, "62X29" is lowercased and split at x
// into 62 and 29. "62x29x1" has three parts, so okW stays false and it is refused. Each side must
// be between 15 and 300 millimetres.
LabelLayout layoutOf(const CommandLine &c)
{
    QSizeF size;
    const QString sizeText = c.values.value(QStringLiteral("--label-size"));
    if (!sizeText.isEmpty()) {
        const QStringList parts = sizeText.toLower().split(QLatin1Char('x'));
        bool okW = false, okH = false;
        const double w = parts.size() == 2 ? parts.at(0).trimmed().toDouble(&okW) : 0;
        const double h = parts.size() == 2 ? parts.at(1).trimmed().toDouble(&okH) : 0;
        if (!okW || !okH || w < 15 || h < 15 || w > 300 || h > 300)
            throw Usage{QStringLiteral("--label-size is WIDTHxHEIGHT in millimetres, each from 15 to 300, "
                                       "not \"%1\"")
                            .arg(sizeText)};
        size = QSizeF(w, h);
    }
    const QString name = c.values.value(QStringLiteral("--layout"), QStringLiteral("3x8"));
    bool ok = false;
    const LabelLayout layout = LabelLayout::byName(name, size, &ok);
    if (!ok)
        throw Usage{QStringLiteral("--layout is one of %1, not \"%2\"")
                        .arg(LabelLayout::names().join(QStringLiteral(", ")), name)};
    // Checked after byName so the layout's own name can be compared: a size given with 3x8 is a
    // usage error and is not silently ignored.
    if (!size.isEmpty() && layout.name != QLatin1String("single"))
        throw Usage{QStringLiteral("--label-size belongs to --layout single")};
    return layout;
}

int writeLabels(const CommandLine &c)
{
    // The first positional is the kind; the rest describe the database for connectionOf.
    if (c.positional.isEmpty())
        throw Usage{QStringLiteral("labels needs what to print: assets, locations or parts")};
    bool ok = false;
    const LabelSheet::Kind kind = LabelSheet::kindFromName(c.positional.first(), &ok);
    if (!ok)
        throw Usage{
            QStringLiteral("labels prints assets, locations or parts, not \"%1\"").arg(c.positional.first())};
    const QString out = c.values.value(QStringLiteral("--out"));
    // --out must end in .pdf in any letter case. This is checked before connecting.
    if (out.isEmpty() || QFileInfo(out).suffix().toLower() != QLatin1String("pdf"))
        throw Usage{QStringLiteral("labels needs --out FILE.pdf")};
    const LabelLayout layout = layoutOf(c);

    AdminConnection connection(connectionOf(c, c.positional.mid(1), QStringLiteral("labels")),
                               QStringLiteral("labels"));
    // A missing --from or --to arrives as an empty string.
    const QVector<LabelSheet::Record> records =
        LabelSheet::readRange(connection.db(), kind, c.values.value(QStringLiteral("--from")),
                              c.values.value(QStringLiteral("--to")));
    // Returns before building the report, so no PDF file is created for an empty range.
    if (records.isEmpty()) {
        refuse(QStringLiteral("no %1 in that range: nothing to print").arg(c.positional.first().toLower()));
        return 3;
    }
    const auto report = LabelSheet::build(records, layout);

    QString error;
    // A negative page count means the write failed. When error is left empty, the message falls
    // back to "refused".
    const int pages = writePdfInPlace(*report, out, &error);
    if (pages < 0) {
        refuse(QStringLiteral("cannot write %1: %2")
                   .arg(out, error.isEmpty() ? QStringLiteral("refused") : error));
        return 1;
    }
    std::fprintf(stderr, "karv-admin: labels: %lld labels, %d pages written to %s\n",
                 static_cast<long long>(records.size()), pages, qUtf8Printable(out));
    return 0;
}

} // namespace

int labelsCommand(const QStringList &args)
{
    // Help is looked for before parsing, so it works with any other arguments.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    try {
        // labels has no switches; the five options each take a value.
        const CommandLine c =
            parseCommandLine(args, QStringLiteral("labels"), {},
                             {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--layout"),
                              QStringLiteral("--label-size"), QStringLiteral("--out")});
        return writeLabels(c);
    } catch (const Usage &u) {
        refuse(u.text);
        return 2;
    }
}
