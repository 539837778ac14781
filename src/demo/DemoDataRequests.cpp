/*
 * Inserts a fixed list of work requests and plays out each one's fate. Each numbering (work
 * orders, status-history IDs, request numbers) continues from the highest value already stored.
 * New requests are stored with status 1. Cancelled ones get status 3, a reason, a canceller and a
 * date one day after receipt. Converted ones get status 8, a new work order built from the
 * request's fields, a link from the request to that order, and a first status-history row. The
 * closed conversion's order then moves to status 2 with actual times, an action taken and a second
 * history row.
 */
#include "demo/DemoDataRequests.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/SqlExec.h"

#include <QDate>
#include <QSqlQuery>
#include <QVariantList>

namespace
{

// The highest number of a column; `digits` leading digits hold the sequence (all when 0).
qlonglong highest(QSqlDatabase db, const QString &sql, int digits = 0)
{
    // Reads every value rather than using MAX, so the sequence can be cut out of longer IDs. For
    // an audit ID "0000001226" with digits 8, left(8) gives "00000012", which is 12. With an empty
    // table the result is 0, so the first new number is 1. Values that do not parse give 0 and
    // never raise the top.
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DbError(q.lastError());
    qlonglong top = 0;
    while (q.next())
        top = qMax(top, (digits ? q.value(0).toString().left(digits) : q.value(0).toString()).toLongLong());
    return top;
}

// Dates are counted back from the day the database is made, so the list looks current.
QVariant at(int daysFromToday, int hour, int minute = 0)
{
    // Negative days lie in the past: at(-4, 7) is four days ago at 07:00.
    return DbTime::value(QDateTime(QDate::currentDate().addDays(daysFromToday), QTime(hour, minute)));
}

QVariant none()
{
    // A null QVariant that still carries the string type, so the bound parameter is written as
    // NULL.
    return QVariant(QMetaType::fromType<QString>());
}

// One demo request. neededInDays counts from the day the request was received. type, priority and
// trade are stored as given. An empty asset is stored as NULL. cancelReason is read only when fate
// is Cancelled.
struct Request {
    const char *requester, *location, *asset, *problem;
    int receivedDaysAgo, hour, neededInDays, type, priority, trade;
    enum { New, ConvertedOpen, ConvertedClosed, Cancelled } fate;
    const char *cancelReason;
};

const Request kRequests[] = {
    {"R001", "L-P1", "CNV-110", "Infeed conveyor belt on line 1 runs off to the drive side after start-up.",
     1, 9, 2, 3, 2, 1, Request::New, ""},
    {"R003", "L-WH", "FLT-01", "Forklift horn does not sound; truck parked at bay 4 until fixed.", 1, 16, 2,
     6, 3, 2, Request::New, ""},
    {"R002", "L-MX", "MIX-01", "Mixer agitator vibrates above 60 rpm, louder than last week.", 2, 14, 5, 3, 1,
     1, Request::New, ""},
    {"R002", "L-P2", "MTR-212", "Infeed conveyor motor on line 2 is hot to the touch and smells of burning.",
     4, 7, 1, 1, 3, 2, Request::ConvertedOpen, ""},
    {"R004", "L-LAB", "", "Fume cupboard extract fan in the laboratory is noisy.", 12, 10, 7, 3, 1, 5,
     Request::ConvertedClosed, ""},
    {"R001", "L-P1", "FIL-120", "Guard panel on filler line 1 is loose.", 6, 11, 3, 6, 2, 1,
     Request::Cancelled, "Already reported: the fitter tightened it on the night shift."},
};

} // namespace

