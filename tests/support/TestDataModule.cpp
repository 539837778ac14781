// The data module over a fresh test database: for the tests of forms and of the framework.
#include "TestDb.h"

#include "framework/unt_ControlLanguage.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"

namespace TestDb
{

QSqlDatabase createDataModule(const QString &engine, int language, bool shared)
{
    destroyDataModule();
    QSqlDatabase db = shared ? createShared(engine) : create(engine);
    dm = new Tdm;
    dm->attach(db);
    ShowMessage->SetLanguage(language);
    ControlLanguage->SetLanguage(QString::number(language));
    CurrentUser = dm->LoadUserInfo(QStringLiteral("admin"));
    return db;
}

void destroyDataModule()
{
    delete dm;
    dm = nullptr;
}

} // namespace TestDb
