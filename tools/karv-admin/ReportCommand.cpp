/*
 * Implements the report command. The arguments are parsed against a table of value options, each
 * tagged with the report-parameter bit it supplies, and then either every report entry is listed
 * or one report is written. writeReport checks the report number, the output file's suffix, and
 * that the given options match the bits the entry uses and needs, all before it opens the
 * database. It then fills ReportParameters, reads the report captions through the connection, and
 * writes either a workbook or a PDF. Usage errors travel as thrown Usage values that reportCommand
 * turns into one stderr line and exit 2, while database errors pass up to the caller.
 */
#include "ReportCommand.h"

#include "CommandLine.h"

#include "data/DbError.h"
#include "data/SqlExec.h"
#include "report/Report.h"
#include "report/ReportRenderer.h"
#include "reports/ReportCentre.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace
{

// reportCommand prints this for --help or -h before parsing, so help works even when the other
// arguments would not parse.
const char *const kUsage =
    "Usage:\n"
    "  karv-admin report NO PATH [PARAMETERS] [--lang cn|en] --out FILE.pdf|FILE.xlsx\n"
    "  karv-admin report NO --postgres --host H --port P --database D --user U [--password-file F]\n"
    "                    [PARAMETERS] [--lang cn|en] --out FILE.pdf|FILE.xlsx\n"
    "  karv-admin report --list [PATH | --postgres ...] [--lang cn|en]\n"
    "\n"
    "Writes report NO of the report centre to FILE: a printed report as the Preview button shows it\n"
    "(.pdf), an analysis as the Excel button writes it (.xlsx, with its charts). PARAMETERS are\n"
    "those the report's panel asks for (--list says which):\n"
    "  --from D --to D           the date range, whole days, both included (YYYY-MM-DD)\n"
    "  --trade ID                the trade of a by-trade report (WorkTradeID)\n"
    "  --work-types 1,3  --trades 1,2  --priorities 1,2   ticked keys (none: every one)\n"
    "  --aging-days N            the least age in days\n"
    "  --asset-from A --asset-to B --location L --department D --part P --status S --employee E\n"
    "  --task T                  the PM task (ChecklistNo) of a task sheet\n"
    "  --attr-group G --part-location L   a stock list's attribute group or bin, as the parts hold\n"
    "                            them (AttrGroup, Location)\n"
    "  --status S                the delivery or order status of a purchase order list, in either\n"
    "                            language (\"Partial Delivery\", \"部分交货\")\n"
    "  --category C --meter M    an analysis' asset category (AssetCatCode) or meter (MeterNo)\n"
    "--lang chooses the language of the report (en by default). The report date is the time it runs.\n"
    "--list prints one line per report, tab-separated: number, output (pdf or xlsx), whether this\n"
    "program makes it yet (yes or no), its parameters, and with a database its name.\n"
    "The PostgreSQL server password comes from PGPASSWORD or the first line of --password-file.\n"
    "Runs without a display. Nothing is written to the database.\n"
    "\n"
    "Exit status: 0 written; 1 database error or the file could not be written; 2 usage or bad\n"
    "parameters (a start after the end, a report that takes no such parameter, one not available\n"
    "yet); 3 no data (no file is written).\n";

// Pairs an option name with the ReportParameter bit it supplies. Options with 0 are read by every
// report, and the per-report checks below skip them.
struct Option {
    const char *name;
    int parameter; // ReportParameter; 0 for the options of every report
};

// parameterNames and the checks below walk this order. --from and --to share the RpDates bit, so a
// report takes both or neither, and parameterNames prints both names for that one bit.
const Option kValueOptions[] = {
    {"--from", RpDates},
    {"--to", RpDates},
    {"--trade", RpTrade},
    {"--asset-from", RpAssetFrom},
    {"--asset-to", RpAssetTo},
    {"--location", RpLocation},
    {"--department", RpDepartment},
    {"--part", RpPart},
    {"--status", RpStatus},
    {"--work-types", RpWorkTypes},
    {"--trades", RpTrades},
    {"--priorities", RpPriorities},
    {"--aging-days", RpAgingDays},
    {"--employee", RpEmployee},
    {"--task", RpTask},
    {"--attr-group", RpAttrGroup},
    {"--part-location", RpPartLocation},
    {"--category", RpAssetCategory},
    {"--meter", RpMeter},
    {"--lang", 0},
    {"--out", 0},
};

using Command = CommandLine;

// Every name in kValueOptions takes a value; --list is the only flag.
Command parse(const QStringList &args)
{
    QStringList values;
    for (const Option &o : kValueOptions)
        values << QLatin1String(o.name);
    return parseCommandLine(args, QStringLiteral("report"), {QStringLiteral("--list")}, values);
}

// The length check rejects any text of another length that fromString would still read as an ISO
// date. An absent option gives empty text and the same usage error.
QDate dayOf(const Command &c, const char *option)
{
    const QString text = c.values.value(QLatin1String(option));
    const QDate d = QDate::fromString(text, Qt::ISODate);
    if (!d.isValid() || text.size() != 10)
        throw Usage{
            QStringLiteral("%1 must be a day as YYYY-MM-DD, not \"%2\"").arg(QLatin1String(option), text)};
    return d;
}

// Whitespace around the number is ignored. For example, " 7 " gives 7, while "-1" or "7a" throws
// Usage.
int wholeNumber(const QString &text, const QString &option)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 0)
        throw Usage{QStringLiteral("%1 takes whole numbers of 0 or more, not \"%2\"").arg(option, text)};
    return n;
}

