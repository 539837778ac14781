/*
 * Keeps the program's one database connection and the state every form shares: the global data
 * module, the signed-in employee, show.ini and the message and caption services. connectTo or
 * attach opens and prepares the connection, brings the schema up to date, makes the three scratch
 * queries, loads the company record and creates the text services. closeConnection and the
 * destructor undo this in reverse, dropping queries and dictionary models before they remove the
 * named connection. Reads go through OpenQuery, which shows a "Hint" box and then throws DbError.
 * scalar, the server clock, the user checks, HasRight and LoadCompanyInfo all reuse adoTemp, so
 * each one finishes it before returning.
 */
#include "framework/unt_DataModule.h"

#include "data/DbError.h"
#include "data/DbTime.h"
#include "data/PasswordHash.h"
#include "data/Settings.h"
#include "data/SharedConnection.h"
#include "data/SqlExec.h"
#include "data/YesNo.h"
#include "data/schema/Schema.h"
#include "framework/Presenter.h"
#include "framework/unt_ControlLanguage.h"
#include "framework/unt_ShowMessage.h"
#include "report/Report.h"

#include <QHeaderView>
#include <QListWidget>
#include <QSettings>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>

// The destructor resets this only while it still points at the instance being destroyed.
Tdm *dm = nullptr;
QString DatabasePath;
QSettings *ShowIni = nullptr;
TUserInfo CurrentUser;
QStringList StatusWords;
TShowMessage *ShowMessage = nullptr;
TControlLanguage *ControlLanguage = nullptr;

Tdm::Tdm(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dm"));
}

