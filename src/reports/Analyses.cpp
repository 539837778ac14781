/*
 * Builds the analysis tables for reports 48 and 49, 75 and 76, 79, 80, 81 and 84, 85, and 86 from
 * the maintenance database. compute checks the date range and then hands each report number to one
 * builder. Each builder composes a SqlStatement from fixed text plus appended conditions, whose
 * names come from placeholder(). It runs the statement through execStatement or firstValue and
 * returns noData() when nothing usable comes back. Otherwise it fills a Table from newTable with
 * localized title, notes, captions and decimals, then picks a chart kind and the figure columns to
 * plot. meanTimeBetweenFailures and downSeconds are the exported arithmetic behind the MTBF rows.
 */
#include "reports/Analyses.h"

#include "data/DbTime.h"
#include "data/Dialect.h"
#include "data/Money.h"
#include "data/SqlExec.h"

#include <QHash>
#include <QMap>
#include <QSqlQuery>
#include <algorithm>
#include <atomic>
#include <cmath>

namespace Analyses
{

namespace
{

using V = ReportCentre::Prepared::Verdict;

// Seconds per day; turns day counts into the second offsets downSeconds works in, so a range of 3
// days ends at 259200.
constexpr qint64 kDay = 86400;
// The chart of a per-asset analysis shows the worst assets; the sheet holds every one.
constexpr int kWorstShown = 20;

// Every caption, title and note of the tables is a message looked up by key in the report's
// language.
QString text(QSqlDatabase db, const ReportParameters &p, const char *key)
{
    return ReportCentre::message(db, QString::fromLatin1(key), p.language);
}

// ISO day text, used in titles and in the period caption.
QString day(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Callers pass " ~ ", " ~~ " or "  -  " as the separator between the first and last day.
QString range(const ReportParameters &p, const QString &between)
{
    return day(p.from) + between + day(p.to);
}

// A fresh placeholder name: several conditions of one statement never share one.
QString placeholder(const char *stem)
{
    // One counter for the whole process; the atomic increment keeps names distinct even across
    // threads, so two conditions on one column never bind the same name.
    static std::atomic<int> calls{0};
    // placeholder("from") yields ":from" followed by the next count, e.g. ":from5" and then
    // ":from6".
    return QStringLiteral(":%1%2").arg(QLatin1String(stem)).arg(++calls);
}

// Whole days: " AND column >= :from AND column < :dayAfterTo".
SqlStatement within(const QString &column, const ReportParameters &p)
{
    // The upper bound is exclusive and set to the day after p.to, so rows at any time of the last
    // day are included even when the column holds a time of day.
    const QString a = placeholder("from"), b = placeholder("toNext");
    return SqlStatement(QStringLiteral(" AND %1 >= %2 AND %1 < %3").arg(column, a, b))
        .bind(a, DbTime::value(p.from))
        .bind(b, DbTime::dayAfter(p.to));
}

SqlStatement equals(const QString &column, const QString &value)
{
    // A blank value adds no condition, so an unset filter keeps every row; otherwise the trimmed
    // value is bound.
    if (value.trimmed().isEmpty())
        return {};
    const QString name = placeholder("v");
    return SqlStatement(QStringLiteral(" AND %1 = %2").arg(column, name)).bind(name, value.trimmed());
}

// Appended as plain text, not bound; COALESCE makes a NULL status count as 0, so orders without a
// status stay in.
const char *const kNotCancelled = " AND COALESCE(w.WorkStatus, 0) <> 3";

// Hours and down time are summed as whole ten-thousandths, so every engine and every sum agree.
QString fixedSum(const QString &expression)
{
    // Each row is scaled and rounded before summing, so the total is an exact integer: 1.25 hours
    // becomes 12500, and units() reads the sum back.
    return QStringLiteral("SUM(CAST(ROUND(COALESCE(%1, 0) * 10000) AS BIGINT))").arg(expression);
}

Money units(const QVariant &v)
{
    // qRound64 turns the summed value into a whole number before Money takes it as raw units.
    return Money::fromUnits(qRound64(v.toDouble()));
}

// The asset as the sheets show it: number, a blank and the description.
QString assetLabel(const QVariant &no, const QVariant &description)
{
    // Without a description only the number shows, with no trailing blank; failureTypes uses the
    // same form for cause code and description.
    const QString d = description.toString();
    return d.isEmpty() ? no.toString() : no.toString() + QLatin1Char(' ') + d;
}

// An outcome with no table: only a verdict, a message key and a parameter that compute sets to the
// input to correct (RpDates, RpWorkTypes, RpMeter).
Outcome refused(V verdict, const char *key, int parameter = 0)
{
    Outcome o;
    o.verdict = verdict;
    o.messageKey = QString::fromLatin1(key);
    o.parameter = parameter;
    return o;
}

Outcome noData()
{
    // The shared answer of every builder whose query yields nothing usable.
    return refused(V::NoData, "MESSAGE_THEREARENODATACANNOTPREVIEW");
}

// Fills only the parts common to every analysis: the period caption and the two sheet names.
// Callers add the title, notes, columns and chart.
Table newTable(QSqlDatabase db, const ReportParameters &p)
{
    Table t;
    t.period = text(db, p, "MESSAGE_DATERANGE") + QLatin1Char(' ') + range(p, QStringLiteral(" ~ "));
    t.dataSheet = text(db, p, "MESSAGE_ANALYSIS_DATASHEET");
    t.chartSheet = text(db, p, "MESSAGE_ANALYSIS_CHARTSHEET");
    return t;
}

QString describe(QSqlDatabase db, const char *sql, const QString &key)
{
    // The SQL must use :k. The trimmed key is bound to it, and the first column of the first row
    // comes back as text.
    return firstValue(db, SqlStatement(sql).bind(QStringLiteral(":k"), key.trimmed())).toString();
}

// The work types of the dictionary by key.
QMap<int, QString> workTypes(QSqlDatabase db)
{
    // A later row with the same id replaces an earlier one; rows and columns of a type missing
    // here are captioned with its number instead.
    QMap<int, QString> types;
    QSqlQuery q =
        execStatement(db, SqlStatement("SELECT WorkTypeID, WorkTypeDescription FROM dict_worktype"));
    while (q.next())
        types.insert(q.value(0).toInt(), q.value(1).toString());
    return types;
}

// ---------------------------------------------------------------- 48, 49

Outcome statusChart(QSqlDatabase db, const ReportParameters &p)
{
    // Report 49 counts types 2 and 7 by their target start date; report 48 counts every other
    // order, untyped ones included, by the day received.
    const bool preventive = p.reportNo == 49;
    // The orders of the saved queries WorkOrderStatusChart and PMWorkOrderStatusChart, counted per
    // status on the table and named afterwards: ten years of a large plant are counted from the index
    // of the days received alone.
    SqlStatement s(QStringLiteral("SELECT c.WorkStatusID, ws.WorkStatus, c.n FROM (SELECT w.WorkStatus AS "
                                  "WorkStatusID, COUNT(*) AS n FROM base_workorders w WHERE %1")
                       .arg(preventive ? QStringLiteral("w.WorkType IN (2, 7)")
                                       : QStringLiteral("(w.WorkType IS NULL OR w.WorkType NOT IN (2, 7))")));
    // The date condition lands inside the inner query, before its GROUP BY.
    s.append(within(preventive ? QStringLiteral("w.PMTarStartDate") : QStringLiteral("w.DateReceived"), p));
    // Grouping happens in the inner query, so each status is joined to its name once; the LEFT
    // JOIN keeps a status missing from the dictionary, with a NULL name.
    s += QStringLiteral(
        " GROUP BY w.WorkStatus) c LEFT JOIN dict_workstatus ws ON ws.WorkStatusID = c.WorkStatusID");
    // The id stays a QVariant so a NULL status can be told apart from status 0 while sorting.
    struct Count {
        QVariant id;
        QString status;
        qint64 n;
    };
    QVector<Count> counts;
    QSqlQuery q = execStatement(db, s);
    while (q.next())
        counts.push_back({q.value(0), q.value(1).toString(), q.value(2).toLongLong()});
    if (counts.isEmpty())
        return noData();
    // By status number; an order without a status last.
    std::sort(counts.begin(), counts.end(), [](const Count &a, const Count &b) {
        // When exactly one id is NULL, the other comes first: ids 3, NULL, 1 sort as 1, 3, NULL.
        if (a.id.isNull() != b.id.isNull())
            return b.id.isNull();
        return a.id.toInt() < b.id.toInt();
    });
    Outcome o;
    // A reference into o.table, so every field set below ends up in the returned outcome.
    Table &t = o.table = newTable(db, p);
    t.title =
        text(db, p,
             preventive ? "MESSAGE_REPORTPMWORKORDERSTATUSCHART" : "MESSAGE_REPORTWORKORDERSTATUSCHART") +
        QLatin1Char(' ') + range(p, QStringLiteral(" ~ "));
    t.notes << text(db, p, preventive ? "MESSAGE_ANALYSIS_PMSTATUSNOTE" : "MESSAGE_ANALYSIS_STATUSNOTE");
    t.columns << text(db, p, "MESSAGE_ANALYSIS_STATUS") << text(db, p, "MESSAGE_ANALYSIS_WORKORDERS");
    t.decimals << 0;
    const QString unknown = text(db, p, "MESSAGE_ANALYSIS_UNKNOWN");
    for (const Count &c : counts)
        t.rows.push_back({c.status.isEmpty() ? unknown : c.status, {}, {Figure(double(c.n))}});
    t.chart = ChartKind::Column;
    // The only chart plots figure column 0, the count.
    t.charts << QVector<int>{0};
    return o;
}

// ---------------------------------------------------------------- 75, 76

QString perAssetTitle(QSqlDatabase db, const ReportParameters &p, const char *titleKey)
{
    // Category and location clauses are appended only for filters that were given, each followed
    // by the description found for its code.
    QString title = text(db, p, titleKey);
    if (!p.assetCategory.trimmed().isEmpty())
        title += QLatin1Char(' ') + text(db, p, "MESSAGE_EXCEL_FORASSETCATEGORY") + QLatin1Char(' ') +
                 describe(db, "SELECT AssetCategory FROM dict_assetcategories WHERE AssetCatCode = :k",
                          p.assetCategory);
    if (!p.location.trimmed().isEmpty())
        title +=
            QLatin1Char(' ') + text(db, p, "MESSAGE_EXCEL_BYLOCATION") + QLatin1Char(' ') +
            describe(db, "SELECT LocationDescription FROM dict_location WHERE LocationNo = :k", p.location);
    return title;
}

// Worst first: the lowest (or highest) figure of column 0 first, assets without one last.
void sortWorstFirst(QVector<Row> &rows, bool lowestIsWorst)
{
    // Rows with a figure come before rows without one. Equal figures, and rows with no figure at
    // all, fall back to label order, so the result does not depend on hash iteration order.
    std::sort(rows.begin(), rows.end(), [lowestIsWorst](const Row &a, const Row &b) {
        // at(0) requires every row to carry at least one figure, which both per-asset builders
        // guarantee.
        const Figure &x = a.figures.at(0), &y = b.figures.at(0);
        if (x.has_value() != y.has_value())
            return x.has_value();
        if (x && *x != *y)
            return lowestIsWorst ? *x < *y : *x > *y;
        return a.label < b.label;
    });
}

// After sortWorstFirst, the rows with a column-0 figure lead, so this count is how many can be
// charted.
int worstShown(const QVector<Row> &rows)
{
    const auto withFigure =
        std::count_if(rows.begin(), rows.end(), [](const Row &r) { return r.figures.at(0).has_value(); });
    // Clamped to 1..20: 35 rows with a figure chart 20, and none still charts 1.
    return int(std::clamp<qint64>(withFigure, 1, kWorstShown));
}

Outcome mtbf(QSqlDatabase db, const ReportParameters &p)
{
    // Supplies the engine-specific SQL for taking the day of a value and for seconds between two
    // values.
    const auto dialect = Dialect::forDatabase(db);
    // Every asset with orders of the ticked types up to the end of the range; its failures are those
    // received in its period, which starts on the day it was acquired when that is later. Both are
    // probes of the asset's own orders in the index that leads with AssetNo.
    const QString from = placeholder("from"), toNext = placeholder("toNext"), toNext2 = placeholder("toNext");
    // The subquery counts orders received in the range and on or after the acquisition day, so an
    // order received on that day counts as a failure.
    SqlStatement assets(
        QStringLiteral("SELECT a.AssetNumber, a.AssetDescription, a.DateAcquired, (SELECT COUNT(*) FROM "
                       "base_workorders w WHERE w.AssetNo = a.AssetNumber AND w.DateReceived >= %1 AND "
                       "w.DateReceived < %2 AND (a.DateAcquired IS NULL OR w.DateReceived >= %3)")
            .arg(from, toNext, dialect->dayOf(QStringLiteral("a.DateAcquired"))));
    assets.bind(from, DbTime::value(p.from)).bind(toNext, DbTime::dayAfter(p.to));
    // These conditions land inside the count subquery, before its closing parenthesis.
    assets += QLatin1String(kNotCancelled);
    assets.append(inCondition(QStringLiteral("w.WorkType"), p.workTypes));
    // The EXISTS has no lower date bound. An asset whose only matching orders predate the range is
    // still listed, with zero failures and so an empty MTBF.
    assets += QStringLiteral(") AS n FROM base_assets a WHERE EXISTS (SELECT 1 FROM base_workorders w WHERE "
                             "w.AssetNo = a.AssetNumber AND w.DateReceived < %1")
                  .arg(toNext2);
    assets.bind(toNext2, DbTime::dayAfter(p.to));
    assets += QLatin1String(kNotCancelled);
    assets.append(inCondition(QStringLiteral("w.WorkType"), p.workTypes));
    assets += QStringLiteral(")");
    // The category and location filters apply to the outer asset rows only.
    assets.append(equals(QStringLiteral("a.AssetCatCode"), p.assetCategory));
    assets.append(equals(QStringLiteral("a.LocationNo"), p.location));

    // Per asset: its caption, the day its period starts, the failure count from the query, and the
    // repairs gathered next.
    struct Asset {
        QString label;
        QDate periodStart;
        qint64 failures;
        QVector<Interval> repairs;
    };
    QHash<QString, Asset> byNo;
    {
        QSqlQuery q = execStatement(db, assets);
        while (q.next()) {
            const QDate acquired = DbTime::toDate(q.value(2));
            // A valid acquisition date after p.from moves the start forward; an invalid or earlier
            // one leaves p.from.
            const QDate periodStart = acquired.isValid() && acquired > p.from ? acquired : p.from;
            byNo.insert(q.value(0).toString(),
                        {assetLabel(q.value(0), q.value(1)), periodStart, q.value(3).toLongLong(), {}});
        }
    }
    // No listed asset means nothing to compute.
    if (byNo.isEmpty())
        return noData();

    // The repairs that overlap the range, as seconds from its start.
    const QString f1 = placeholder("from"), f2 = placeholder("from"), f3 = placeholder("from"),
                  t1 = placeholder("toNext");
    // Keeps repairs that start before the day after p.to, end after p.from and have positive
    // length. Both ends come back as seconds from p.from, so a repair begun before the range has a
    // negative start.
    SqlStatement repairs(
        QStringLiteral("SELECT w.AssetNo, %1, %2 FROM base_workorders w WHERE w.ActDateStart < %3 AND "
                       "w.ActDateEnd > %4 AND w.ActDateEnd > w.ActDateStart")
            .arg(dialect->secondsBetween(f1, QStringLiteral("w.ActDateStart")),
                 dialect->secondsBetween(f2, QStringLiteral("w.ActDateEnd")), t1, f3));
    repairs.bind(f1, DbTime::value(p.from))
        .bind(f2, DbTime::value(p.from))
        .bind(f3, DbTime::value(p.from))
        .bind(t1, DbTime::dayAfter(p.to));
    // No asset filters here; repairs of assets absent from byNo are skipped while reading.
    repairs += QLatin1String(kNotCancelled);
    // The repairs of assets not listed are passed over below.
    repairs.append(inCondition(QStringLiteral("w.WorkType"), p.workTypes));
    // By asset, so each asset is looked up once for its run of repairs (and the rows come from the
    // index that leads with AssetNo, without reading the orders).
    repairs += QStringLiteral(" ORDER BY w.AssetNo");
    {
        QSqlQuery q = execStatement(db, repairs);
        QString current;
        // The hash is searched only when the asset number changes, and the ORDER BY makes that
        // once per asset. An unlisted asset leaves it at end(), and its rows are dropped.
        auto it = byNo.end();
        while (q.next()) {
            const QString no = q.value(0).toString();
            if (no != current) {
                current = no;
                it = byNo.find(no);
            }
            if (it != byNo.end())
                it->repairs.push_back({q.value(1).toLongLong(), q.value(2).toLongLong()});
        }
    }

    Outcome o;
    Table &t = o.table = newTable(db, p);
    t.title = perAssetTitle(db, p, "MESSAGE_EXCEL_MTBF_DAYS");
    t.notes << text(db, p, "MESSAGE_ANALYSIS_MTBFNOTE");
    t.columns << text(db, p, "MESSAGE_ANALYSIS_ASSET") << text(db, p, "MESSAGE_ANALYSIS_MTBFDAYS")
              << text(db, p, "MESSAGE_ANALYSIS_FAILURES") << text(db, p, "MESSAGE_ANALYSIS_PERIODDAYS")
              << text(db, p, "MESSAGE_ANALYSIS_REPAIRDAYS");
    t.decimals << 4 << 0 << 0 << 4;
    // Seconds from p.from to the end of p.to: a 3-day range gives 259200.
    const qint64 rangeEnd = p.from.daysTo(p.to.addDays(1)) * kDay;
    for (auto it = byNo.begin(); it != byNo.end(); ++it) {
        const Asset &a = *it;
        // Days from the period start through p.to inclusive: a start on the 10th and a range
        // ending on the 19th give 10. An asset acquired after p.to gets 0, no down time and an
        // empty MTBF.
        const qint64 days = std::max<qint64>(0, a.periodStart.daysTo(p.to) + 1);
        const qint64 down =
            days > 0 ? downSeconds(a.repairs, p.from.daysTo(a.periodStart) * kDay, rangeEnd) : 0;
        const double repairDays = double(down) / double(kDay);
        // Column 0 is the MTBF that sortWorstFirst ranks, followed by failures, period days and
        // repair days.
        t.rows.push_back({a.label,
                          {},
                          {meanTimeBetweenFailures(days, repairDays, a.failures), Figure(double(a.failures)),
                           Figure(double(days)), Figure(repairDays)}});
    }
    // For MTBF, the shortest time between failures is the worst.
    sortWorstFirst(t.rows, true);
    t.chart = ChartKind::Bar;
    t.charts << QVector<int>{0};
    t.chartRows = worstShown(t.rows);
    return o;
}

Outcome mttr(QSqlDatabase db, const ReportParameters &p)
{
    const auto dialect = Dialect::forDatabase(db);
    // A repair counts toward hours only when both actual dates exist and the end is not before the
    // start. Every other closed order is tallied as undated.
    const QString dated = QStringLiteral("w.ActDateStart IS NOT NULL AND w.ActDateEnd IS NOT NULL AND "
                                         "w.ActDateEnd >= w.ActDateStart");
    // Asset by asset, each probing its own orders in the index that leads with AssetNo: a month and ten
    // years alike read only the orders of the range, and only from that index.
    SqlStatement s(
        QStringLiteral(
            "SELECT a.AssetNumber, a.AssetDescription, SUM(CASE WHEN %1 THEN 1 ELSE 0 END), SUM(CASE "
            "WHEN %1 THEN %2 ELSE 0 END), SUM(CASE WHEN %1 THEN 0 ELSE 1 END) FROM base_assets a "
            "CROSS JOIN base_workorders w WHERE w.AssetNo = a.AssetNumber AND w.WorkStatus = 2")
            .arg(dated,
                 dialect->secondsBetween(QStringLiteral("w.ActDateStart"), QStringLiteral("w.ActDateEnd"))));
    // The CROSS JOIN with the equality in WHERE acts as an inner join, so an asset with no
    // matching order in the range forms no group and gets no row.
    s.append(within(QStringLiteral("w.DateReceived"), p));
    s.append(inCondition(QStringLiteral("w.WorkType"), p.workTypes));
    s.append(equals(QStringLiteral("a.AssetCatCode"), p.assetCategory));
    s.append(equals(QStringLiteral("a.LocationNo"), p.location));
    s += QStringLiteral(" GROUP BY a.AssetNumber, a.AssetDescription");

    Outcome o;
    Table &t = o.table = newTable(db, p);
    qint64 undated = 0;
    QSqlQuery q = execStatement(db, s);
    while (q.next()) {
        // Per asset: dated repairs, their total seconds, and its undated orders.
        const qint64 repairs = q.value(2).toLongLong();
        // Seconds to hours: 9000 seconds gives 2.5.
        const double hours = double(q.value(3).toLongLong()) / 3600.0;
        // Undated orders are summed over all assets for one note.
        undated += q.value(4).toLongLong();
        // MTTR is hours per dated repair: 2.5 hours over 2 repairs gives 1.25. An asset with only
        // undated orders gets an empty MTTR and sorts last.
        t.rows.push_back({assetLabel(q.value(0), q.value(1)),
                          {},
                          {repairs > 0 ? Figure(hours / double(repairs)) : Figure(), Figure(double(repairs)),
                           Figure(hours)}});
    }
    // A table can pass this check even when all its repairs are undated.
    if (t.rows.isEmpty())
        return noData();
    t.title = perAssetTitle(db, p, "MESSAGE_EXCEL_MTTR_HOURS");
    t.notes << text(db, p, "MESSAGE_ANALYSIS_MTTRNOTE")
            << text(db, p, "MESSAGE_ANALYSIS_MTTRUNDATED").arg(undated);
    t.columns << text(db, p, "MESSAGE_ANALYSIS_ASSET") << text(db, p, "MESSAGE_ANALYSIS_MTTRHOURS")
              << text(db, p, "MESSAGE_ANALYSIS_REPAIRS") << text(db, p, "MESSAGE_ANALYSIS_REPAIRHOURS");
    t.decimals << 4 << 0 << 4;
    // For MTTR, the longest mean repair is the worst.
    sortWorstFirst(t.rows, false);
    t.chart = ChartKind::Bar;
    t.charts << QVector<int>{0};
    t.chartRows = worstShown(t.rows);
    return o;
}

// ---------------------------------------------------------------- 79

Outcome meterReadings(QSqlDatabase db, const ReportParameters &p)
{
    // compute has already refused a blank meter, so the trimmed number is never empty here.
    const QString meter = p.meter.trimmed();
    // The last reading before the start, by date, is where the usage of the range counts from.
    std::optional<Money> base;
    QDateTime baseWhen;
    {
        // The newest reading before p.from, with the higher ReadingID winning ties on date. LIMIT
        // 1 means the loop runs at most once.
        QSqlQuery before = execStatement(
            db, SqlStatement("SELECT Reading, Date FROM pm_Readings WHERE MeterNo = :m AND Date < :f "
                             "AND Reading IS NOT NULL ORDER BY Date DESC, ReadingID DESC LIMIT 1")
                    .bind(QStringLiteral(":m"), meter)
                    .bind(QStringLiteral(":f"), DbTime::value(p.from)));
        while (before.next()) {
            base = Money::fromVariant(before.value(0));
            baseWhen = DbTime::toDateTime(before.value(1));
        }
    }
    // Readings in the range in date order, with ReadingID breaking ties, so usage runs in
    // sequence.
    SqlStatement s("SELECT Date, Reading FROM pm_Readings WHERE MeterNo = :m");
    s.bind(QStringLiteral(":m"), meter);
    s.append(within(QStringLiteral("Date"), p));
    s += QStringLiteral(" ORDER BY Date, ReadingID");

    Outcome o;
    Table &t = o.table = newTable(db, p);
    QSqlQuery q = execStatement(db, s);
    while (q.next()) {
        Row r;
        r.when = DbTime::toDateTime(q.value(0));
        // A NULL reading still gives a dated row, with both figures empty, and never sets the
        // base.
        if (q.value(1).isNull()) {
            r.figures << Figure() << Figure();
        } else {
            const Money reading = Money::fromVariant(q.value(1));
            if (!base) // nothing before the range: the range's first reading is the start
                base = reading;
            // Usage is the reading minus the base: a base of 1200 and a reading of 1250 give 50.
            r.figures << Figure(reading.toDouble()) << Figure((reading - *base).toDouble());
        }
        t.rows.push_back(r);
    }
    if (t.rows.isEmpty())
        return noData();
    const QString description =
        describe(db, "SELECT MeterDescription FROM pm_PMMeters WHERE MeterNo = :k", meter);
    t.title = text(db, p, "MESSAGE_EXCEL79_METER") + QLatin1Char(' ') + meter +
              (description.isEmpty() ? QString() : QLatin1Char(' ') + description) + QLatin1Char(' ') +
              text(db, p, "MESSAGE_EXCEL79_DATERANGE") + QLatin1Char(' ') + range(p, QStringLiteral(" ~~ "));
    // baseWhen is set only together with base in the first query, so base is always present when
    // dereferenced here.
    t.notes << (baseWhen.isValid() ? text(db, p, "MESSAGE_ANALYSIS_METERBASE")
                                         .arg(DbTime::fieldText(baseWhen), QString::number(base->toDouble()))
                                   : text(db, p, "MESSAGE_ANALYSIS_METERNOBASE"));
    t.columns << text(db, p, "MESSAGE_ANALYSIS_DATE") << text(db, p, "MESSAGE_ANALYSIS_READING")
              << text(db, p, "MESSAGE_ANALYSIS_USAGE");
    // One decimals entry per figure column; the date comes from the row's time, not from a figure.
    t.decimals << 4 << 4;
    t.chart = ChartKind::Line;
    // Two separate charts, one for readings and one for usage.
    t.charts << QVector<int>{0} << QVector<int>{1};
    return o;
}

// ---------------------------------------------------------------- 80

Outcome failureTypes(QSqlDatabase db, const ReportParameters &p)
{
    // Closed orders are grouped by failure cause, with down time summed in fixed units and the
    // orders counted.
    SqlStatement s(QStringLiteral("SELECT w.FailureCauseCode, fc.FailureCauseDescription, %1, COUNT(*) "
                                  "FROM base_workorders w LEFT JOIN dict_failurecause fc ON "
                                  "fc.FailureCauseCode = w.FailureCauseCode")
                       .arg(fixedSum(QStringLiteral("w.DownTime"))));
    // The asset join is added only for a category filter. Without one, orders whose asset is
    // missing from base_assets still count.
    const bool category = !p.assetCategory.trimmed().isEmpty();
    if (category)
        s += QStringLiteral(" INNER JOIN base_assets a ON a.AssetNumber = w.AssetNo");
    s += QStringLiteral(" WHERE w.WorkStatus = 2");
    s.append(within(QStringLiteral("w.DateReceived"), p));
    s.append(inCondition(QStringLiteral("w.WorkType"), p.workTypes));
    if (category)
        s.append(equals(QStringLiteral("a.AssetCatCode"), p.assetCategory));
    // The asset filter is an exact match on a single asset number.
    s.append(equals(QStringLiteral("w.AssetNo"), p.assetFrom));
    s += QStringLiteral(" GROUP BY w.FailureCauseCode, fc.FailureCauseDescription");

    Outcome o;
    Table &t = o.table = newTable(db, p);
    const QString unknown = text(db, p, "MESSAGE_ANALYSIS_UNKNOWN");
    QSqlQuery q = execStatement(db, s);
    while (q.next())
        t.rows.push_back({q.value(0).isNull() ? unknown : assetLabel(q.value(0), q.value(1)),
                          {},
                          {Figure(units(q.value(2)).toDouble()), Figure(q.value(3).toDouble())}});
    if (t.rows.isEmpty())
        return noData();
    // By cause code; orders without a cause last.
    std::sort(t.rows.begin(), t.rows.end(), [&unknown](const Row &a, const Row &b) {
        // Rows captioned with the unknown text go last; all others sort by label, so by code
        // first.
        if ((a.label == unknown) != (b.label == unknown))
            return b.label == unknown;
        return a.label < b.label;
    });
    const QString all = text(db, p, "MESSAGE_ALL");
    // When no category was given the note says all; if a given code has no description, the raw
    // code is shown instead.
    const QString categoryName =
        category ? describe(db, "SELECT AssetCategory FROM dict_assetcategories WHERE AssetCatCode = :k",
                            p.assetCategory)
                 : all;
    t.title = text(db, p, "MESSAGE_EXCEL_FAILUREANYLYSIS") + QStringLiteral(" - ") +
              range(p, QStringLiteral(" ~ "));
    t.notes << text(db, p, "MESSAGE_REPORTASSETCATEGORY") + QLatin1Char(' ') +
                   (categoryName.isEmpty() ? p.assetCategory : categoryName) + QStringLiteral("    ") +
                   text(db, p, "MESSAGE_REPORTASSETNO") + QLatin1Char(' ') +
                   (p.assetFrom.trimmed().isEmpty() ? all : p.assetFrom.trimmed())
            << text(db, p, "MESSAGE_ANALYSIS_FAILURENOTE");
    t.columns << text(db, p, "MESSAGE_ANALYSIS_FAILURECAUSE") << text(db, p, "MESSAGE_ANALYSIS_DOWNTIME")
              << text(db, p, "MESSAGE_ANALYSIS_WORKORDERS");
    // Two places for down time, whole numbers for the count.
    t.decimals << 2 << 0;
    t.chart = ChartKind::Column;
    // Down time and order count are charted separately.
    t.charts << QVector<int>{0} << QVector<int>{1};
    return o;
}

// ---------------------------------------------------------------- 81, 84

// Orders that are not cancelled, by work type: a generated preventive order (type 2) by its target
// start, every other one by the day it was received. Preventive orders without a target start, and
// orders without a type, get rows of their own.
Outcome distribution(QSqlDatabase db, const ReportParameters &p)
{
    // Report 84 sums labour hours from labour lines joined to their orders; report 81 counts the
    // orders.
    const bool hours = p.reportNo == 84;
    const QString figure = hours ? fixedSum(QStringLiteral("l.TotHour")) : QStringLiteral("COUNT(*)");
    const QString source = hours ? QStringLiteral("base_workorderlabor l INNER JOIN base_workorders w ON "
                                                  "w.WorkorderNo = l.WorkorderNo")
                                 : QStringLiteral("base_workorders w");
    // Hours come back as fixed-unit sums and go through units(); counts are used as they are.
    auto value = [hours](const QVariant &v) { return hours ? units(v).toDouble() : v.toDouble(); };

    // Every type except 2, NULL included, is grouped by type and taken by the day received.
    SqlStatement byReceipt(QStringLiteral("SELECT w.WorkType, %1 FROM %2 WHERE (w.WorkType IS NULL OR "
                                          "w.WorkType <> 2)")
                               .arg(figure, source));
    byReceipt += QLatin1String(kNotCancelled);
    byReceipt.append(within(QStringLiteral("w.DateReceived"), p));
    byReceipt += QStringLiteral(" GROUP BY w.WorkType");
    // Type 2 by its target start; an order with a NULL target fails that comparison and is left
    // out here.
    SqlStatement byTarget(QStringLiteral("SELECT %1 FROM %2 WHERE w.WorkType = 2").arg(figure, source));
    byTarget += QLatin1String(kNotCancelled);
    byTarget.append(within(QStringLiteral("w.PMTarStartDate"), p));
    // Those type 2 orders without a target start, taken by the day received instead, become a row
    // of their own.
    SqlStatement noTarget(
        QStringLiteral("SELECT %1 FROM %2 WHERE w.WorkType = 2 AND w.PMTarStartDate IS NULL")
            .arg(figure, source));
    noTarget += QLatin1String(kNotCancelled);
    noTarget.append(within(QStringLiteral("w.DateReceived"), p));

    QMap<int, double> perType;
    std::optional<double> withoutType;
    {
        QSqlQuery q = execStatement(db, byReceipt);
        while (q.next()) {
            // The NULL type forms at most one group, so a plain assignment is enough.
            if (q.value(0).isNull())
                withoutType = value(q.value(1));
            else
                perType[q.value(0).toInt()] += value(q.value(1));
        }
    }
    const QVariant preventive = firstValue(db, byTarget);
    // A sum over no rows is NULL; a count is 0. Either way the type has nothing in the range.
    if (!preventive.isNull() && value(preventive) != 0)
        perType[2] += value(preventive);
    const QVariant untargeted = firstValue(db, noTarget);
    // No rows in this query gives 0, and then no row is added.
    const double lost = untargeted.isNull() ? 0 : value(untargeted);

    Outcome o;
    Table &t = o.table = newTable(db, p);
    const QMap<int, QString> names = workTypes(db);
    for (auto it = perType.constBegin(); it != perType.constEnd(); ++it)
        if (it.value() != 0 || !hours)
            t.rows.push_back({names.value(it.key(), QString::number(it.key())), {}, {Figure(it.value())}});
    if (withoutType)
        t.rows.push_back({text(db, p, "MESSAGE_ANALYSIS_NOWORKTYPE"), {}, {Figure(*withoutType)}});
    if (lost != 0)
        t.rows.push_back({text(db, p, "MESSAGE_ANALYSIS_NOTARGETDATE"), {}, {Figure(lost)}});
    // Every row built above carries a value, so the dereference is defined. A table of only zeros
    // reports no data.
    const bool any =
        std::any_of(t.rows.begin(), t.rows.end(), [](const Row &r) { return *r.figures.at(0) != 0; });
    if (!any)
        return noData();
    // The two reports use different title messages and date formats.
    t.title = hours ? text(db, p, "MESSAGE_EXCEL_WORKORDERMANHOURDISFROM") + QLatin1Char(' ') +
                          range(p, QStringLiteral("  -  "))
                    : text(db, p, "MESSAGE_EXCEL_WORKORDERDISFROM") + QLatin1Char(' ') + day(p.from) +
                          QStringLiteral(" To ") + day(p.to);
    t.notes << text(db, p, "MESSAGE_ANALYSIS_DISTRIBUTIONNOTE");
    t.columns << text(db, p, "MESSAGE_ANALYSIS_WORKTYPE")
              << text(db, p, hours ? "MESSAGE_ANALYSIS_MANHOURS" : "MESSAGE_ANALYSIS_WORKORDERS");
    t.decimals << (hours ? 2 : 0);
    t.chart = ChartKind::Pie;
    t.charts << QVector<int>{0};
    return o;
}

// ---------------------------------------------------------------- 85

Outcome employeeHours(QSqlDatabase db, const ReportParameters &p)
{
    // Labour lines of closed orders whose own start date is in the range, summed per employee and
    // work type.
    SqlStatement s(
        QStringLiteral("SELECT l.EmployeeNo, e.FirstName, e.LastName, w.WorkType, %1 "
                       "FROM base_workorderlabor l INNER JOIN base_workorders w ON w.WorkorderNo = "
                       "l.WorkorderNo LEFT JOIN base_employees e ON e.EmployeeNO = l.EmployeeNo "
                       "WHERE w.WorkStatus = 2")
            .arg(fixedSum(QStringLiteral("l.TotHour"))));
    s.append(within(QStringLiteral("l.StartDate"), p));
    s += QStringLiteral(" GROUP BY l.EmployeeNo, e.FirstName, e.LastName, w.WorkType");

    // Stands in for a NULL work type as a map key.
    constexpr int kNoType = -1;
    struct Person {
        QString label;
        QMap<int, Money> hours;
        Money total;
    };
    QHash<QString, Person> people;
    QMap<int, bool> typesSeen;
    const QString unknown = text(db, p, "MESSAGE_ANALYSIS_UNKNOWN");
    QSqlQuery q = execStatement(db, s);
    while (q.next()) {
        const QString no = q.value(0).toString();
        // The first row of an employee creates the entry, and its label is set once from that row.
        Person &person = people[no];
        if (person.label.isEmpty()) {
            const QString name = (q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString()).trimmed();
            // A blank employee number gives the unknown caption, and all such lines merge into one
            // row keyed by the empty number. A number without a name shows alone.
            person.label = no.isEmpty() ? unknown : name.isEmpty() ? no : no + QLatin1Char(' ') + name;
        }
        const int type = q.value(3).isNull() ? kNoType : q.value(3).toInt();
        const Money h = units(q.value(4));
        person.hours[type] += h;
        person.total += h;
        // Used as an ordered set of every type met.
        typesSeen[type] = true;
    }
    if (people.isEmpty())
        return noData();

    Outcome o;
    Table &t = o.table = newTable(db, p);
    t.title = ReportCentre::title(db, p).trimmed() + QLatin1Char(' ') + range(p, QStringLiteral(" ~ "));
    t.notes << text(db, p, "MESSAGE_ANALYSIS_EMPLOYEENOTE");
    t.columns << text(db, p, "MESSAGE_ANALYSIS_EMPLOYEE");
    // The types as columns, those without a type after them, the total last.
    QVector<int> types = typesSeen.keys().toVector();
    std::stable_partition(types.begin(), types.end(), [](int type) { return type != kNoType; });
    const QMap<int, QString> names = workTypes(db);
    QVector<int> stack;
    for (int type : types) {
        t.columns << (type == kNoType ? text(db, p, "MESSAGE_ANALYSIS_NOWORKTYPE")
                                      : names.value(type, QString::number(type)));
        t.decimals << 2;
        // The stack lists the type columns 0..n-1, so the stacked chart plots each type and leaves
        // out the total.
        stack << int(stack.size());
    }
    t.columns << text(db, p, "MESSAGE_ANALYSIS_TOTAL");
    t.decimals << 2;
    // Pointers into people stay valid because the hash is not changed after this point.
    QVector<const Person *> sorted;
    for (const Person &person : people)
        sorted << &person;
    // Highest total first, with ties broken by label.
    std::sort(sorted.begin(), sorted.end(), [](const Person *a, const Person *b) {
        return a->total != b->total ? a->total > b->total : a->label < b->label;
    });
    for (const Person *person : sorted) {
        Row r;
        r.label = person->label;
        for (int type : types)
            r.figures << (person->hours.contains(type) ? Figure(person->hours.value(type).toDouble())
                                                       : Figure());
        r.figures << Figure(person->total.toDouble());
        t.rows.push_back(r);
    }
    t.chart = ChartKind::Column;
    t.charts << stack;
    t.stacked = true;
    // The chart shows at most the 20 largest totals.
    t.chartRows = int(std::min<qsizetype>(t.rows.size(), kWorstShown));
    return o;
}

// ---------------------------------------------------------------- 86

Outcome pmCompliance(QSqlDatabase db, const ReportParameters &p)
{
    qint64 onTime = 0, late = 0, inProgress = 0, notDue = 0, overdue = 0, scheduled = 0;
    // Every generated preventive order of the range that is not cancelled, in one pass: closed ones on
    // time or late as the saved query WOCompSch judges them (ended on or before the day of the target
    // completion), open ones in progress, not yet due or overdue against today.
    const auto dialect = Dialect::forDatabase(db);
    const QString target = dialect->dayOf(QStringLiteral("w.PMTarCompDate"));
    // Status 2 gives Y when the end day is on or before the target day and N otherwise; status 7
    // gives P. Any other order gives F if its target day is after today, else D. A NULL date makes
    // the comparison not true, so it falls to N or D.
    const QString kind =
        QStringLiteral("CASE WHEN w.WorkStatus = 2 THEN (CASE WHEN %1 <= %2 THEN 'Y' ELSE 'N' END) WHEN "
                       "w.WorkStatus = 7 THEN 'P' WHEN %2 > :today THEN 'F' ELSE 'D' END")
            .arg(dialect->dayOf(QStringLiteral("w.ActDateEnd")), target);
    SqlStatement s(
        QStringLiteral("SELECT %1, COUNT(*) FROM base_workorders w WHERE w.WorkType = 2").arg(kind));
    // Today is the date part of what SELECT karv_now() returns.
    s.bind(QStringLiteral(":today"),
           DbTime::value(DbTime::toDate(firstValue(db, SqlStatement("SELECT karv_now()")))));
    s += QLatin1String(kNotCancelled);
    // The range applies to the target completion date.
    s.append(within(QStringLiteral("w.PMTarCompDate"), p));
    // Groups by the CASE expression, the first selected column.
    s += QStringLiteral(" GROUP BY 1");
    {
        QSqlQuery q = execStatement(db, s);
        while (q.next()) {
            const QString k = q.value(0).toString();
            const qint64 n = q.value(1).toLongLong();
            // scheduled totals every kind. The nested conditional picks which counter takes the
            // count, and any kind other than Y, N, P or F counts as overdue.
            scheduled += n;
            (k == QLatin1String("Y")   ? onTime
             : k == QLatin1String("N") ? late
             : k == QLatin1String("P") ? inProgress
             : k == QLatin1String("F") ? notDue
                                       : overdue) += n;
        }
    }
    // Nothing scheduled in the range means no data.
    if (scheduled == 0 && onTime + late == 0)
        return noData();

    Outcome o;
    Table &t = o.table = newTable(db, p);
    t.title =
        text(db, p, "MESSAGE_REPORTPMREPORTTITILE") + QLatin1Char(' ') + range(p, QStringLiteral(" ~ "));
    t.notes << text(db, p, "MESSAGE_ANALYSIS_PMNOTE");
    t.columns << QString() << text(db, p, "MESSAGE_ANALYSIS_WORKORDERS");
    t.decimals << -1; // whole counts, and the percentage to two places
    // Six count rows in display order; the percentage row follows them.
    const std::pair<const char *, qint64> counts[] = {
        {"MESSAGE_ANALYSIS_PMONTIME", onTime},         {"MESSAGE_ANALYSIS_PMLATE", late},
        {"MESSAGE_ANALYSIS_PMINPROGRESS", inProgress}, {"MESSAGE_ANALYSIS_PMNOTDUE", notDue},
        {"MESSAGE_ANALYSIS_PMOVERDUE", overdue},       {"MESSAGE_ANALYSIS_PMSCHEDULED", scheduled},
    };
    for (const auto &[key, n] : counts)
        t.rows.push_back({text(db, p, key), {}, {Figure(double(n))}});
    t.rows.push_back(
        {text(db, p, "MESSAGE_ANALYSIS_PMCOMPLIANCE"),
         {},
         {scheduled > 0 ? Figure(std::round(double(onTime) * 10000.0 / double(scheduled)) / 100.0)
                        : Figure()}});
    t.chart = ChartKind::Column;
    t.charts << QVector<int>{0};
    t.chartRows = 5; // the five kinds, not the total and the percentage
    return o;
}

} // namespace

// Up time per failure: 30 days with 2 repair days and 4 failures gives 7.0. No failures or no
// period gives an empty figure, and repair time longer than the period floors up time at zero.
Figure meanTimeBetweenFailures(qint64 periodDays, double repairDays, qint64 failures)
{
    if (failures <= 0 || periodDays <= 0)
        return {};
    return std::max(0.0, double(periodDays) - repairDays) / double(failures);
}

// Sums repair time with overlaps counted once, clipped to [periodStart, periodEnd). The copy is
// sorted by start, and coveredTo marks how far time has already been counted. With [0,100] and
// [50,150], the second adds only 100..150, giving 150. An interval wholly inside counted time adds
// nothing.
qint64 downSeconds(QVector<Interval> repairs, qint64 periodStart, qint64 periodEnd)
{
    std::sort(repairs.begin(), repairs.end(),
              [](const Interval &a, const Interval &b) { return a.start < b.start; });
    qint64 down = 0, coveredTo = periodStart;
    for (const Interval &r : repairs) {
        const qint64 start = std::max({r.start, periodStart, coveredTo});
        const qint64 end = std::min(r.end, periodEnd);
        if (end > start) {
            down += end - start;
            coveredTo = end;
        }
    }
    return down;
}

// Refuses missing or reversed dates before any query runs, then chooses a builder by report
// number. The refusal parameter names the input to correct.
Outcome compute(QSqlDatabase db, const ReportParameters &p)
{
    if (!p.from.isValid() || !p.to.isValid())
        return refused(V::BadParameters, "MESSAGE_REPORTNEEDSDATES", RpDates);
    if (p.from > p.to)
        return refused(V::BadParameters, "MESSAGE_BEGINDATEBIGGERNDDATE", RpDates);
    switch (p.reportNo) {
    case 48:
    case 49:
        return statusChart(db, p);
    case 75:
    case 76:
        // The analysis is of the ticked types: with none there is nothing to ask for.
        if (p.workTypes.isEmpty())
            return refused(V::BadParameters, "MESSAGE_ANALYSIS_NOWORKTYPETICKED", RpWorkTypes);
        return p.reportNo == 75 ? mtbf(db, p) : mttr(db, p);
    case 79:
        // A blank meter is answered as no data, pointing at the meter input.
        if (p.meter.trimmed().isEmpty())
            return refused(V::NoData, "MESSAGE_THEREARENODATACANNOTPREVIEW", RpMeter);
        return meterReadings(db, p);
    case 80:
        return failureTypes(db, p);
    case 81:
    case 84:
        return distribution(db, p);
    case 85:
        return employeeHours(db, p);
    case 86:
        return pmCompliance(db, p);
    // Any other report number is not available here.
    default:
        return refused(V::NotAvailable, "MESSAGE_REPORTNOTAVAILABLE");
    }
}

} // namespace Analyses
