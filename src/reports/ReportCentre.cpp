/*
 * Holds the catalogue of reports by number and runs each one. makeEntries builds the catalogue
 * once; for each number it records the parameter panel, the parameters used and required, the
 * output kind and the row and layout functions (or a workbook function for spreadsheet analyses).
 * prepare checks parameters against that entry, counts the rows, and builds the layout only when
 * there is data. writeWorkbook does the same for analyses, writing to a temporary file and then
 * moving it into place. The remaining functions look up message texts, report titles, form
 * captions and the company details that the reports print.
 */
#include "reports/ReportCentre.h"

#include "data/Company.h"
#include "data/FilePlacing.h"
#include "data/SqlExec.h"
#include "report/Report.h"
#include "reports/AnalysisWorkbook.h"
#include "reports/AssetReports.h"
#include "reports/LabourReports.h"
#include "reports/ListReports.h"
#include "reports/PMReports.h"
#include "reports/PurchasingReports.h"
#include "reports/StockReports.h"
#include "reports/WorkOrderReports.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace ReportCentre
{

namespace
{

using namespace WorkOrderReports;

constexpr ReportOutput kPrinted = ReportOutput::Printed;
constexpr ReportOutput kSheet = ReportOutput::Spreadsheet;

// A report of the catalogue whose builder has not been written yet: the centre shows its panel and
// says it is not available. Every number has a builder now; kept for the next catalogue row.
[[maybe_unused]] ReportEntry later(int no, int panel, ReportOutput output = kPrinted)
{
    // The null row and layout functions leave the entry without a builder, which the centre
    // reports as not available.
    return {no, panel, 0, 0, output, nullptr, nullptr};
}

// A spreadsheet analysis: its figures, written into a workbook with its charts.
ReportEntry analysis(int no, int panel, int uses, int needs = 0)
{
    // Analyses have no row or layout function; prepare turns them away as spreadsheet only, and
    // writeWorkbook calls their workbook function.
    ReportEntry e{no, panel, uses, needs, kSheet, nullptr, nullptr};
    e.workbook = Analyses::compute;
    return e;
}

QVector<ReportEntry> makeEntries()
{
    // Parameter masks that several rows share: the date range alone, or the dates plus one trade.
    const int dates = RpDates;
    const int trade = RpDates | RpTrade;
    QVector<ReportEntry> e{
        // Work orders received in the range (panel 2), by trade where the number is odd.
        {11, 2, dates, 0, kPrinted, listRows, listByTrade},
        {12, 2, trade, RpTrade, kPrinted, listRows, listByTrade},
        {13, 2, dates, 0, kPrinted, listRows, details},
        {14, 2, dates, 0, kPrinted, listRows, statusList},
        {15, 2, trade, RpTrade, kPrinted, listRows, statusList},
        {16, 2, dates, 0, kPrinted, listRows, statusList},
        {17, 2, trade, RpTrade, kPrinted, listRows, statusList},
        {18, 2, dates, 0, kPrinted, listRows, statusList},
        {19, 2, trade, RpTrade, kPrinted, listRows, statusList},
        {20, 2, dates, 0, kPrinted, listRows, statusList},
        {21, 2, trade, RpTrade, kPrinted, listRows, statusList},
        {22, 2, dates, 0, kPrinted, listRows, statusList},
        {23, 2, trade, RpTrade, kPrinted, listRows, statusList},
        // Open orders by age: all trades without parameters, one trade on panel 5.
        {24, 10, 0, 0, kPrinted, agingRows, statusList},
        {25, 5, RpTrade, RpTrade, kPrinted, agingRows, statusList},
        {26, 10, 0, 0, kPrinted, agingRows, statusList},
        {27, 5, RpTrade, RpTrade, kPrinted, agingRows, statusList},
        {28, 10, 0, 0, kPrinted, agingRows, statusList},
        {29, 5, RpTrade, RpTrade, kPrinted, agingRows, statusList},
        {30, 10, 0, 0, kPrinted, agingRows, statusList},
        {31, 5, RpTrade, RpTrade, kPrinted, agingRows, statusList},
        {32, 2, dates, 0, kPrinted, byPersonRows, byPerson},
        {33, 2, dates, 0, kPrinted, byPersonRows, byPerson},
        {82, 17, RpDates | RpWorkTypes | RpTrades | RpPriorities | RpAgingDays, 0, kPrinted, agingListRows,
         agingList},
        {83, 2, dates, 0, kPrinted, statisticsRows, statistics, nullptr, true},
    };
    // The rest of the catalogue.
    {
        // Assets of a range (panel 1; 2 and 4 of one department), the history of one asset, down time.
        using namespace AssetReports;
        using namespace PMReports;
        // assets is the from–to range; department adds the department filter and requires it;
        // asset uses only the first bound and requires it, for one asset's history.
        const int assets = RpAssetFrom | RpAssetTo;
        const int department = assets | RpDepartment;
        const int asset = RpAssetFrom;
        e << ReportEntry{1, 1, assets, 0, kPrinted, assetRows, assetList}
          << ReportEntry{2, 1, department, RpDepartment, kPrinted, assetRows, assetList}
          << ReportEntry{3, 1, assets, 0, kPrinted, assetRows, assetDetails}
          << ReportEntry{4, 1, department, RpDepartment, kPrinted, assetRows, assetDetails}
          << ReportEntry{5, 1, asset, asset, kPrinted, historyRows, history}
          << ReportEntry{94, 1, asset | RpDates, asset, kPrinted, historyRows, history}
          << ReportEntry{74, 12, dates, 0, kPrinted, historyRows, history}
          << ReportEntry{72, 1, assets, 0, kPrinted, downTimeRows, downTime}
          << ReportEntry{71, 12, dates | assets, 0, kPrinted, downTimeRows, downTime}
          << ReportEntry{73, 12, dates, 0, kPrinted, downTimeRows, downTime}
          << ReportEntry{6, 4, RpLocation, RpLocation, kPrinted, AssetReports::locationRows, locationHistory}
          << ReportEntry{95, 19, RpStatus, RpStatus, kPrinted, warrantyRows, warranty};
        // Preventive orders by their target completion day (panel 3), by trade where the number is odd.
        for (int no = 34; no <= 46; no += 2) {
            // The loop covers 34 to 47: seven even numbers, each paired with its odd trade
            // version. Only 34 and 35 use orderList; the other twelve use overTarget.
            const ReportLayout layout = no == 34 ? orderList : overTarget;
            e << ReportEntry{no, 3, dates, 0, kPrinted, PMReports::orderRows, layout}
              << ReportEntry{no + 1, 3, trade, RpTrade, kPrinted, PMReports::orderRows, layout};
        }
        e << ReportEntry{66, 10, 0, 0, kPrinted, taskRows, taskList}
          << ReportEntry{67, 9, RpTask, RpTask, kPrinted, checklistRows, checklist};
    }
    {
        using namespace StockReports;
        using namespace PurchasingReports;
        const int part = RpDates | RpPart;
        e << ReportEntry{87, 14, dates, 0, kPrinted, LabourReports::costRows, LabourReports::costByTrade};
        // Movements of the range (panel 6), of one part where the number is odd.
        for (int no : {50, 52, 54, 56})
            e << ReportEntry{no, 6, dates, 0, kPrinted, movementRows, movements}
              << ReportEntry{no + 1, 6, part, RpPart, kPrinted, movementRows, movements};
        // The same movement rows as 50 to 57, laid out by order.
        e << ReportEntry{78, 6, dates, 0, kPrinted, movementRows, receiptsByOrder};
        e << ReportEntry{58, 10, 0, 0, kPrinted, stockListRows, balanceList}
          << ReportEntry{59, 7, RpAttrGroup, RpAttrGroup, kPrinted, stockListRows, balanceList}
          << ReportEntry{60, 10, 0, 0, kPrinted, stockListRows, stockTakeList}
          << ReportEntry{61, 8, RpPartLocation, RpPartLocation, kPrinted, stockListRows, stockTakeList}
          << ReportEntry{62, 7, RpAttrGroup, RpAttrGroup, kPrinted, stockListRows, stockTakeList}
          << ReportEntry{69, 10, 0, 0, kPrinted, proposalRows, proposal}
          << ReportEntry{88, 14, dates, 0, kPrinted, turnoverRows, turnover};
        // Purchase orders placed in the range (panel 18); 90 and 91 of one status.
        e << ReportEntry{77, 18, dates, 0, kPrinted, lineRows, receiveReport}
          << ReportEntry{89, 18, dates, 0, kPrinted, orderRows, orderList}
          << ReportEntry{90, 18, dates | RpStatus, RpStatus, kPrinted, orderRows, orderList}
          << ReportEntry{91, 18, dates | RpStatus, RpStatus, kPrinted, orderRows, orderList}
          << ReportEntry{92, 18, dates, 0, kPrinted, itemRows, itemList}
          << ReportEntry{93, 18, dates, 0, kPrinted, itemRows, itemList};
    }
    // Plain lists with no parameters, all on panel 10.
    e << ReportEntry{7, 10, 0, 0, kPrinted, ListReports::employeeRows, ListReports::employeeDetails}
      << ReportEntry{8, 10, 0, 0, kPrinted, ListReports::employeeRows, ListReports::employeeList}
      << ReportEntry{9, 10, 0, 0, kPrinted, ListReports::supplierRows, ListReports::supplierDetails}
      << ReportEntry{10, 10, 0, 0, kPrinted, ListReports::supplierRows, ListReports::supplierList}
      << ReportEntry{65, 10, 0, 0, kPrinted, ListReports::departmentRows, ListReports::departmentList}
      << ReportEntry{68, 10, 0, 0, kPrinted, ListReports::locationRows, ListReports::locationList};
    // The spreadsheet analyses, by the panel whose Excel button writes them.
    const int perAsset = RpDates | RpAssetCategory | RpLocation | RpWorkTypes;
    // Analyses 75 and 76 require work types, and 79 requires a meter; the others require nothing
    // beyond their panel's fields.
    e << analysis(48, 11, dates) << analysis(49, 11, dates) << analysis(75, 13, perAsset, RpWorkTypes)
      << analysis(76, 13, perAsset, RpWorkTypes) << analysis(79, 14, RpDates | RpMeter, RpMeter)
      << analysis(80, 15, RpDates | RpAssetCategory | RpAssetFrom | RpWorkTypes);
    // Four more analyses share panel 16 and need only dates.
    for (int no : {81, 84, 85, 86})
        e << analysis(no, 16, dates);
    return e;
}

Prepared verdict(Prepared::Verdict v, const char *key, int parameter = 0)
{
    // The default-constructed Prepared supplies everything a verdict does not set, such as no
    // report and no row count.
    Prepared p;
    p.verdict = v;
    p.messageKey = QString::fromLatin1(key);
    p.parameter = parameter;
    return p;
}

} // namespace

const QVector<ReportEntry> &entries()
{
    // Built on first use and never rebuilt; C++ initialises a function-local static once, even
    // when several threads call at the same time.
    static const QVector<ReportEntry> all = makeEntries();
    return all;
}

const ReportEntry *entry(int reportNo)
{
    // A linear search where the first match wins; the pointer refers into the static catalogue and
    // stays valid for the life of the program.
    for (const ReportEntry &e : entries())
        if (e.reportNo == reportNo)
            return &e;
    return nullptr;
}

Prepared prepare(QSqlDatabase db, const ReportParameters &p)
{
    using V = Prepared::Verdict;
    const ReportEntry *e = entry(p.reportNo);
    // Checked before availability, so an analysis, which has no row or layout function, gets the
    // Excel-only message instead of not available.
    if (e && e->output == ReportOutput::Spreadsheet)
        return verdict(V::SpreadsheetOnly, "MESSAGE_THISREPORTONLYINEXCEL");
    if (!e || !e->available())
        return verdict(V::NotAvailable, "MESSAGE_REPORTNOTAVAILABLE");
    // Both ends must be valid, and the range may be a single day (from equal to to), but it may
    // not run backwards.
    if (e->uses & RpDates) {
        if (!p.from.isValid() || !p.to.isValid())
            return verdict(V::BadParameters, "MESSAGE_REPORTNEEDSDATES", RpDates);
        if (p.from > p.to)
            return verdict(V::BadParameters, "MESSAGE_BEGINDATEBIGGERNDDATE", RpDates);
    }
    if ((e->uses & RpAgingDays) && p.agingDays < 0)
        return verdict(V::BadParameters, "MESSAGE_REPORTAGINGDAYSNEGATIVE", RpAgingDays);
    // A report of one trade (part, asset) without one has nothing to show; no query runs.
    if ((e->needs & RpTrade) && p.trade.trimmed().isEmpty())
        return verdict(V::NoData, "MESSAGE_THEREARENODATACANNOTPREVIEW", RpTrade);
    // The same for a report of one asset, location, department, task or warranty status.
    const std::pair<int, const QString *> one[] = {
        {RpAssetFrom, &p.assetFrom},   {RpLocation, &p.location},
        {RpDepartment, &p.department}, {RpTask, &p.task},
        {RpStatus, &p.status},         {RpPart, &p.part},
        {RpAttrGroup, &p.attrGroup},   {RpPartLocation, &p.partLocation}};
    // The first required parameter that is blank decides the verdict and is returned as the
    // parameter to point at; nothing queries the database before this point.
    for (const auto &[parameter, value] : one)
        if ((e->needs & parameter) && value->trimmed().isEmpty())
            return verdict(V::NoData, "MESSAGE_THEREARENODATACANNOTPREVIEW", parameter);

    const SqlStatement rows = e->rows(db, p);
    Prepared ready;
    QStringList columns;
    QVector<QVector<QVariant>> table;
    // A summary report is fetched in full here. The count is the table's length, and the same
    // table is later handed to the layout so the query is not run twice.
    if (e->summary) {
        QSqlQuery q = execStatement(db, rows);
        const QSqlRecord record = q.record();
        for (int i = 0; i < record.count(); ++i)
            columns << record.fieldName(i);
        while (q.next()) {
            QVector<QVariant> row(record.count());
            for (int i = 0; i < record.count(); ++i)
                row[i] = q.value(i);
            table << row;
        }
        ready.rows = table.size();
    } else {
        // Otherwise the report's own SQL is wrapped in a count with the same bindings, so the
        // number matches what the layout will read.
        SqlStatement count(QStringLiteral("SELECT COUNT(*) FROM (") + rows.sql + QStringLiteral(") counted"));
        count.bindings = rows.bindings;
        ready.rows = firstValue(db, count).toLongLong();
    }
    // An empty result carries no parameter, since no single field is to blame.
    if (ready.rows == 0)
        return verdict(V::NoData, "MESSAGE_THEREARENODATACANNOTPREVIEW");
    ready.verdict = V::Ready;
    // The layout is built only when there are rows, and it receives the same statement that was
    // counted.
    ready.report = e->layout(db, p, rows);
    if (e->summary)
        ready.report->main().setTable(columns, table);
    return ready;
}

Written writeWorkbook(QSqlDatabase db, const ReportParameters &p, const QString &path)
{
    using W = Written::Verdict;
    Written w;
    const ReportEntry *e = entry(p.reportNo);
    // An unknown number and a printed report, which has no workbook function, both end here with
    // the default verdict.
    if (!e || !e->workbook) {
        w.messageKey = QStringLiteral("MESSAGE_REPORTNOTAVAILABLE");
        return w;
    }
    const Analyses::Outcome outcome = e->workbook(db, p);
    // Every verdict other than Ready, NoData and BadParameters, including SpreadsheetOnly, is
    // reported as not available.
    switch (outcome.verdict) {
    case Prepared::Verdict::Ready:
        break;
    case Prepared::Verdict::NoData:
        w.verdict = W::NoData;
        break;
    case Prepared::Verdict::BadParameters:
        w.verdict = W::BadParameters;
        break;
    default:
        w.verdict = W::NotAvailable;
        break;
    }
    if (outcome.verdict != Prepared::Verdict::Ready) {
        w.messageKey = outcome.messageKey;
        w.parameter = outcome.parameter;
        return w;
    }
    // The count is taken before writing, so a later failure still reports how many rows there
    // were.
    w.rows = outcome.table.rows.size();

    // Written beside the target under a name of its own and moved into place when complete: a failed
    // run leaves neither a partial workbook nor a damaged old one.
    auto failed = [&w](const QString &why) {
        // The lambda fills in the shared result and returns a copy, so each failure path is a
        // single return statement.
        w.verdict = W::WriteFailed;
        w.messageKey = QStringLiteral("MESSAGE_REPORTEXCELMODULEERROR");
        w.error = why;
        return w;
    };
    QString error;
    const QString temporary =
        FilePlacing::reserveBeside(path, QStringLiteral("/.karv-analysis-XXXXXX.xlsx"), &error);
    // When no temporary name can be reserved, nothing is written and the reason comes back from
    // FilePlacing.
    if (temporary.isEmpty())
        return failed(error);
    if (!AnalysisWorkbook::write(outcome.table, temporary, &error)) {
        // A workbook that failed part way is deleted, so no partial file is left beside the
        // target.
        QFile::remove(temporary);
        return failed(error);
    }
    if (!FilePlacing::moveIntoPlace(temporary, path, &error))
        return failed(error);
    w.verdict = W::Written;
    return w;
}

QString message(QSqlDatabase db, const QString &key, int language)
{
    // Language 1 reads the Chinese caption column; every other language reads the English one.
    const QString text =
        firstValue(db, SqlStatement(QStringLiteral("SELECT %1 FROM sys_multiMessage WHERE MsgNO = :key")
                                        .arg(language == 1 ? QStringLiteral("chnCaption")
                                                           : QStringLiteral("engCaption")))
                           .bind(QStringLiteral(":key"), key))
            .toString();
    // A missing row or an empty caption shows the key itself, so a message is never blank.
    return text.isEmpty() ? key : text;
}

QString title(QSqlDatabase db, const ReportParameters &p)
{
    const QString name =
        firstValue(db, SqlStatement(QStringLiteral("SELECT %1 FROM ReportDB WHERE ReportNo = :no")
                                        .arg(p.language == 1 ? QStringLiteral("ReportName_cn")
                                                             : QStringLiteral("ReportName")))
                           .bind(QStringLiteral(":no"), p.reportNo))
            .toString();
    // Chinese runs the words together; English puts a space between them. A name that already ends in
    // the word ("Parts Turnover Report") does not get it twice.
    const QString report = message(db, QStringLiteral("MESSAGE_REPORT"), p.language);
    // The word is compared without regard to case, so "parts turnover report" also keeps its name.
    if (name.endsWith(report, Qt::CaseInsensitive))
        return name;
    // "Asset List" in English becomes "Asset List" plus a space and the message text for
    // MESSAGE_REPORT; in Chinese, the two are joined with no space.
    return name + (p.language == 1 ? QString() : QStringLiteral(" ")) + report;
}

void useCaptionsOf(QSqlDatabase db, int language)
{
    // The cache belongs to the source installed by this call; calling again installs a new source
    // with an empty cache and the new language.
    auto cache = std::make_shared<QHash<QString, QHash<QString, QString>>>();
    setReportCaptionSource([db, language, cache](const QString &form, const QString &key, bool *found) {
        // Form and control names are upper-cased on both storing and lookup, so captions match
        // regardless of case.
        auto it = cache->find(form.toUpper());
        if (it == cache->end()) {
            QHash<QString, QString> rows;
            QSqlQuery q = execStatement(
                db, SqlStatement(
                        QStringLiteral("SELECT ControlName, %1 FROM sys_NormalControlLanguage "
                                       "WHERE FromName = :form AND \"index\" = 0")
                            .arg(language == 1 ? QStringLiteral("CN_Caption") : QStringLiteral("EN_Caption")))
                        .bind(QStringLiteral(":form"), form));
            while (q.next())
                rows.insert(q.value(0).toString().toUpper(), q.value(1).toString());
            // A form with no caption rows is cached as empty, so it is queried only once.
            it = cache->insert(form.toUpper(), rows);
        }
        const auto row = it->constFind(key.toUpper());
        // found is optional; callers that pass it can tell a missing caption from one that is
        // stored empty.
        if (found)
            *found = row != it->constEnd();
        return row != it->constEnd() ? *row : QString();
    });
}

void loadCompany(QSqlDatabase db)
{
    QSqlQuery q = execStatement(db, SqlStatement("SELECT CompName, CompAddr, CompZip, CompCity, CompState, "
                                                 "CompCountry, CompPhone, CompFax, CompWeb, CompEmail "
                                                 "FROM base_companyinformation"));
    TCompanyInfo c;
    // Only the first row is read; with no row, every field stays empty.
    if (q.next()) {
        // The order of the pointers matches the SELECT column list, so index i fills the field of
        // column i.
        QString *fields[] = {&c.CompName,    &c.CompAddr,  &c.CompZip, &c.CompCity, &c.CompState,
                             &c.CompCountry, &c.CompPhone, &c.CompFax, &c.CompWeb,  &c.CompEmail};
        for (int i = 0; i < 10; ++i)
            *fields[i] = q.value(i).toString();
    }
    // The global is replaced as a whole, so fields from an earlier load never survive a reload.
    CompanyInfo = c;
}

} // namespace ReportCentre
