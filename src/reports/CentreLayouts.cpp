/*
 * Builds the shared frame of the centre's reports and the SQL pieces and cell values that go into
 * it. newReport makes the Report, binds its rows and adds the standard header and page footer.
 * Callers then place columns with the col family and replace cells through computeCell. They
 * finish with addTotals or addCount, which read the x and width of detail cells already placed, so
 * these must run after the columns. Amounts are summed in SQL as whole ten-thousandths by unitsSum
 * and read back by fromUnits, and values per row go through Money, so the arithmetic stays in
 * fixed point.
 */
#include "reports/CentreLayouts.h"

#include "data/DbTime.h"
#include "data/SqlExec.h"

#include <atomic>

namespace CentreLayouts
{

std::unique_ptr<Report> newReport(QSqlDatabase db, const ReportParameters &p, const char *name,
                                  QPageLayout::Orientation orientation, const SqlStatement &rows,
                                  const QString &parameters)
{
    auto r = std::make_unique<Report>(QString::fromLatin1(name));
    r->setOrientation(orientation);
    r->setQuery(rows, db);
    // Only a valid print time replaces the report's default, so a caller can pin the stamp shown
    // on the page.
    if (p.printTime.isValid())
        r->setPrintTime(p.printTime);
    addStandardHeader(*r, ReportCentre::title(db, p), parameters);
    addPageFooter(*r);
    return r;
}

QDate today(QSqlDatabase db)
{
    return DbTime::toDate(firstValue(db, SqlStatement("SELECT karv_now()")));
}

QString text(QSqlDatabase db, const ReportParameters &p, const char *key)
{
    return ReportCentre::message(db, QString::fromLatin1(key), p.language);
}

QString rangeLine(QSqlDatabase db, const ReportParameters &p)
{
    return text(db, p, "MESSAGE_DATERANGE") + QLatin1Char(' ') + p.from.toString(Qt::ISODate) +
           QStringLiteral("    ~    ") + p.to.toString(Qt::ISODate);
}

QString parameterLine(QSqlDatabase db, const ReportParameters &p, const char *key, const QString &value)
{
    // An empty value drops the whole line, message and all, and joined then leaves no gap where it
    // would have stood.
    return value.isEmpty() ? QString() : text(db, p, key) + QLatin1Char(' ') + value;
}

QString joined(const QStringList &parts)
{
    QStringList kept;
    for (const QString &s : parts)
        if (!s.isEmpty())
            kept << s;
    return kept.join(QStringLiteral("        "));
}

QString placeholder(const char *stem)
{
    // There is one counter for the whole process, and it is atomic so concurrent builds never hand
    // out the same number. Two calls with "dayFrom" give names such as ":dayFrom7" and
    // ":dayFrom8", so several wholeDays conditions can sit in one statement without their bindings
    // colliding.
    static std::atomic<int> calls{0};
    return QStringLiteral(":%1%2").arg(QLatin1String(stem)).arg(++calls);
}

SqlStatement wholeDays(const QString &column, const QDate &from, const QDate &to)
{
    // The range is half-open. With from equal to to, the column must be at or after the start of
    // that day and before the start of the next, so a row late on the last day still counts.
    const QString a = placeholder("dayFrom"), b = placeholder("dayAfterTo");
    return SqlStatement(QStringLiteral(" AND %1 >= %2 AND %1 < %3").arg(column, a, b))
        .bind(a, DbTime::value(from))
        .bind(b, DbTime::dayAfter(to));
}

QString unitsSum(const QString &expression)
{
    // Example: 12.3456 becomes 123456 before it is summed. COALESCE counts NULL as 0, and ROUND
    // before the CAST keeps a product that lands just under a whole number, such as 999.9999…,
    // from truncating to 999.
    return QStringLiteral("SUM(CAST(ROUND(COALESCE(%1, 0) * 10000) AS BIGINT))").arg(expression);
}

QVariant fromUnits(const QVariant &units)
{
    // SQL's SUM over no rows is NULL, and that stays null here, so the cell prints empty rather
    // than 0.00.
    return units.isNull() ? QVariant() : Money::fromUnits(units.toLongLong()).toVariant();
}

ReportValue money(const QString &column)
{
    return [column](const ReportContext &c) {
        const QVariant v = c.value(column);
        return v.isNull() ? QVariant() : Money::fromVariant(v).toVariant();
    };
}

ReportValue product(const QString &quantity, const QString &price)
{
    return [quantity, price](const ReportContext &c) {
        return (Money::fromVariant(c.value(quantity)) * Money::fromVariant(c.value(price))).toVariant();
    };
}

ReportValue difference(const QString &a, const QString &b)
{
    return [a, b](const ReportContext &c) {
        return (Money::fromVariant(c.value(a)) - Money::fromVariant(c.value(b))).toVariant();
    };
}

ReportColumn col(const char *column, const char *title, double width)
{
    return ReportColumn(QString::fromLatin1(column), QString::fromLatin1(title), width);
}

ReportColumn dateCol(const char *column, const char *title, double width, const char *format)
{
    return ReportColumn(QString::fromLatin1(column), QString::fromLatin1(title), width,
                        QString::fromLatin1(format));
}

ReportColumn memoCol(const char *column, const char *title, double width)
{
    return ReportColumn(QString::fromLatin1(column), QString::fromLatin1(title), width, {}, Qt::AlignLeft,
                        ReportWrap::ReportText, 2);
}

ReportColumn numCol(const char *column, const char *title, double width)
{
    return ReportColumn(QString::fromLatin1(column), QString::fromLatin1(title), width,
                        QStringLiteral("0.00"), Qt::AlignRight);
}

ReportColumn numberCol()
{
    return ReportColumn(QString(), QStringLiteral("No"), 10, {}, Qt::AlignRight);
}

ReportGroup &tradeGroup(Report &r)
{
    ReportGroup &g = r.addGroup(QStringLiteral("grpTrade"), QStringLiteral("WorkTradeID"));
    g.setRepeatHeader();
    g.header().label(QStringLiteral("lblTradeGroup"), QStringLiteral("Trade:"), 0, 1, 20, 6).bold();
    g.header().field(QStringLiteral("fldTradeGroup"), QStringLiteral("WorkTrade"), 20, 1, 120, 6).bold();
    g.header().setHeight(8);
    return g;
}

void computeCell(Report &r, const QString &column, const ReportValue &fn)
{
    // The list layout names each detail cell "fld" + column. A column that was never added is
    // skipped without error.
    if (ReportElement *e = r.detail().element(QStringLiteral("fld") + column))
        e->setValue(fn);
}

void addTotals(Report &r, ReportBand &band, const QString &suffix, const QString &label,
               const QVector<Total> &totals, const ReportGroup *group)
{
    // firstX holds the leftmost summed cell, and -1 while none is found. A Total whose column has
    // no detail cell is skipped. Example: sums at x 120 and 150 put the label from 0 to 118,
    // ending 2 short of the first sum.
    double firstX = -1;
    for (const Total &t : totals) {
        const ReportElement *cell = r.detail().element(QStringLiteral("fld") + t.column);
        if (!cell)
            continue;
        const QRectF at = cell->rect();
        if (firstX < 0 || at.x() < firstX)
            firstX = at.x();
        // A Total without its own value sums the column through money, so the rows are added in
        // fixed point.
        band.sum(QStringLiteral("sum") + t.column + suffix, t.value ? t.value : money(t.column), at.x(), 1,
                 at.width(), 6)
            .over(group)
            .format(QStringLiteral("0.00"))
            .bold()
            .align(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (firstX > 0)
        band.label(QStringLiteral("lblTotal") + suffix, label, 0, 1, firstX - 2, 6)
            .bold()
            .align(Qt::AlignRight | Qt::AlignVCenter);
    band.setHeight(8);
}

void addCount(ReportBand &band, const QString &suffix, const QString &label, const ReportGroup *group)
{
    band.label(QStringLiteral("lblCount") + suffix, label, 0, 1, 40, 6).bold();
    // The count stands just right of the 40-wide label. Like the totals line, it is 6 high at y 1
    // in an 8-high band.
    band.count(QStringLiteral("fldCount") + suffix, 40, 1, 20, 6).over(group).bold();
    band.setHeight(8);
}

} // namespace CentreLayouts
