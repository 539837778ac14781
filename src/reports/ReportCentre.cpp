#include "reports/ReportCentre.h"

#include "data/Company.h"
#include "data/SqlExec.h"
#include "report/Report.h"
#include "reports/WorkOrderReports.h"

#include <QHash>
#include <QSqlQuery>

namespace ReportCentre
{

namespace
{

using namespace WorkOrderReports;

constexpr ReportOutput kPrinted = ReportOutput::Printed;
constexpr ReportOutput kSheet = ReportOutput::Spreadsheet;

// A report of the catalogue whose builder has not been written yet: the centre shows its panel and
// says it is not available.
ReportEntry later(int no, int panel, ReportOutput output = kPrinted)
{
    return {no, panel, 0, 0, output, nullptr, nullptr};
}

QVector<ReportEntry> makeEntries()
{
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
        {83, 2, dates, 0, kPrinted, statisticsRows, statistics},
    };
    // The rest of the catalogue.
    for (int no : {1, 2, 3, 4, 5, 94, 72})
        e << later(no, 1);
    e << later(71, 12) << later(73, 12) << later(74, 10) << later(6, 4) << later(95, 19) << later(87, 14);
    for (int no = 34; no <= 47; ++no)
        e << later(no, 3);
    e << later(66, 10) << later(67, 9);
    for (int no : {50, 51, 52, 53, 54, 55, 56, 57, 78})
        e << later(no, 6);
    e << later(58, 10) << later(59, 7) << later(60, 10) << later(61, 8) << later(62, 7) << later(69, 10)
      << later(88, 14);
    for (int no : {77, 89, 90, 91, 92, 93})
        e << later(no, 18);
    for (int no : {7, 8, 9, 10, 65, 68})
        e << later(no, 10);
    e << later(48, 11, kSheet) << later(49, 11, kSheet) << later(75, 13, kSheet) << later(76, 13, kSheet)
      << later(79, 14, kSheet) << later(80, 15, kSheet);
    for (int no : {81, 84, 85, 86})
        e << later(no, 16, kSheet);
    return e;
}

Prepared verdict(Prepared::Verdict v, const char *key, int parameter = 0)
{
    Prepared p;
    p.verdict = v;
    p.messageKey = QString::fromLatin1(key);
    p.parameter = parameter;
    return p;
}

} // namespace

const QVector<ReportEntry> &entries()
{
    static const QVector<ReportEntry> all = makeEntries();
    return all;
}

const ReportEntry *entry(int reportNo)
{
    for (const ReportEntry &e : entries())
        if (e.reportNo == reportNo)
            return &e;
    return nullptr;
}

Prepared prepare(QSqlDatabase db, const ReportParameters &p)
{
    using V = Prepared::Verdict;
    const ReportEntry *e = entry(p.reportNo);
    if (e && e->output == ReportOutput::Spreadsheet)
        return verdict(V::SpreadsheetOnly, "MESSAGE_THISREPORTONLYINEXCEL");
    if (!e || !e->available())
        return verdict(V::NotAvailable, "MESSAGE_REPORTNOTAVAILABLE");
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

    const SqlStatement rows = e->rows(db, p);
    SqlStatement count(QStringLiteral("SELECT COUNT(*) FROM (") + rows.sql + QStringLiteral(") counted"));
    count.bindings = rows.bindings;
    Prepared ready;
    ready.rows = firstValue(db, count).toLongLong();
    if (ready.rows == 0)
        return verdict(V::NoData, "MESSAGE_THEREARENODATACANNOTPREVIEW");
    ready.verdict = V::Ready;
    ready.report = e->layout(db, p, rows);
    return ready;
}

QString message(QSqlDatabase db, const QString &key, int language)
{
    const QString text =
        firstValue(db, SqlStatement(QStringLiteral("SELECT %1 FROM sys_multiMessage WHERE MsgNO = :key")
                                        .arg(language == 1 ? QStringLiteral("chnCaption")
                                                           : QStringLiteral("engCaption")))
                           .bind(QStringLiteral(":key"), key))
            .toString();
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
    // Chinese runs the words together; English puts a space between them.
    return name + (p.language == 1 ? QString() : QStringLiteral(" ")) +
           message(db, QStringLiteral("MESSAGE_REPORT"), p.language);
}

void useCaptionsOf(QSqlDatabase db, int language)
{
    auto cache = std::make_shared<QHash<QString, QHash<QString, QString>>>();
    setReportCaptionSource([db, language, cache](const QString &form, const QString &key, bool *found) {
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
            it = cache->insert(form.toUpper(), rows);
        }
        const auto row = it->constFind(key.toUpper());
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
    if (q.next()) {
        QString *fields[] = {&c.CompName,    &c.CompAddr,  &c.CompZip, &c.CompCity, &c.CompState,
                             &c.CompCountry, &c.CompPhone, &c.CompFax, &c.CompWeb,  &c.CompEmail};
        for (int i = 0; i < 10; ++i)
            *fields[i] = q.value(i).toString();
    }
    CompanyInfo = c;
}

} // namespace ReportCentre
