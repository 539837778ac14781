// The start sequence of the connection: settings, the connection dialog when the file is missing,
// open, take over. Lives with the connection dialog it opens.
#include "core/forms/unt_FrmDBConnect.h"
#include "data/DbError.h"
#include "data/Settings.h"
#include "framework/Presenter.h"
#include "framework/unt_DataModule.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QSqlQueryModel>

void Tdm::DataModuleCreate()
{
    try {
        closeConnection();
        const Settings::Connection settings = Settings::readConnection();
        delete ShowIni;
        ShowIni = Settings::openShowIni();

        QString path = settings.path;
        if (path.isEmpty() && !settings.isPostgres()) {
            path = Settings::defaultDatabasePath();
            Settings::writeConnectionPath(path);
            path = Settings::readConnection().path;
        }
        DatabasePath = settings.isPostgres() ? settings.database : path;

        // A server is always connected to; only a missing database file leads to the dialog.
        if (settings.isPostgres() || QFileInfo::exists(path)) {
            Settings::Connection withPath = settings;
            withPath.path = path;
            connectTo(
                BuildConnectionString(withPath, Settings::unscramble(settings.pass, settings.cipherKey)));
            return;
        }

        TFrmDBConnect dialog(this);
        dialog.edtdbpath()->setText(DatabasePath);
        dialog.ScrambledPassword = settings.pass;
        const int result = presenter().execDialog(&dialog);
        DatabasePath = dialog.databasePath();
        if (result != TFrmDBConnect::Connected || !isConnected())
            closeConnection(); // cancelled: the program ends without a word
    } catch (const DbError &e) {
        closeConnection();
        presenter().message(nullptr, e.text(), QStringLiteral("Hint"), QMessageBox::Critical);
    } catch (const std::exception &e) {
        closeConnection();
        presenter().message(nullptr, QString::fromUtf8(e.what()), QStringLiteral("Hint"),
                            QMessageBox::Critical);
    }
}
