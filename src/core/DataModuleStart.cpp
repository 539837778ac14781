// The start sequence of the connection: settings, connection dialog, open, take over.
#include "Cipher.h"
#include "DbError.h"
#include "Presenter.h"
#include "Settings.h"
#include "unt_DataModule.h"
#include "unt_FrmDBConnect.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QSqlQueryModel>

namespace
{
// Name under which the connection is registered with QSqlDatabase; closeConnection removes
// whatever name the handle carries.
const QString kConnectionName = QStringLiteral("adocon");
}

// Drops everything that refers to the connection before the handle itself: dictionaries, the three
// queries and the dialect go first, because Qt's removeDatabase expects no query or handle still
// using the connection. With nothing open it just resets the members.
void Tdm::closeConnection()
{
    qDeleteAll(m_dictionaries);
    m_dictionaries.clear();
    adoTemp = QSqlQuery();
    adoExec = QSqlQuery();
    adoKeyField = QSqlQuery();
    m_dialect.reset();
    // The name is read before the handle is replaced, since a default QSqlDatabase carries no
    // name.
    const QString name = adocon.connectionName();
    if (adocon.isValid())
        adocon.close();
    adocon = QSqlDatabase();
    if (!name.isEmpty() && QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
}

// A failure while opening or attaching leaves no half-open connection behind, and the exception
// still reaches the caller.
void Tdm::connectTo(const ConnectionOptions &options)
{
    closeConnection();
    try {
        attach(openConnection(options, kConnectionName));
    } catch (...) {
        closeConnection();
        throw;
    }
}

void Tdm::DataModuleCreate()
{
    try {
        closeConnection();
        const Settings::Connection settings = Settings::readConnection();
        delete ShowIni;
        ShowIni = Settings::openShowIni();

        QString path = settings.path;
        // Without a stored path a file database falls back to the default path, which is saved and
        // read back so the value used is the one Settings now holds.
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
            const QByteArray clear = CipherDecodeHex(settings.pass.toLatin1(), settings.cipherKey.toLatin1());
            connectTo(BuildConnectionString(withPath, clear));
            return;
        }

        TFrmDBConnect dialog(this);
        dialog.edtdbpath()->setText(DatabasePath);
        dialog.ScrambledPassword = settings.pass;
        const int result = presenter().execDialog(&dialog);
        // Taken from the dialog whether or not it connected.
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
