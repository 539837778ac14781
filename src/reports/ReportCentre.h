#pragma once

#include "data/SqlStatement.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

class Report;

// The report centre's reports, one code path for the screen and for karv-admin report: the parameters
// a user fills in, the table that says by report number what each report uses and which builder makes
// it, and the checks every report passes before it runs.

// What a report may be given. Keys, never descriptions: the trade is its WorkTradeID, the ticked lists
// hold the keys of their entries.
struct ReportParameters {
    int reportNo = 0;
    QDate from, to; // whole days, both included
    QString trade;  // the trade of a by-trade report
    QString assetFrom, assetTo, location, department, part, status, employee;
    QString task;                    // the PM task (ChecklistNo) of a task sheet
    QString attrGroup, partLocation; // as the parts store them (AttrGroup, Location), not the list keys
    QString assetCategory, meter;    // AssetCatCode, MeterNo of an analysis
    QStringList workTypes, trades, priorities; // ticked keys; empty: every one
    int agingDays = 0;
    int language = 2;    // 1 Chinese, 2 English
    QDateTime printTime; // "Report Date:"; invalid: now
};

// The parameters a report reads (ReportEntry::uses) and those it cannot run without (needs).
enum ReportParameter {
    RpDates = 0x1,
    RpTrade = 0x2,
    RpAssetFrom = 0x4,
    RpAssetTo = 0x8,
    RpLocation = 0x10,
    RpDepartment = 0x20,
    RpPart = 0x40,
    RpStatus = 0x80,
    RpWorkTypes = 0x100,
    RpTrades = 0x200,
    RpPriorities = 0x400,
    RpAgingDays = 0x800,
    RpEmployee = 0x1000,
    RpAttrGroup = 0x2000,
    RpPartLocation = 0x4000,
    RpTask = 0x8000,
    RpAssetCategory = 0x10000,
    RpMeter = 0x20000,
};

enum class ReportOutput { Printed, Spreadsheet };

// The rows of a report and the layout that prints them.
using ReportRows = SqlStatement (*)(QSqlDatabase db, const ReportParameters &p);
using ReportLayout = std::unique_ptr<Report> (*)(QSqlDatabase db, const ReportParameters &p,
                                                 const SqlStatement &rows);

namespace Analyses
{
struct Outcome;
}
// The figures of a spreadsheet analysis, written by AnalysisWorkbook.
using ReportWorkbook = Analyses::Outcome (*)(QSqlDatabase db, const ReportParameters &p);

// One row of the dispatch table. The centre shows the panel of the catalogue's repvalue and enables the
// pickers of `uses`; everything else is decided here, by report number.
struct ReportEntry {
    int reportNo;
    int panel;
    int uses;
    int needs;
    ReportOutput output;
    ReportRows rows;                   // nullptr: not available yet
    ReportLayout layout;               // nullptr: not available yet
    ReportWorkbook workbook = nullptr; // a spreadsheet analysis
    // A summary of a few rows over many (counts by status): read once and printed from memory, where a
    // list is counted first and read again as it prints.
    bool summary = false;
    bool available() const { return (rows && layout) || workbook; }
};

namespace ReportCentre
{

// Every report of the catalogue, by number.
const QVector<ReportEntry> &entries();
// The entry of a report number; nullptr for a number the program does not know.
const ReportEntry *entry(int reportNo);

// A report ready to preview or print, or why there is none.
struct Prepared {
    enum class Verdict {
        Ready,
        BadParameters,   // messageKey says which: a start after the end, say
        NoData,          // MESSAGE_THEREARENODATACANNOTPREVIEW: no rows, or a needed picker empty
        SpreadsheetOnly, // MESSAGE_THISREPORTONLYINEXCEL
        NotAvailable,    // MESSAGE_REPORTNOTAVAILABLE: a number without a report
    };
    Verdict verdict = Verdict::NotAvailable;
    QString messageKey;
    int parameter = 0; // the ReportParameter at fault, for the focus
    qint64 rows = 0;
    std::unique_ptr<Report> report;
};

// Checks the parameters, counts the rows and builds the layout over them (nothing is read yet). Throws
// DbError. Nothing is written.
Prepared prepare(QSqlDatabase db, const ReportParameters &p);

// A spreadsheet analysis written to `path` (an .xlsx workbook, written beside it and moved into place
// when complete), or why not: the verdicts of prepare, and WriteFailed
// (MESSAGE_REPORTEXCELMODULEERROR, `error` says why) when the file could not be written. No file is
// left behind on any refusal. Throws DbError. Nothing is written to the database.
struct Written {
    enum class Verdict { Written, BadParameters, NoData, NotAvailable, WriteFailed };
    Verdict verdict = Verdict::NotAvailable;
    QString messageKey;
    int parameter = 0;
    qint64 rows = 0;
    QString error;
};
Written writeWorkbook(QSqlDatabase db, const ReportParameters &p, const QString &path);

// More rows than a preview should lay out in memory: the centre offers to write the PDF straight away.
constexpr qint64 previewRowLimit = 20000;

// "<name> <MESSAGE_REPORT>" in the language of the parameters.
QString title(QSqlDatabase db, const ReportParameters &p);

// Text of a message key in a language (1 Chinese, otherwise English); the key itself when missing.
QString message(QSqlDatabase db, const QString &key, int language);

// Captions reports from the caption rows of the database in a language, for a program without the
// screens' caption service (karv-admin).
void useCaptionsOf(QSqlDatabase db, int language);

// The company name of the database into the report headers (CompanyInfo).
void loadCompany(QSqlDatabase db);

} // namespace ReportCentre
