/*
 * Connection dialog: it is prefilled from the stored connection settings and lets the user choose
 * a SQLite file or a PostgreSQL server. It connects through the Tdm module and saves the chosen
 * settings only after a successful connect. It ends with the Connected or Closed result codes,
 * which the start sequence compares, and it can also create a new SQLite database file. Captions
 * are Chinese when the stored lag is 1 and English otherwise.
 */
#include "core/forms/unt_FrmDBConnect.h"

#include "data/DbError.h"
#include "data/schema/NewDatabase.h"
#include "framework/Presenter.h"
#include "framework/unt_DataModule.h"
#include "ui_unt_FrmDBConnect.h"

#include <QApplication>
#include <QFileInfo>
#include <QIntValidator>

namespace
{
// Title of the error boxes shown after a failed connect or creation.
const char *const kHint = "Hint";
}

TFrmDBConnect::TFrmDBConnect(Tdm *module, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFrmDBConnect>()), m_module(module)
{
    ui->setupUi(this);
    // No border icons: the dialog ends through its own two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Ports outside 1..65535 cannot be typed; an empty field is handled in chosenSettings.
    ui->edtPort->setValidator(new QIntValidator(1, 65535, ui->edtPort));
    connect(ui->cmbDriver, &QComboBox::currentIndexChanged, this, &TFrmDBConnect::driverChanged);
    connect(ui->BitBtn1, &QToolButton::clicked, this, &TFrmDBConnect::BitBtn1Click);
    connect(ui->btnConnect, &QPushButton::clicked, this, &TFrmDBConnect::btnConnectClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &TFrmDBConnect::btnCloseClick);
    connect(ui->btnNewDatabase, &QPushButton::clicked, this, &TFrmDBConnect::btnNewDatabaseClick);
    FormCreate();
}

TFrmDBConnect::~TFrmDBConnect() = default;

QLineEdit *TFrmDBConnect::edtdbpath() const
{
    return ui->edtdbpath;
}

bool TFrmDBConnect::serverChosen() const
{
    // Item 1 is the PostgreSQL entry and item 0 the SQLite file, as captioned in applyCaptions.
    return ui->cmbDriver->currentIndex() == 1;
}

QString TFrmDBConnect::databasePath() const
{
    // Returns the server database name or the file path; the start sequence stores it as
    // DatabasePath.
    return serverChosen() ? ui->edtDatabase->text().trimmed() : ui->edtdbpath->text();
}

void TFrmDBConnect::FormCreate()
{
    // An unreadable connection.ini leaves the defaults (Chinese, a SQLite file).
    try {
        m_initial = Settings::readConnection();
    } catch (const Settings::Error &) {
        m_initial = Settings::Connection();
    }
    // Both items must exist before applyCaptions sets their texts by index.
    ui->cmbDriver->addItem(QString());
    ui->cmbDriver->addItem(QString());
    applyCaptions(m_initial.lag == 1);
    ui->edtHost->setText(m_initial.host);
    ui->edtPort->setText(QString::number(m_initial.port));
    ui->edtDatabase->setText(m_initial.database);
    ui->edtUser->setText(m_initial.user);
    ui->cmbDriver->setCurrentIndex(m_initial.isPostgres() ? 1 : 0);
    // setCurrentIndex emits nothing when the index is already 0, so the panels are set up
    // explicitly.
    driverChanged();
}

void TFrmDBConnect::applyCaptions(bool chinese)
{
    m_chinese = chinese;
    setWindowTitle(text("数据连接", "DB Connect"));
    ui->Label1->setText(text("数据位置", "Data Source Location"));
    ui->btnConnect->setText(text("连接", "Connect"));
    ui->btnClose->setText(text("关闭", "Close"));
    ui->lblDriver->setText(text("数据库类型", "Database kind"));
    ui->cmbDriver->setItemText(0, text("SQLite 数据文件", "SQLite file"));
    ui->cmbDriver->setItemText(1, text("PostgreSQL 服务器", "PostgreSQL server"));
    ui->lblHost->setText(text("服务器", "Server"));
    ui->lblPort->setText(text("端口", "Port"));
    ui->lblDatabase->setText(text("数据库", "Database"));
    ui->lblUser->setText(text("用户", "User"));
    ui->lblPassword->setText(text("密码", "Password"));
    ui->btnNewDatabase->setText(text("新建数据库", "New database"));
}

QString TFrmDBConnect::text(const char *chinese, const char *english) const
{
    return QString::fromUtf8(m_chinese ? chinese : english);
}

void TFrmDBConnect::driverChanged()
{
    const bool server = serverChosen();
    ui->pnlFile->setVisible(!server);
    ui->pnlServer->setVisible(server);
    ui->btnNewDatabase->setVisible(!server);
    // The new-database button serves only files; adjustSize fits the dialog to whichever panel is
    // shown.
    adjustSize();
}

