// The start sequence: data module, connection, login, main form.
#include "core/forms/unt_FrmLogin.h"
#include "core/forms/unt_FrmMain.h"
#include "data/DbTime.h"
#include "framework/SeatLanguage.h"
#include "framework/unt_DataModule.h"
#include "report/ReportRenderer.h"
#include "widgets/grid/ColumnChooser.h"
#include "widgets/report/PrintTableView.h"

#include <QApplication>
#include <QIcon>
#include <QThreadPool>

int main(int argc, char *argv[])
{
    DbTime::readLocalZoneOnce();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("karv"));
    // The desktop entry and icon an installation brings: shells match the windows to the menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.karv.karv"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.karv.karv")));
    SeatLanguage::useCjkScreenFont();
    // The first preview would otherwise wait while the report fonts are opened for the first time.
    QThreadPool::globalInstance()->start(warmReportFonts);
    installGridPrinting();
    installColumnChooser();

    dm = new Tdm;
    dm->DataModuleCreate();
    if (!dm->isConnected()) {
        // Whatever went wrong was shown while connecting.
        delete dm;
        return 1;
    }

    int loginResult = 0;
    {
        TFrmLogin login;
        loginResult = login.exec();
    }
    if (loginResult != TFrmLogin::LoggedIn) {
        delete dm;
        return 0;
    }
    // The main window ends the program when it closes; while it is hidden (a work area or the login
    // of "Log out" is open) no other window closing may end it.
    QApplication::setQuitOnLastWindowClosed(false);
    auto *mainForm = new TFrmMain;
    mainForm->show();
    const int rc = app.exec();
    delete mainForm;
    delete dm;
    return rc;
}
