#pragma once

#include "data/Company.h"
#include "data/Dialect.h"
#include "data/Money.h"
#include "data/SqlStatement.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTime>
#include <memory>

class QListWidget;
class QSettings;
class QTableView;
class QSqlQueryModel;
class TShowMessage;
class TControlLanguage;
struct ConnectionOptions;

// The signed-in employee and the permission flags the business forms read.
struct TUserInfo {
    QString EmployeeNO;
    QString FirstName;
    bool AWRO = false;
    bool Adjustment = false;
    bool POAuth = false;
    Money POAmt;
    bool allow_wo_gen = false;
    bool allow_wo_close = false;
};

// The data module: owns the one shared connection, the scratch queries, the dictionary
// datasets and the services every form calls.
class Tdm : public QObject
{
    Q_OBJECT
public:
    explicit Tdm(QObject *parent = nullptr);
    ~Tdm() override;

    // The start sequence of the connection: settings, connection dialog when the file is missing,
    // company record, message and caption services. Failures show a "Hint" box and leave the
    // connection closed.
    void DataModuleCreate();
    void DataModuleDestroy();

    // Takes over an open connection (start-up, tests, tools): prepares it, brings the schema up to
    // date, loads the company record and creates the text services. Throws DbError.
    void attach(QSqlDatabase db);
    bool isConnected() const;
    // Opens adocon from connection options and takes it over (attach). On failure the connection
    // is closed again and DbError carries the engine's text.
    void connectTo(const ConnectionOptions &options);
    // Closes adocon and forgets its queries (start-up only; the program never reconnects while it runs).
    void closeConnection();

    QSqlDatabase adocon;
    QSqlQuery adoTemp;
    QSqlQuery adoExec;
    QSqlQuery adoKeyField;

    const Dialect &dialect() const { return *m_dialect; }

    // Opens the query on the statement. On failure: "Hint" box with the engine's text, then DbError
    // with the same text. Returns 1.
    int OpenQuery(QSqlQuery &query, const SqlStatement &statement);
    // Runs an action statement on adocon; DbError on failure, no message.
    bool ExecSQL(const SqlStatement &statement);
    // First column of the first row of a statement (null when no row), through OpenQuery on adoTemp.
    QVariant scalar(const SqlStatement &statement);

    QDate ServerDate();
    QDateTime ServerNow();
    QTime ServerTime();

    TUserInfo LoadUserInfo(const QString &employeeNo);
    // The login check: exact number and password; stores the employee as CurrentUser.
    bool VerifyUser(const QString &employeeNo, const QString &password);
    // The same check for another person (an authoriser), leaving CurrentUser alone.
    bool CheckUserPassword(const QString &employeeNo, const QString &password, TUserInfo *info = nullptr);
    bool HasRight(const QString &formId, bool showMessage);

    // show.ini column choices: key "Colum" + position, "1" shown, "0" hidden (a missing key hides).
    void SaveColumnChoice(const QListWidget *checkList, const QString &section);
    void ApplyColumnChoice(QTableView *grid, const QString &section);

    TCompanyInfo LoadCompanyInfo();
    void PrepareDictionaryQueries();
    // One of the ten shared dictionary datasets by its name ("ado_dict_workstatus" …), opened on first use.
    QSqlQueryModel *dictionary(const QString &name);
    QStringList dictionaryNames() const;

    // The path of the save dialog of every "Export to Excel" (".xlsx"); empty when cancelled.
    QString sdSave(QWidget *owner, const QString &suggestedName = QString());

private:
    void createTextServices();
    std::unique_ptr<Dialect> m_dialect;
    QHash<QString, QString> m_dictionarySql;
    QHash<QString, QSqlQueryModel *> m_dictionaries;
};

extern Tdm *dm;
extern QString DatabasePath;
extern QSettings *ShowIni;
extern TUserInfo CurrentUser;
// Eleven status words in the current language, filled at each login.
extern QStringList StatusWords;
extern TShowMessage *ShowMessage;
extern TControlLanguage *ControlLanguage;