void TFrmDBConnect::BitBtn1Click()
{
    const QString file = presenter().openFileName(this, windowTitle(), ui->edtdbpath->text(),
                                                  QStringLiteral("karv (*.db);;* (*)"));
    if (!file.isEmpty())
        ui->edtdbpath->setText(file);
}

Settings::Connection TFrmDBConnect::chosenSettings() const
{
    // Starting from m_initial carries over fields the form does not show, such as lag, pass and
    // cipherKey.
    Settings::Connection s = m_initial;
    s.driver = serverChosen() ? QStringLiteral("postgres") : QStringLiteral("sqlite");
    s.path = ui->edtdbpath->text();
    s.host = ui->edtHost->text().trimmed();
    // toInt gives 0 for an empty or non-numeric field, so the default port 5432 applies.
    s.port = ui->edtPort->text().toInt();
    if (s.port <= 0)
        s.port = 5432;
    s.database = ui->edtDatabase->text().trimmed();
    s.user = ui->edtUser->text().trimmed();
    return s;
}

void TFrmDBConnect::btnConnectClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString reason;
    try {
        // Any current connection is closed first, so a failed attempt leaves none open.
        m_module->closeConnection();
        const Settings::Connection s = chosenSettings();
        // A typed password serves this connect only; the stored one stays scrambled in connection.ini.
        const QByteArray clear = s.isPostgres() && !ui->edtPassword->text().isEmpty()
                                     ? ui->edtPassword->text().toUtf8()
                                     : Settings::unscramble(ScrambledPassword, s.cipherKey);
        m_module->connectTo(BuildConnectionString(s, clear));
        // Server keys are written when the server is chosen now or was chosen before; the file
        // path is written only for SQLite.
        if (s.isPostgres() || m_initial.isPostgres())
            Settings::writeServerKeys(s);
        if (!s.isPostgres())
            Settings::writeConnectionPath(s.path);
        QApplication::restoreOverrideCursor();
        done(Connected);
        return;
    } catch (const DbError &e) {
        reason = e.text();
        m_module->closeConnection();
    } catch (const std::exception &e) {
        reason = QString::fromUtf8(e.what());
        m_module->closeConnection();
    }
    // The wait cursor is restored on both paths. A blank reason leaves just the fixed first line.
    QApplication::restoreOverrideCursor();
    // Why it failed (no such file, not a database, a newer version, locked, refused by the server)
    // under the fixed first line.
    presenter().message(this,
                        reason.trimmed().isEmpty() ? QStringLiteral("DB connect error.")
                                                   : QStringLiteral("DB connect error.\n") + reason.trimmed(),
                        QString::fromLatin1(kHint), QMessageBox::Critical);
}

void TFrmDBConnect::btnCloseClick()
{
    done(Closed);
}

void TFrmDBConnect::reject()
{
    // Escape also ends with Closed rather than QDialog's Rejected, matching the Close button.
    done(Closed);
}

void TFrmDBConnect::btnNewDatabaseClick()
{
    const QString title = text("新建数据库", "New database");
    QString path =
        presenter().saveFileName(this, title, ui->edtdbpath->text(), QStringLiteral("karv (*.db)"));
    if (path.isEmpty())
        return;
    // A name without a suffix gets .db ("plant" becomes "plant.db"); one with any suffix is kept
    // as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".db");
    const QFileInfo target(path);
    // An existing empty file is accepted. A non-empty one is refused before any password is asked.
    if (target.exists() && target.size() > 0) {
        presenter().message(this,
                            text("文件已存在，新数据库需要一个新文件。",
                                 "The file already exists; a new database needs a new file."),
                            title, QMessageBox::Critical);
        return;
    }
    QString first, second;
    // Cancelling either prompt returns silently. Emptiness is checked only on the first entry,
    // since the second must equal it.
    if (!presenter().inputText(
            this, title, text("管理员 admin 的密码：", "Password of the administrator admin:"), true, &first))
        return;
    if (first.isEmpty()) {
        presenter().message(this, text("密码不能为空。", "The password must not be empty."), title,
                            QMessageBox::Critical);
        return;
    }
    if (!presenter().inputText(this, title, text("再次输入密码：", "Type the password again:"), true,
                               &second))
        return;
    if (first != second) {
        presenter().message(this, text("两次输入的密码不一致。", "The two passwords differ."), title,
                            QMessageBox::Critical);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        NewDatabase::createSqlite(path, first);
    } catch (const DbError &e) {
        QApplication::restoreOverrideCursor();
        presenter().message(this, e.text(), QString::fromLatin1(kHint), QMessageBox::Critical);
        return;
    }
    QApplication::restoreOverrideCursor();
    // On success the new path goes into the field; the user still connects with the Connect
    // button.
    ui->edtdbpath->setText(path);
}