Tdm::~Tdm()
{
    DataModuleDestroy();
    qDeleteAll(m_dictionaries);
    m_dictionaries.clear();
    // The queries are released before the connection is removed, since Qt warns about and keeps a
    // connection that queries still use.
    adoTemp = QSqlQuery();
    adoExec = QSqlQuery();
    adoKeyField = QSqlQuery();
    if (adocon.isValid() && adocon.isOpen()) {
        QSqlQuery optimize(adocon);
        optimize.exec(
            QStringLiteral("PRAGMA optimize")); // SQLite keeps its statistics fresh; others ignore it
    }
    const QString name = adocon.connectionName();
    // The handle given to setSharedConnection is replaced by an empty one as well, so no copy
    // holds the connection when its name is removed.
    setSharedConnection(QSqlDatabase());
    adocon = QSqlDatabase();
    if (!name.isEmpty() && QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
    if (dm == this)
        dm = nullptr;
}

void Tdm::DataModuleDestroy()
{
    // The message service, the caption service and show.ini, in that order.
    delete ShowMessage;
    // Each pointer is nulled after delete, so a second call, such as the destructor's after an
    // explicit one, deletes nothing twice.
    ShowMessage = nullptr;
    delete ControlLanguage;
    ControlLanguage = nullptr;
    delete ShowIni;
    ShowIni = nullptr;
}

bool Tdm::isConnected() const
{
    // m_dialect is empty after closeConnection or a failed attach, so an open but unprepared
    // connection still counts as not connected.
    return adocon.isValid() && adocon.isOpen() && m_dialect;
}

namespace
{
const QString kConnectionName = QStringLiteral("adocon");
}

void Tdm::closeConnection()
{
    qDeleteAll(m_dictionaries);
    m_dictionaries.clear();
    adoTemp = QSqlQuery();
    adoExec = QSqlQuery();
    adoKeyField = QSqlQuery();
    m_dialect.reset();
    const QString name = adocon.connectionName();
    if (adocon.isValid())
        adocon.close();
    setSharedConnection(QSqlDatabase());
    adocon = QSqlDatabase();
    if (!name.isEmpty() && QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
}

void Tdm::connectTo(const ConnectionOptions &options)
{
    // Any earlier connection under the same name "adocon" is removed before the new one is opened.
    closeConnection();
    try {
        attach(openConnection(options, kConnectionName));
    } catch (...) {
        // attach may have set adocon, the dialect or the queries before it threw; closing again
        // leaves nothing half set before the error goes on.
        closeConnection();
        throw;
    }
}

void Tdm::attach(QSqlDatabase db)
{
    adocon = db;
    setSharedConnection(adocon);
    // The dialect comes from the opened database and must exist before the schema step, which uses
    // it.
    m_dialect = Dialect::forDatabase(adocon);
    m_dialect->prepareConnection(adocon);
    // A person waits at this seat: a save waits out another seat's write a while before giving up.
    m_dialect->setLockWait(adocon, Dialect::seatLockWaitMs);
    // The schema is brought up to date before any query below reads the company or text tables.
    Schema::ensureCurrent(adocon, *m_dialect);
    adoTemp = QSqlQuery(adocon);
    adoExec = QSqlQuery(adocon);
    adoKeyField = QSqlQuery(adocon);
    // This also deletes dictionary models cached from a previous connection.
    PrepareDictionaryQueries();
    CompanyInfo = LoadCompanyInfo();
    createTextServices();
}

void Tdm::createTextServices()
{
    // The old services are deleted first, so a failure below leaves them null rather than stale.
    delete ShowMessage;
    ShowMessage = nullptr;
    delete ControlLanguage;
    ControlLanguage = nullptr;
    try {
        ShowMessage = new TShowMessage(adocon);
    } catch (const DbError &) {
        presenter().message(nullptr, QStringLiteral("TShowMessage Error."), QStringLiteral("Hint"),
                            QMessageBox::Critical);
        // ControlLanguage is not created when this throws, so both services stay null.
        throw;
    }
    ControlLanguage = new TControlLanguage(adocon);
    // The lambda reads the global at each call, so reports get an empty caption once the caption
    // service is gone.
    setReportCaptionSource([](const QString &form, const QString &key, bool *found) {
        return ControlLanguage ? ControlLanguage->caption(form, key, found) : QString();
    });
}

int Tdm::OpenQuery(QSqlQuery &query, const SqlStatement &statement)
{
    // finish releases the result set of a reused query such as adoTemp before it is prepared
    // again.
    query.finish();
    bool ok = query.prepare(statement.sql);
    if (ok) {
        for (const auto &b : statement.bindings)
            query.bindValue(b.first, b.second);
        ok = query.exec();
    }
    if (!ok) {
        const QString text = DbError::errorText(query.lastError());
        presenter().message(nullptr, text, QStringLiteral("Hint"), QMessageBox::Critical);
        throw DbError(text, query.lastError());
    }
    // Success always returns 1; failure comes only as the exception.
    return 1;
}

bool Tdm::ExecSQL(const SqlStatement &statement)
{
    execStatement(adocon, statement);
    return true;
}

QVariant Tdm::scalar(const SqlStatement &statement)
{
    OpenQuery(adoTemp, statement);
    // No row gives an invalid QVariant, which callers see as null.
    const QVariant v = adoTemp.next() ? adoTemp.value(0) : QVariant();
    adoTemp.finish();
    return v;
}

QDateTime Tdm::ServerNow()
{
    // Each of ServerDate and ServerTime makes its own call here, so the two values come from
    // separate server reads.
    return DbTime::toDateTime(scalar(SqlStatement("SELECT karv_now()")));
}

QDate Tdm::ServerDate()
{
    return ServerNow().date();
}

QTime Tdm::ServerTime()
{
    return ServerNow().time();
}

TUserInfo Tdm::LoadUserInfo(const QString &employeeNo)
{
    TUserInfo info;
    OpenQuery(adoTemp, SqlStatement("SELECT EmployeeNO, FirstName, AWRO, Adjustment, POAuth, POAmt, "
                                    "allow_wo_gen, allow_wo_close FROM base_employees WHERE EmployeeNO = :no")
                           .bind(QStringLiteral(":no"), employeeNo));
    // An unknown number leaves the default record: empty strings and every flag false.
    if (adoTemp.next()) {
        info.EmployeeNO = adoTemp.value(0).toString();
        info.FirstName = adoTemp.value(1).toString();
        info.AWRO = isYes(adoTemp.value(2));
        info.Adjustment = isYes(adoTemp.value(3));
        info.POAuth = isYes(adoTemp.value(4));
        info.POAmt = Money::fromVariant(adoTemp.value(5));
        info.allow_wo_gen = isYes(adoTemp.value(6));
        info.allow_wo_close = isYes(adoTemp.value(7));
    }
    adoTemp.finish();
    return info;
}

bool Tdm::CheckUserPassword(const QString &employeeNo, const QString &password, TUserInfo *info)
{
    bool match = false;
    try {
        match = PasswordHash::checkEmployee(adocon, employeeNo, password);
    } catch (const DbError &e) {
        // Said as every failed read of the data module says it (OpenQuery).
        presenter().message(nullptr, e.text(), QStringLiteral("Hint"), QMessageBox::Critical);
        throw;
    }
    // The record is loaded whether or not the password matched, so VerifyUser sets CurrentUser
    // even when it returns false.
    if (info)
        *info = LoadUserInfo(employeeNo);
    return match;
}

bool Tdm::VerifyUser(const QString &employeeNo, const QString &password)
{
    TUserInfo info;
    const bool match = CheckUserPassword(employeeNo, password, &info);
    CurrentUser = info;
    return match;
}

bool Tdm::HasRight(const QString &formId, bool showMessage)
{
    // The number "admin" is granted every form without a query.
    if (CurrentUser.EmployeeNO == QLatin1String("admin"))
        return true;
    OpenQuery(adoTemp, SqlStatement("SELECT userright FROM UserRight WHERE userno = :no AND formid = :id")
                           .bind(QStringLiteral(":no"), CurrentUser.EmployeeNO)
                           .bind(QStringLiteral(":id"), formId.toInt()));
    // Only a row whose value trims to "1" grants: " 1 " grants, while "0" or no row refuses.
    const bool granted = adoTemp.next() && adoTemp.value(0).toString().trimmed() == QLatin1String("1");
    adoTemp.finish();
    if (!granted && showMessage && ShowMessage)
        ShowMessage->show(nullptr, QStringLiteral("MESSAGE_NOAHTHORISE"), QMessageBox::Critical);
    return granted;
}

void Tdm::SaveColumnChoice(const QListWidget *checkList, const QString &section)
{
    // Without show.ini nothing is saved.
    if (!ShowIni)
        return;
    ShowIni->beginGroup(section);
    // Keys follow list positions, so item 2 checked writes Colum2=1; ApplyColumnChoice reads the
    // same positions as grid columns.
    for (int i = 0; i < checkList->count(); ++i)
        ShowIni->setValue(QStringLiteral("Colum%1").arg(i), checkList->item(i)->checkState() == Qt::Checked
                                                                ? QStringLiteral("1")
                                                                : QStringLiteral("0"));
    ShowIni->endGroup();
    ShowIni->sync();
}

void Tdm::ApplyColumnChoice(QTableView *grid, const QString &section)
{
    const int columns = grid->model() ? grid->model()->columnCount() : 0;
    for (int i = 0; i < columns; ++i) {
        // Without show.ini every column is hidden.
        const QString v =
            ShowIni
                ? ShowIni->value(section + QStringLiteral("/Colum%1").arg(i), QStringLiteral("0")).toString()
                : QStringLiteral("0");
        grid->setColumnHidden(i, v != QLatin1String("1"));
    }
}

TCompanyInfo Tdm::LoadCompanyInfo()
{
    TCompanyInfo c;
    OpenQuery(adoTemp, SqlStatement("SELECT CompName, CompAddr, CompZip, CompCity, CompState, CompCountry, "
                                    "CompPhone, CompFax, CompWeb, CompEmail FROM base_companyinformation"));
    // Only the first row is read; an empty table leaves every field empty.
    if (adoTemp.next()) {
        // The pointer order must match the SELECT's column order, since values are read by
        // position.
        QString *fields[] = {&c.CompName,    &c.CompAddr,  &c.CompZip, &c.CompCity, &c.CompState,
                             &c.CompCountry, &c.CompPhone, &c.CompFax, &c.CompWeb,  &c.CompEmail};
        for (int i = 0; i < 10; ++i)
            *fields[i] = adoTemp.value(i).toString();
    }
    adoTemp.finish();
    return c;
}

void Tdm::PrepareDictionaryQueries()
{
    // The keys are the names that dictionary() and dictionaryNames() accept.
    m_dictionarySql = {
        {QStringLiteral("ado_dict_workstatus"),
         QStringLiteral("SELECT * FROM dict_workstatus ORDER BY WorkStatusID")},
        {QStringLiteral("ado_dict_worktype"),
         QStringLiteral("SELECT * FROM dict_worktype ORDER BY WorkTypeID")},
        {QStringLiteral("ado_dict_workpriority"),
         QStringLiteral("SELECT * FROM dict_workpriority ORDER BY WorkPriorityID")},
        {QStringLiteral("ado_dict_worktrade"),
         QStringLiteral("SELECT * FROM dict_worktrade ORDER BY WorkTradeID")},
        {QStringLiteral("ado_dict_FailureCause"),
         QStringLiteral("SELECT FailureCauseCode, FailureCauseDescription FROM dict_FailureCause ORDER BY "
                        "FailureCauseCode")},
        {QStringLiteral("ado_Wo_Rating"), QStringLiteral("SELECT * FROM Wo_Rating ORDER BY Rate")},
        {QStringLiteral("ado_dict_FrequencyUnit"),
         QStringLiteral("SELECT * FROM dict_FrequencyUnit ORDER BY Days")},
        {QStringLiteral("ado_dict_Month_Lag"),
         QStringLiteral("SELECT * FROM dict_Month_Lag ORDER BY monthid")},
        {QStringLiteral("ado_dict_Day_Lag"), QStringLiteral("SELECT * FROM dict_day_Lag ORDER BY dayID")},
        {QStringLiteral("ado_dict_week_lag"), QStringLiteral("SELECT * FROM dict_week_Lag ORDER BY weekid")},
    };
    // Cached models may hold queries from an earlier connection, so they are deleted and reopened
    // on next use.
    qDeleteAll(m_dictionaries);
    m_dictionaries.clear();
}

QStringList Tdm::dictionaryNames() const
{
    QStringList names = m_dictionarySql.keys();
    // QHash gives no fixed order, so the names are sorted for a stable list.
    names.sort();
    return names;
}

QSqlQueryModel *Tdm::dictionary(const QString &name)
{
    if (auto *m = m_dictionaries.value(name))
        return m;
    const auto it = m_dictionarySql.constFind(name);
    // A name that is not in the list gives null, with no message.
    if (it == m_dictionarySql.constEnd())
        return nullptr;
    auto *model = new QSqlQueryModel;
    QSqlQuery q(adocon);
    OpenQuery(q, SqlStatement(*it));
    model->setQuery(std::move(q));
    // Everything is fetched now, so rowCount is the full count rather than the first batch the
    // model fetches by itself.
    while (model->canFetchMore())
        model->fetchMore();
    // The cache owns the model; closeConnection, the destructor and PrepareDictionaryQueries
    // delete it.
    m_dictionaries.insert(name, model);
    return model;
}

QString Tdm::sdSave(QWidget *owner, const QString &suggestedName)
{
    QString path = presenter().saveFileName(owner, QStringLiteral("Save"), suggestedName,
                                            QStringLiteral("xlsx(*.xlsx)"));
    // "report" becomes "report.xlsx", "a.XLSX" is kept as typed, and a cancelled dialog stays
    // empty.
    if (!path.isEmpty() && !path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    return path;
}