// Empty items are skipped, so "1,,3" gives 1 and 3. Each key is rewritten through wholeNumber, so
// " 2" becomes "2". An absent option gives an empty list, which the usage describes as every key.
QStringList keyList(const Command &c, const char *option)
{
    QStringList keys;
    const QString o = QLatin1String(option);
    if (!c.values.contains(o))
        return keys;
    for (const QString &key : c.values.value(o).split(QLatin1Char(','), Qt::SkipEmptyParts))
        keys << QString::number(wholeNumber(key, o));
    return keys;
}

// Turns a set of parameter bits into option names separated by spaces. For example, RpDates alone
// gives "--from --to". Both --list and the "takes no" error use it.
QString parameterNames(int uses)
{
    QStringList names;
    for (const Option &o : kValueOptions)
        if (o.parameter && (uses & o.parameter) && !names.contains(QLatin1String(o.name)))
            names << QLatin1String(o.name);
    return names.join(QLatin1Char(' '));
}

// Gives the language code that ReportParameters carries: cn is 1, and en, also the default when
// --lang is absent, is 2. Any other text is a usage error.
int language(const Command &c)
{
    const QString lang = c.values.value(QStringLiteral("--lang"), QStringLiteral("en"));
    if (lang == QLatin1String("cn"))
        return 1;
    if (lang == QLatin1String("en"))
        return 2;
    throw Usage{QStringLiteral("--lang is cn or en, not \"%1\"").arg(lang)};
}

// A connection is opened only when a database is named, by a path or by --postgres. Only then does
// each line get the report name from ReportDB in the chosen language's column. The entries come
// from ReportCentre and are sorted by report number.
int listReports(const Command &c)
{
    const int lang = language(c);
    std::unique_ptr<AdminConnection> connection;
    if (c.flag("--postgres") || !c.positional.isEmpty())
        connection = std::make_unique<AdminConnection>(
            connectionOf(c, c.positional, QStringLiteral("report")), QStringLiteral("report"));
    QVector<ReportEntry> sorted = ReportCentre::entries();
    std::sort(sorted.begin(), sorted.end(),
              [](const ReportEntry &a, const ReportEntry &b) { return a.reportNo < b.reportNo; });
    for (const ReportEntry &e : sorted) {
        QStringList line{QString::number(e.reportNo),
                         e.output == ReportOutput::Printed ? QStringLiteral("pdf") : QStringLiteral("xlsx"),
                         e.available() ? QStringLiteral("yes") : QStringLiteral("no"),
                         parameterNames(e.uses)};
        if (connection) {
            // The column name is one of two fixed strings formatted into the SQL, and the report
            // number is bound.
            line << firstValue(connection->db(),
                               SqlStatement(QStringLiteral("SELECT %1 FROM ReportDB WHERE ReportNo = :no")
                                                .arg(lang == 1 ? QStringLiteral("ReportName_cn")
                                                               : QStringLiteral("ReportName")))
                                   .bind(QStringLiteral(":no"), e.reportNo))
                        .toString();
        }
        std::printf("%s\n", qUtf8Printable(line.join(QLatin1Char('\t'))));
    }
    return 0;
}