namespace DemoDataRequests
{

void fill(QSqlDatabase db)
{
    qlonglong order = highest(db, QStringLiteral("SELECT WorkorderNo FROM base_workorders"));
    qlonglong audit = highest(db, QStringLiteral("SELECT ID FROM wo_WOStatusAudit"), 8);
    qlonglong number = highest(db, QStringLiteral("SELECT RequestNo FROM wo_WORequest"));
    // Ten digits, zero-padded: 42 becomes "0000000042".
    auto ten = [](qlonglong n) { return QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0')); };
    // The order's status history: an eight-digit sequence and the two-digit year; DT holds the date only.
    auto history = [&](const QVariant &orderNo, int status, const QDate &day) {
        // The ID joins the next sequence and the year's last two digits: sequence 13 with year
        // digits 07 gives "0000001307".
        execPositional(
            db,
            QStringLiteral(
                "INSERT INTO wo_WOStatusAudit (ID, WONo, WOStatus, DT, EmpNo) VALUES (?, ?, ?, ?, ?)"),
            {QStringLiteral("%1%2")
                 .arg(++audit, 8, 10, QLatin1Char('0'))
                 .arg(day.year() % 100, 2, 10, QLatin1Char('0')),
             orderNo, status, DbTime::value(day), QStringLiteral("T001")});
    };

    for (const Request &r : kRequests) {
        // The number advances for every request, whatever its fate.
        const QString no = ten(++number);
        const QVariant received = at(-r.receivedDaysAgo, r.hour);
        // Due at 16:00 on the day receipt plus neededInDays falls on: the first row, received 1
        // day ago and needed in 2, is due tomorrow at 16:00.
        const QVariant needed = at(-r.receivedDaysAgo + r.neededInDays, 16);
        const QVariant asset = *r.asset ? QVariant(QString::fromLatin1(r.asset)) : none();
        QVariant orderNo = none();
        // Status follows fate: New keeps 1, either conversion gives 8, Cancelled gives 3.
        int status = 1;
        if (r.fate == Request::ConvertedOpen || r.fate == Request::ConvertedClosed)
            status = 8;
        else if (r.fate == Request::Cancelled)
            status = 3;

        execPositional(
            db,
            QStringLiteral("INSERT INTO wo_WORequest (RequestNo, ReceivedDate, RequesterNo, ProblemDesc, "
                           "RequireDateTime, WorkType, WorkPriority, WorkTrade, LocationNo, AssetNo, "
                           "RequestStatus) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {no, received, r.requester, QString::fromUtf8(r.problem), needed, r.type, r.priority, r.trade,
             r.location, asset, status});

        // Cancelled requests get their details a day after receipt and then skip the order step.
        if (r.fate == Request::Cancelled) {
            execPositional(
                db,
                QStringLiteral("UPDATE wo_WORequest SET CancelReason = ?, CancelledBy = ?, CancelledDate = ? "
                               "WHERE RequestNo = ?"),
                {QString::fromUtf8(r.cancelReason), QStringLiteral("T001"),
                 DbTime::value(QDate::currentDate().addDays(-r.receivedDaysAgo + 1)), no});
            continue;
        }
        // Only converted requests (status 8) go on to get an order.
        if (status != 8)
            continue;

        // The order the conversion made: the request's fields, status 1, raised by the supervisor an hour
        // after the request came in.
        orderNo = ten(++order);
        // The order starts at status 1 with T001 as employee, and RequestNo points back to the
        // request.
        execPositional(
            db,
            QStringLiteral(
                "INSERT INTO base_workorders (WorkorderNo, WorkStatus, WorkType, WorkPriority, "
                "ProblemDescription, DateReceived, AssetNo, LocationNo, RequestorNo, RequestNo, "
                "DateRequired, EmployeeNO, WOTrade) VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {orderNo, r.type, r.priority, QString::fromUtf8(r.problem), at(-r.receivedDaysAgo, r.hour + 1),
             asset, r.location, r.requester, no, needed, QStringLiteral("T001"), r.trade});
        // Completes the link in the other direction, from the request to its order.
        execPositional(db, QStringLiteral("UPDATE wo_WORequest SET WorkOrderNo = ? WHERE RequestNo = ?"),
                       {orderNo, no});
        // The history stores the receipt day only, with no time.
        history(orderNo, 1, QDate::currentDate().addDays(-r.receivedDaysAgo));

        if (r.fate == Request::ConvertedClosed) {
            // Worked two days after receipt, from 09:00 to 11:30, with no downtime.
            const QDate done = QDate::currentDate().addDays(-r.receivedDaysAgo + 2);
            execPositional(
                db,
                QStringLiteral("UPDATE base_workorders SET WorkStatus = 2, ActDateStart = ?, ActDateEnd = ?, "
                               "WOcloseby = ?, DownTime = 0, ActionTaken = ? WHERE WorkorderNo = ?"),
                {DbTime::value(QDateTime(done, QTime(9, 0))), DbTime::value(QDateTime(done, QTime(11, 30))),
                 QStringLiteral("T001"),
                 QStringLiteral("Replaced the fan bearings and balanced the impeller."), orderNo});
            // The second history row records the move to status 2 on the day the work was done.
            history(orderNo, 2, done);
        }
    }
}

} // namespace DemoDataRequests
