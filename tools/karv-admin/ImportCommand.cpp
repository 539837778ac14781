/*
 * Implements the import subcommand: importCommand answers --help and --kinds itself and otherwise
 * hands the parsed command line to writeTemplate or importFile. importFile checks its arguments,
 * reads the whole file into a TableFile, opens the database, checks --as, and then passes
 * everything to Importer::run along with a progress callback. Refusals come back in one list and
 * are printed to standard output as tab-separated lines. Usage problems travel as thrown Usage
 * values and become exit 2 in one place, so the exit code (0, 1, 2 or 4) shows which path was
 * taken.
 */
#include "ImportCommand.h"

#include "CommandLine.h"

#include "data/DbError.h"
#include "data/Settings.h"
#include "data/SqlExec.h"
#include "import/CsvReader.h"
#include "import/ImportKinds.h"
#include "import/Importer.h"
#include "import/XlsxReader.h"

#include <QFileInfo>
#include <QHash>
#include <cstdio>

namespace
{

const char *const kUsage =
    "Usage:\n"
    "  karv-admin import KIND FILE PATH [--dry-run] [--as EMPNO] [--encoding E] [--sheet NAME]\n"
    "  karv-admin import KIND FILE --postgres --host H --port P --database D --user U [--password-file F]\n"
    "                    [--dry-run] [--as EMPNO] [--encoding E] [--sheet NAME]\n"
    "  karv-admin import --template KIND FILE.xlsx|FILE.csv\n"
    "  karv-admin import --kinds\n"
    "\n"
    "Imports the rows of FILE (.xlsx, or .csv/.txt with a header row) as records of KIND, through the\n"
    "checks the screens make when the same record is saved. The header names the columns of the\n"
    "template, in English or Chinese, in any letter case and order. All or nothing: every refused row\n"
    "is reported on standard output, one line per refusal, tab-separated: row number, column, message\n"
    "key, value, message; nothing is written unless every row is accepted. --dry-run checks everything\n"
    "and writes nothing. Progress goes to standard error every 10,000 rows.\n"
    "  --as EMPNO      the employee the import is done as (stock adjustments need the Adjustment right)\n"
    "  --encoding E    of a CSV file: UTF-8, GB18030 or GBK (found by itself when not given)\n"
    "  --sheet NAME    of a workbook: the sheet to read (the first when not given)\n"
    "--template writes an empty file of KIND: the column names, one example row and a sheet\n"
    "\"Columns\" describing each column in both languages (beside a .csv: FILE.columns.csv).\n"
    "--kinds lists the kinds. Stock movements (opening balances, counts, history) go one row at a time\n"
    "through the stock service, in file order.\n"
    "The PostgreSQL server password comes from PGPASSWORD or the first line of --password-file.\n"
    "\n"
    "Exit status: 0 imported (or, with --dry-run, every row accepted); 1 database error or the file\n"
    "cannot be read or written; 2 usage; 4 rows refused (nothing written).\n";

using Command = CommandLine;

// The first list names the switches later read with flag(); the second names the options whose
// text is later read from values.
Command parse(const QStringList &args)
{
    return parseCommandLine(
        args, QStringLiteral("import"),
        {QStringLiteral("--dry-run"), QStringLiteral("--kinds"), QStringLiteral("--template")},
        {QStringLiteral("--as"), QStringLiteral("--encoding"), QStringLiteral("--sheet")});
}

// Every message goes to standard error with the karv-admin prefix, which keeps standard output for
// refusal lines and the kind list only.
void say(const QString &text)
{
    std::fprintf(stderr, "karv-admin: %s\n", qUtf8Printable(text));
}

// An unknown kind name is a usage error (exit 2) that lists every known name, so a misspelt KIND
// is refused before any file or database is touched.
const ImportKind &kindOf(const QString &name)
{
    const ImportKind *k = ImportKinds::find(name);
    if (!k)
        throw Usage{QStringLiteral("there is no kind \"%1\" (kinds: %2)")
                        .arg(name, ImportKinds::names().join(QStringLiteral(", ")))};
    return *k;
}

// Only the suffix decides the reader: "stock.XLSX" is a workbook, while .csv, .txt or any other
// suffix goes to the CSV reader.
bool isWorkbook(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
}

// Needs exactly KIND and FILE; the suffix is lowercased, so FILE.CSV is accepted. No database
// connection is opened for a template.
int writeTemplate(const Command &c)
{
    if (c.positional.size() != 2)
        throw Usage{QStringLiteral("import --template needs KIND and FILE.xlsx or FILE.csv")};
    const ImportKind &kind = kindOf(c.positional.at(0));
    const QString suffix = QFileInfo(c.positional.at(1)).suffix().toLower();
    if (suffix != QLatin1String("xlsx") && suffix != QLatin1String("csv"))
        throw Usage{QStringLiteral("the template is a .xlsx or .csv file")};
    ImportKinds::writeTemplate(kind, c.positional.at(1));
    say(QStringLiteral("template of %1 written to %2").arg(kind.name, c.positional.at(1)));
    return 0;
}

int importFile(const Command &c)
{
    // Whatever follows FILE is the database description, handed to connectionOf below.
    if (c.positional.size() < 2)
        throw Usage{
            QStringLiteral("import needs KIND, FILE and the database (see karv-admin import --help)")};
    const ImportKind &kind = kindOf(c.positional.at(0));
    const QString file = c.positional.at(1);
    const bool workbook = isWorkbook(file);
    // Mismatched options are refused before connecting, so a wrong combination costs no connection
    // attempt.
    if (workbook && c.values.contains(QStringLiteral("--encoding")))
        throw Usage{QStringLiteral("--encoding is for a CSV file")};
    if (!workbook && c.values.contains(QStringLiteral("--sheet")))
        throw Usage{QStringLiteral("--sheet is for a workbook (.xlsx)")};
    const ConnectionOptions options = connectionOf(c, c.positional.mid(2), QStringLiteral("import"));
    // A missing file counts as usage (exit 2), while a file that exists but cannot be read gives
    // exit 1 below.
    if (!QFileInfo::exists(file))
        throw Usage{QStringLiteral("there is no file %1").arg(file)};

    TableFile table;
    // The whole file is read into memory before the database is opened.
    try {
        table = workbook ? XlsxReader::read(file, c.values.value(QStringLiteral("--sheet")))
                         : CsvReader::read(file, c.values.value(QStringLiteral("--encoding")));
    } catch (const TableFileError &e) {
        say(e.text);
        return 1;
    }

    AdminConnection connection(options, QStringLiteral("import"));
    QSqlDatabase db = connection.db();
    ImportOptions o;
    o.dryRun = c.flag("--dry-run");
    o.asEmployee = c.values.value(QStringLiteral("--as"));
    // The check is done once up front, so an unknown employee stops the import as a usage error
    // instead of being refused on every row. An empty --as skips the check.
    if (!o.asEmployee.isEmpty() &&
        firstValue(db, SqlStatement("SELECT EmployeeNO FROM base_employees WHERE EmployeeNO = :no")
                           .bind(QStringLiteral(":no"), o.asEmployee))
            .isNull())
        throw Usage{QStringLiteral("--as: there is no employee \"%1\"").arg(o.asEmployee)};
    // The callback returns true each time. The phase picks the last word, for example "import
    // parts: 10000 of 25000 rows checked".
    o.progress = [&kind](ImportOptions::Phase phase, int done, int total) {
        say(QStringLiteral("import %1: %2 of %3 rows %4")
                .arg(kind.name)
                .arg(done)
                .arg(total)
                .arg(phase == ImportOptions::Phase::Checking ? QStringLiteral("checked")
                                                             : QStringLiteral("written")));
        return true;
    };
    const ImportOutcome out = Importer::run(db, kind, table, o);
    // Any refusal means nothing was written. texts caches the message text per key, so a key
    // repeated on thousands of rows costs one lookup.
    if (!out.refusals.isEmpty()) {
        QHash<QString, QString> texts;
        for (const ImportRefusal &r : out.refusals) {
            if (!texts.contains(r.key))
                texts.insert(r.key, Importer::messageText(db, r.key));
            QString message = texts.value(r.key);
            if (!r.detail.isEmpty())
                message += QStringLiteral(" (") + r.detail + QLatin1Char(')');
            // Tabs and newlines in the value become spaces, so each refusal stays one line of
            // exactly five tab-separated fields.
            QString value = r.value;
            value.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            std::printf("%d\t%s\t%s\t%s\t%s\n", r.row, qUtf8Printable(r.column), qUtf8Printable(r.key),
                        qUtf8Printable(value), qUtf8Printable(message));
        }
        say(QStringLiteral("import %1: %2 refusals in %3 rows; nothing written")
                .arg(kind.name)
                .arg(out.refusals.size())
                .arg(out.rows));
        return 4;
    }
    // A dry run with no refusals still exits 0, as a real import would.
    if (c.flag("--dry-run"))
        say(QStringLiteral("import %1: all %2 rows accepted; nothing written (--dry-run)")
                .arg(kind.name)
                .arg(out.rows));
    else
        say(QStringLiteral("import %1: %2 rows imported").arg(kind.name).arg(out.rows));
    return 0;
}

} // namespace

int importCommand(const QStringList &args)
{
    // --help is looked for in the raw arguments before parsing, so it works even when the rest of
    // the command line is invalid.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    try {
        const Command c = parse(args);
        if (c.flag("--kinds")) {
            for (const QString &name : ImportKinds::names())
                std::printf("%s\n", qUtf8Printable(name));
            return 0;
        }
        if (c.flag("--template"))
            return writeTemplate(c);
        return importFile(c);
    } catch (const Usage &u) {
        say(u.text);
        return 2;
    } catch (const TableFileError &e) {
        say(e.text);
        return 1;
    }
}
