#include "demo/DemoDataPM.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/SqlExec.h"

#include <QDate>
#include <QSqlQuery>
#include <QVariantList>

namespace
{

bool exists(QSqlDatabase db, const QString &sql, const QVariant &key)
{
    QSqlQuery q = execPositional(db, sql, {key});
    return q.next();
}

QVariant day(const QDate &d)
{
    return d.isValid() ? DbTime::value(d) : QVariant(QMetaType::fromType<QString>());
}

struct Schedule {
    const char *number;
    const char *name;
    const char *kind;  // TypePMgen
    const char *asset; // empty: the location below
    const char *location;
    const char *task;
    int trade;
    int freqUnits; // interval kinds
    int frequency;
    int periodDays;
    bool active;
};

// The first `weekday` (1 Monday … 7 Sunday) of a month.
QDate firstWeekday(const QDate &month, int weekday)
{
    const QDate first(month.year(), month.month(), 1);
    return first.addDays((weekday - first.dayOfWeek() + 7) % 7);
}

} // namespace

namespace DemoDataPM
{

void fill(QSqlDatabase db)
{
    const QString task = QStringLiteral("SELECT ChecklistNo FROM pm_PMChecklist WHERE ChecklistNo = ?");
    const QString asset = QStringLiteral("SELECT AssetNumber FROM base_assets WHERE AssetNumber = ?");
    const QString known = QStringLiteral("SELECT PMNo FROM pm_PMSchedule WHERE PMNo = ?");
    const QDate today = QDate::currentDate();
    const QDate nextMonth = today.addMonths(1);

    const Schedule schedules[] = {
        {"PMS-PMP102-M", "Feed pump B monthly inspection", "1", "PMP-102", "L-BH", "PM-PUMP-M", 1, 28, 1, 2,
         true},
        {"PMS-CMP01-Q", "Compressor quarterly service", "1", "CMP-01", "L-CH", "PM-CMP-Q", 1, 84, 1, 1, true},
        {"PMS-BH-SP", "Boiler house round, first Monday", "3", "", "L-BH", "PM-BLR-M", 6, 0, 1, 1, true},
        {"PMS-MTR101-Y", "Feed pump A motor insulation test", "4", "MTR-101", "L-BH", "PM-MTR-Y", 2, 0, 12, 1,
         true},
        {"PMS-BLR01-MON", "Boiler monthly inspection", "5", "BLR-01", "L-BH", "PM-BLR-M", 1, 0, 1, 0, true},
        {"PMS-MTR102-Y", "Feed pump B motor insulation test (retired)", "4", "MTR-102", "L-BH", "PM-MTR-Y", 2,
         0, 12, 1, false},
    };
    for (const Schedule &s : schedules) {
        if (exists(db, known, QString::fromUtf8(s.number)) || !exists(db, task, QString::fromUtf8(s.task)))
            continue;
        if (*s.asset && !exists(db, asset, QString::fromUtf8(s.asset)))
            continue;
        const QString kind = QString::fromUtf8(s.kind);
        QDate start, comp, next, startDate;
        int period = s.periodDays;
        if (kind == QLatin1String("1")) {
            start = today.addDays(7);
            comp = start.addDays(period - 1);
            next = start.addDays(s.freqUnits * s.frequency);
            startDate = start.addDays(-s.freqUnits * s.frequency);
        } else if (kind == QLatin1String("3")) {
            start = firstWeekday(nextMonth, 1);
            comp = start.addDays(period - 1);
            next = firstWeekday(nextMonth.addMonths(s.frequency), 1);
            startDate = start;
        } else {
            start = QDate(nextMonth.year(), nextMonth.month(), 15);
            comp = kind == QLatin1String("5") ? start.addMonths(1).addDays(-1) : start.addDays(period - 1);
            next = start.addMonths(s.frequency);
            startDate = start;
            if (kind == QLatin1String("5"))
                period = 1;
        }
        execPositional(
            db,
            QStringLiteral(
                "INSERT INTO pm_PMSchedule (PMNo, PMName, TypePM, AssetNo, PhyLocationNo, ChecklistNo, "
                "WorkTypeID, PMWOTrade, FreqUnits, Frequency, PeriodDays, StartDate, TargetStartDate, "
                "TargetCompDate, NextDate, TypePMgen, PMCounter, PMMultiple, PMActive, WeekofMonth, "
                "DayofWeek, YearNew, MonthNew) "
                "VALUES (?, ?, ?, ?, ?, ?, 2, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?)"),
            {QString::fromUtf8(s.number),
             QString::fromUtf8(s.name),
             *s.asset ? QStringLiteral("1") : QStringLiteral("2"),
             *s.asset ? QVariant(QString::fromUtf8(s.asset)) : QVariant(QMetaType::fromType<QString>()),
             *s.asset ? QVariant(QMetaType::fromType<QString>()) : QVariant(QString::fromUtf8(s.location)),
             QString::fromUtf8(s.task),
             s.trade,
             s.freqUnits ? QVariant(s.freqUnits) : QVariant(QMetaType::fromType<int>()),
             s.frequency,
             period,
             day(startDate),
             day(start),
             day(comp),
             day(next),
             kind,
             qstrcmp(s.number, "PMS-PMP102-M") == 0 ? -1 : 0,
             s.active ? -1 : 0,
             kind == QLatin1String("3") ? QVariant(0) : QVariant(QMetaType::fromType<int>()),
             kind == QLatin1String("3") ? QVariant(1) : QVariant(QMetaType::fromType<int>()),
             kind == QLatin1String("3") ? QVariant(nextMonth.year()) : QVariant(QMetaType::fromType<int>()),
             kind == QLatin1String("3") ? QVariant(nextMonth.month())
                                        : QVariant(QMetaType::fromType<int>())});
    }

    // The monthly pump inspection becomes the yearly motor test every twelfth time, from the sixth.
    if (exists(db, known, QStringLiteral("PMS-PMP102-M")) &&
        !exists(db, QStringLiteral("SELECT MPMNo FROM PM_MultiplePM WHERE MPMNo = ?"),
                QStringLiteral("PMS-PMP102-M")))
        execPositional(
            db,
            QStringLiteral("INSERT INTO PM_MultiplePM (MPMNo, MTaskNo, MSeq, MCount, MPMCounter, MStartDate, "
                           "MStartDateCount, MDescription, MtaskSeq) VALUES (?, ?, 12, 12, 1, ?, 6, ?, 2)"),
            {QStringLiteral("PMS-PMP102-M"), QStringLiteral("PM-MTR-Y"), day(today.addDays(7 + 5 * 28)),
             QStringLiteral("Motor insulation test with the pump inspection")});
}

} // namespace DemoDataPM