void refuse(const QString &text)
{
    std::fprintf(stderr, "karv-admin: %s\n", qUtf8Printable(text));
}

int writeReport(const Command &c)
{
    // Every check that needs no database comes first, so a bad command line fails with exit 2
    // before any connection is made.
    if (c.positional.isEmpty())
        throw Usage{QStringLiteral("report needs a report number (see karv-admin report --list)")};
    bool ok = false;
    const int no = c.positional.first().toInt(&ok);
    // A number that does not parse and a number with no entry give the same usage error.
    const ReportEntry *e = ok ? ReportCentre::entry(no) : nullptr;
    if (!e)
        throw Usage{QStringLiteral("there is no report \"%1\" (see karv-admin report --list)")
                        .arg(c.positional.first())};

    const QString out = c.values.value(QStringLiteral("--out"));
    if (out.isEmpty())
        throw Usage{QStringLiteral("report needs --out FILE.pdf (an analysis: FILE.xlsx)")};
    // The suffix is compared in lower case, so FILE.PDF passes. The entry's output kind then
    // decides which of the two suffixes it must be.
    const QString suffix = QFileInfo(out).suffix().toLower();
    if (suffix != QLatin1String("pdf") && suffix != QLatin1String("xlsx"))
        throw Usage{QStringLiteral("--out names a .pdf or .xlsx file")};
    if (e->output == ReportOutput::Printed && suffix != QLatin1String("pdf"))
        throw Usage{QStringLiteral("report %1 is printed: --out names a .pdf file").arg(no)};
    if (e->output == ReportOutput::Spreadsheet && suffix != QLatin1String("xlsx"))
        throw Usage{QStringLiteral("report %1 is an analysis: --out names a .xlsx file").arg(no)};
    if (!e->available())
        throw Usage{QStringLiteral("report %1 is not available yet").arg(no)};

    // Every parameter given must be one the report reads; one it needs must be there.
    for (const Option &o : kValueOptions)
        if (o.parameter && c.values.contains(QLatin1String(o.name)) && !(e->uses & o.parameter))
            throw Usage{QStringLiteral("report %1 takes no %2 (it takes: %3)")
                            .arg(no)
                            .arg(QLatin1String(o.name), parameterNames(e->uses).isEmpty()
                                                            ? QStringLiteral("no parameters")
                                                            : parameterNames(e->uses))};
    // Dates are checked separately: whenever a report uses RpDates, both --from and --to must be
    // given. Other needed options are then checked bit by bit against needs.
    if ((e->uses & RpDates) &&
        (!c.values.contains(QStringLiteral("--from")) || !c.values.contains(QStringLiteral("--to"))))
        throw Usage{QStringLiteral("report %1 needs --from and --to").arg(no)};
    for (const Option &o : kValueOptions)
        if (o.parameter && (e->needs & o.parameter) && !c.values.contains(QLatin1String(o.name)))
            throw Usage{QStringLiteral("report %1 needs %2").arg(no).arg(QLatin1String(o.name))};

    // Filled only after every check has passed. String options that are absent stay empty strings.
    ReportParameters p;
    p.reportNo = no;
    p.language = language(c);
    if (e->uses & RpDates) {
        // The dates are read only when the report uses them; otherwise p.from and p.to keep their
        // default values.
        p.from = dayOf(c, "--from");
        p.to = dayOf(c, "--to");
    }
    if (c.values.contains(QStringLiteral("--trade")))
        p.trade = QString::number(
            wholeNumber(c.values.value(QStringLiteral("--trade")), QStringLiteral("--trade")));
    p.assetFrom = c.values.value(QStringLiteral("--asset-from"));
    p.assetTo = c.values.value(QStringLiteral("--asset-to"));
    p.location = c.values.value(QStringLiteral("--location"));
    p.department = c.values.value(QStringLiteral("--department"));
    p.part = c.values.value(QStringLiteral("--part"));
    p.status = c.values.value(QStringLiteral("--status"));
    p.employee = c.values.value(QStringLiteral("--employee"));
    p.task = c.values.value(QStringLiteral("--task"));
    p.attrGroup = c.values.value(QStringLiteral("--attr-group"));
    p.partLocation = c.values.value(QStringLiteral("--part-location"));
    p.assetCategory = c.values.value(QStringLiteral("--category"));
    p.meter = c.values.value(QStringLiteral("--meter"));
    p.workTypes = keyList(c, "--work-types");
    p.trades = keyList(c, "--trades");
    p.priorities = keyList(c, "--priorities");
    if (c.values.contains(QStringLiteral("--aging-days")))
        p.agingDays =
            wholeNumber(c.values.value(QStringLiteral("--aging-days")), QStringLiteral("--aging-days"));

    // The positional arguments after the report number name the database. connection is a local,
    // so it closes when writeReport returns.
    AdminConnection connection(connectionOf(c, c.positional.mid(1), QStringLiteral("report")),
                               QStringLiteral("report"));
    QSqlDatabase db = connection.db();
    // ForgetCaptions is declared after connection, so its destructor runs before the connection's,
    // which gives the order the next comment asks for.
    ReportCentre::useCaptionsOf(db, p.language);
    // The caption source holds the connection: let it go before the connection closes.
    struct ForgetCaptions {
        ~ForgetCaptions() { setReportCaptionSource({}); }
    } forgetCaptions;
    ReportCentre::loadCompany(db);
    if (e->output == ReportOutput::Spreadsheet) {
        using W = ReportCentre::Written::Verdict;
        // The workbook is written in one call. Its verdict gives 0 written, 3 no data, 1 a failed
        // write, and 2 for any other refusal, each refusal as one stderr line.
        const ReportCentre::Written w = ReportCentre::writeWorkbook(db, p, out);
        switch (w.verdict) {
        case W::Written:
            std::fprintf(stderr, "karv-admin: report %d: %lld rows written to %s\n", no,
                         static_cast<long long>(w.rows), qUtf8Printable(out));
            return 0;
        case W::NoData:
            refuse(ReportCentre::message(db, w.messageKey, 2));
            return 3;
        case W::WriteFailed:
            refuse(QStringLiteral("cannot write %1: %2").arg(out, w.error));
            return 1;
        default:
            refuse(ReportCentre::message(db, w.messageKey, 2));
            return 2;
        }
    }
    // A printed report is prepared before anything is written. Any verdict other than Ready ends
    // here with 3 for no data and 2 otherwise, and no file is made.
    ReportCentre::Prepared prepared = ReportCentre::prepare(db, p);
    using V = ReportCentre::Prepared::Verdict;
    if (prepared.verdict != V::Ready) {
        refuse(ReportCentre::message(db, prepared.messageKey, 2));
        return prepared.verdict == V::NoData ? 3 : 2;
    }

    QString error;
    // A negative page count means the PDF was not written. An empty error text is shown as
    // "refused".
    const int pages = writePdfInPlace(*prepared.report, out, &error);
    if (pages < 0) {
        refuse(QStringLiteral("cannot write %1: %2")
                   .arg(out, error.isEmpty() ? QStringLiteral("refused") : error));
        return 1;
    }
    std::fprintf(stderr, "karv-admin: report %d: %lld rows, %d pages written to %s\n", no,
                 static_cast<long long>(prepared.rows), pages, qUtf8Printable(out));
    return 0;
}

} // namespace

// Help is found in the raw arguments before parsing. A Usage thrown anywhere below becomes one
// stderr line and exit 2.
int reportCommand(const QStringList &args)
{
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    try {
        const Command c = parse(args);
        return c.flag("--list") ? listReports(c) : writeReport(c);
    } catch (const Usage &u) {
        refuse(u.text);
        return 2;
    }
}
