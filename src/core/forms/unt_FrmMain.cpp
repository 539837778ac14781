/*
 * Builds and runs the program's main window. The constructor adds the status-bar labels, gives
 * each governed button a style icon and a click that goes through openGoverned, wires the other
 * buttons and the find box, then runs FormCreate once for rights, the request banner and the meter
 * reminder. Every showing, including the one after a new login, runs FormShow to redo rights,
 * banner, captions and status-bar text. Handlers run their work through guarded, so a DbError or
 * other std::exception is reported and the window stays usable. governed() is the one table tying
 * right numbers, buttons and form classes together.
 */
#include "core/forms/unt_FrmMain.h"

#include "core/forms/unt_FrmAdminProperty.h"
#include "core/forms/unt_FrmChangePassWord.h"
#include "core/forms/unt_FrmLogin.h"
#include "data/DatabaseBackup.h"
#include "data/DbError.h"
#include "data/Settings.h"
#include "framework/FormOpener.h"
#include "framework/FormRegistry.h"
#include "framework/Presenter.h"
#include "framework/ScanToOpen.h"
#include "framework/WaitCursor.h"
#include "framework/unt_ControlLanguage.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "pm/rules/MeterGeneration.h"
#include "ui_unt_FrmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QSettings>
#include <QStyle>

namespace
{

// Looks a caption up by key, giving an empty string while no message service exists.
QString message(const char *key)
{
    return ShowMessage ? ShowMessage->MessageText(QLatin1String(key)) : QString();
}

// The style draws some of its icons at 16 pixels only, and an icon is never drawn larger than its
// largest picture: those are scaled up, so every button of the main form shows its icon at one size.
QIcon iconOfSize(const QIcon &icon, const QSize &size)
{
    // Picks the widest fixed picture; an icon with no fixed sizes leaves largest empty and is
    // returned unchanged.
    QSize largest;
    for (const QSize &s : icon.availableSizes())
        if (s.width() > largest.width())
            largest = s;
    // Example: an icon whose largest picture is 16x16, for a 32x32 icon size, fails this test, so
    // its 16-pixel pixmap is scaled up to 32x32.
    if (largest.isEmpty() || (largest.width() >= size.width() && largest.height() >= size.height()))
        return icon; // scalable, or large enough
    QIcon scaled;
    // KeepAspectRatio fits a non-square picture inside the size without stretching it.
    scaled.addPixmap(icon.pixmap(largest).scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return scaled;
}

} // namespace

const QVector<TFrmMain::Governed> &TFrmMain::governed()
{
    // Twelve entries with formId 1 to 12; the constructor pairs them by position with its twelve
    // style icons, so an added entry needs an added icon. Ids 11 and 12 are handled in
    // openGoverned without a class-name lookup, which is why the backup's class is empty.
    static const QVector<Governed> list = {
        {1, "btnWorkOrders", "TFrmWorkOrderList"},
        {2, "btnAssets", "TFrmAssetsList"},
        {3, "btnLocations", "TFrmLocationViewList"},
        {4, "btnPreventive", "TFrmPreventiveMaintenance"},
        {5, "sbtnEmployee", "TFrmEmployee"},
        {6, "btnMaterial", "TFrmMaterial"},
        {7, "btnWorkRequest", "TFrmWorkOrderRequestList"},
        {8, "sbtnMasters", "TFrmMaster"},
        {9, "SpeedButton10", "TFrmPurchaseOrder"},
        {10, "btnReports", "TFrmReport"},
        {11, "SpeedButton12", "TFrmAdminProperty"},
        {12, "sbBackup", ""},
    };
    return list;
}

TFrmMain::TFrmMain(QWidget *parent) : QMainWindow(parent), ui(std::make_unique<Ui::TFrmMain>())
{
    ui->setupUi(this);

    // Panel 0: who is signed in; panel 1 stays empty under the notice line.
    for (int i = 0; i < 2; ++i) {
        // Panel 0 gets a 200-pixel minimum and panel 1 takes the remaining stretch, so the
        // hand-placed notice labels sit over panel 1.
        m_panels[i] = new QLabel(ui->StatusBar1);
        m_panels[i]->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
    }
    m_panels[0]->setMinimumWidth(200);
    ui->StatusBar1->addWidget(m_panels[0]);
    ui->StatusBar1->addWidget(m_panels[1], 1);
    // Label4 and Label3 are children of the status bar but not added to its layout, so FormShow
    // places them by hand; their event filter lets this window see hover and clicks on them.
    for (const char *name : {"Label4", "Label3"}) {
        auto *label = new QLabel(ui->StatusBar1);
        label->setObjectName(QLatin1String(name));
        label->installEventFilter(this);
    }
    // The banner is a label with no click signal, so its click is caught in this window's
    // eventFilter.
    ui->lbAllowToWo_Gen->installEventFilter(this);

    const QStyle::StandardPixmap icons[] = {
        QStyle::SP_FileDialogDetailedView,
        QStyle::SP_ComputerIcon,
        QStyle::SP_DirHomeIcon,
        QStyle::SP_BrowserReload,
        QStyle::SP_FileDialogInfoView,
        QStyle::SP_DriveHDIcon,
        QStyle::SP_MessageBoxInformation,
        QStyle::SP_FileDialogListView,
        QStyle::SP_DialogSaveButton,
        QStyle::SP_FileIcon,
        QStyle::SP_DialogApplyButton,
        QStyle::SP_DriveFDIcon,
    };
    // i walks the icons array in step with governed(); both hold twelve entries.
    int i = 0;
    for (const Governed &g : governed()) {
        QAbstractButton *b = button(g.control);
        b->setIcon(iconOfSize(style()->standardIcon(icons[i++]), b->iconSize()));
        // The id is copied into the lambda so each button keeps its own number.
        const int formId = g.formId;
        connect(b, &QAbstractButton::clicked, this, [this, formId] { openGoverned(formId); });
    }
    ui->SpeedButton3->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    ui->sbLogOff->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    ui->SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    ui->SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connect(ui->SpeedButton3, &QAbstractButton::clicked, this, &TFrmMain::SpeedButton3Click);
    connect(ui->sbLogOff, &QAbstractButton::clicked, this, &TFrmMain::sbLogOffClick);
    connect(ui->SpeedButton1, &QAbstractButton::clicked, this, &TFrmMain::SpeedButton1Click);
    connect(ui->SpeedButton2, &QAbstractButton::clicked, this, &TFrmMain::SpeedButton2Click);

    // A scanned or typed number opens its record: an asset, a work order, a part or a location, in that
    // order, each under the right of its list.
    auto opener = [this](int formId, const char *formClass) {
        // Each table gets its own handler; the right of its list is checked at the moment a record
        // is found, with the same true flag that openGoverned passes.
        return [this, formId, formClass](const QString &no) {
            guarded([this, formId, formClass, no] {
                if (dm->HasRight(QString::number(formId), true))
                    FormRegistry::open(QLatin1String(formClass), this, {{QStringLiteral("key"), no}});
            });
        };
    };
    ScanToOpen::attach(
        ui->edtFind,
        {{QStringLiteral("base_assets"), QStringLiteral("AssetNumber"),
          opener(2, "TFrmAssetsMaintain_Maintain")},
         {QStringLiteral("base_workorders"), QStringLiteral("WorkorderNo"),
          opener(1, "TFrmWorkOrderMaintain_Maintain")},
         {QStringLiteral("base_stockcode"), QStringLiteral("StockNo"), opener(6, "TFrmStockCodeMaintain")},
         {QStringLiteral("dict_location"), QStringLiteral("LocationNo"),
          opener(3, "TFrmNewLocation_Maintain")}},
        [this](const QString &text) {
            // This runs when no table holds the number; an empty text shows nothing, so clearing
            // the box stays silent.
            if (!text.isEmpty())
                ShowMessage->show(this, QStringLiteral("MESSAGE_FINDNOTHING"), QMessageBox::Information);
        });

    // The link is read once here, so a changed setting counts from the next start.
    m_webLink = webLink();
    ui->lblCompany->setText(CompanyInfo.CompName);
    // The size is fixed only after the layout has computed its natural size.
    adjustSize();
    setFixedSize(size());
    // FormCreate queries the database, so it runs under guarded: a failure is reported and the
    // window is still built.
    guarded([this] { FormCreate(); });
}

TFrmMain::~TFrmMain() = default;

QAbstractButton *TFrmMain::button(const char *objectName) const
{
    // Searches all descendants by object name and gives null when none matches; the constructor
    // and enableByRights call through the result, so every control named in governed() must exist
    // on the form.
    return findChild<QAbstractButton *>(QLatin1String(objectName));
}

QLabel *TFrmMain::panel(int index) const
{
    // An index outside 0 to 1 gives null.
    return index >= 0 && index < 2 ? m_panels[index] : nullptr;
}

void TFrmMain::guarded(const std::function<void()> &work)
{
    // DbError is caught first and shown nothing more here; any other std::exception shows its
    // what() text with the title Hint; other exception types are not caught.
    try {
        work();
    } catch (const DbError &) {
        // OpenQuery has shown the engine's text in its "Hint" box.
    } catch (const std::exception &e) {
        presenter().message(this, QString::fromUtf8(e.what()), QStringLiteral("Hint"), QMessageBox::Critical);
    }
}

// ------------------------------------------------------------------ creating and showing

void TFrmMain::FormCreate()
{
    // Rights and banner are set here as well as in FormShow, so the window is right before its
    // first showing.
    enableByRights();
    showBanner();
    // Only users with right 4, the preventive-maintenance button's number, are offered the meter
    // reminder.
    if (!dm->HasRight(QStringLiteral("4"), false))
        return;
    int due = 0;
    try {
        due = PmMeterGeneration::metersToRemind(dm->adocon);
    } catch (const DbError &e) {
        // The program still starts; the reminder waits for the next start.
        presenter().message(this, e.text(), QStringLiteral("Hint"), QMessageBox::Warning);
        return;
    }
    // The reminder belongs to the meter forms; without them there is nothing to offer.
    if (due == 0 || !FormRegistry::has(QStringLiteral("TFrmForestPM")))
        return;
    // The due count goes both as the key text and as a number; the generation form opens only when
    // the reminder form ends with Accepted.
    const int answer =
        FormRegistry::open(QStringLiteral("TFrmForestPM"), this,
                           {{QStringLiteral("key"), QString::number(due)}, {QStringLiteral("count"), due}});
    if (answer == QDialog::Accepted)
        FormRegistry::open(QStringLiteral("TFrmPMMeterGeneration"), this);
}

void TFrmMain::enableByRights()
{
    // Each button, the backup included, is enabled by HasRight with flag false for its own formId.
    for (const Governed &g : governed())
        button(g.control)->setEnabled(dm->HasRight(QString::number(g.formId), false));
}

void TFrmMain::showBanner()
{
    // The banner shows only with right 7, the work-request list's number, though the count is read
    // either way.
    ui->lbAllowToWo_Gen->setVisible(dm->HasRight(QStringLiteral("7"), false));
    const QVariant open =
        dm->scalar(SqlStatement("SELECT COUNT(*) FROM wo_WORequest WHERE RequestStatus = 1"));
    // Example: three rows with RequestStatus 1 give "[3]" followed by the message text; a null
    // count reads as 0.
    ui->lbAllowToWo_Gen->setText(QLatin1Char('[') + QString::number(open.toLongLong()) + QLatin1Char(']') +
                                 message("MESSAGE_WOREQUEST_OPENINFOR"));
}

void TFrmMain::FormShow()
{
    showBanner();
    enableByRights();
    if (ControlLanguage)
        ControlLanguage->ApplyToForm(this);
    // The prefix comes from the message service and is empty without it.
    m_panels[0]->setText((ShowMessage ? ShowMessage->LoginLabel : QString()) + CurrentUser.FirstName);
    // A long name widens the panel rather than being cut.
    m_panels[0]->setMinimumWidth(qMax(200, m_panels[0]->sizeHint().width()));
    m_panels[1]->clear();

    // The notice line: the part before the first ":" and the part after it.
    const QString notice = message("MESSAGE_BANQUAN");
    // Example: a notice "A:B" puts "A" in Label4 and "B" in Label3; with no colon Label4 is empty
    // and Label3 takes the whole notice.
    const int colon = notice.indexOf(QLatin1Char(':'));
    auto *label4 = ui->StatusBar1->findChild<QLabel *>(QStringLiteral("Label4"));
    auto *label3 = ui->StatusBar1->findChild<QLabel *>(QStringLiteral("Label3"));
    label4->setText(colon < 0 ? QString() : notice.left(colon));
    label3->setText(colon < 0 ? notice : notice.mid(colon + 1));
    label4->adjustSize();
    label3->adjustSize();
    // Fixed pixels: Label4 starts at 204, just past panel 0's 200-pixel minimum, and Label3 starts
    // 20 pixels after Label4 ends, since 204 + width + 20 = width + 224.
    label4->move(204, 5);
    label3->move(label4->width() + 224, 5);
    // The tooltip carries the link only when webLink accepted it.
    label3->setToolTip(m_webLink.isValid() ? m_webLink.toString() : QString());
    // Raised so the hand-placed labels are drawn above their sibling panels.
    label4->raise();
    label3->raise();
}

void TFrmMain::showEvent(QShowEvent *event)
{
    // The base handler runs first; FormShow then refreshes on every showing, including the show()
    // after a new login.
    QMainWindow::showEvent(event);
    guarded([this] { FormShow(); });
}

bool TFrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // release is true only for a left-button release; other buttons do nothing on either label.
    const bool release = event->type() == QEvent::MouseButtonRelease &&
                         static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    if (watched == ui->lbAllowToWo_Gen && release) {
        lbAllowToWo_GenClick();
        return true;
    }
    // Hover styling and clicks on Label3 happen only while a valid link exists; without one it
    // stays plain text.
    if (watched->objectName() == QLatin1String("Label3") && m_webLink.isValid()) {
        auto *label = static_cast<QLabel *>(watched);
        switch (event->type()) {
        case QEvent::Enter:
            label->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
            label->setCursor(Qt::PointingHandCursor);
            break;
        case QEvent::Leave:
            label->setStyleSheet(QStringLiteral("color: black; text-decoration: none;"));
            break;
        case QEvent::MouseButtonRelease:
            // Any other button's release falls through to the base filter.
            if (release) {
                Label3Click();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ------------------------------------------------------------------ the governed functions

void TFrmMain::openGoverned(int formId)
{
    guarded([this, formId] {
        // Rights are read again: a grant withdrawn since the window was shown counts at once.
        if (!dm->HasRight(QString::number(formId), true)) {
            // Refreshes every button, so the one just refused greys out.
            enableByRights();
            return;
        }
        // Ids 11 and 12 skip FormRegistry: the property form is opened directly and the backup has
        // no form class.
        if (formId == 11) {
            openForm<TFrmAdminProperty>(this, this);
            return;
        }
        if (formId == 12) {
            sbBackupClick();
            return;
        }
        // Any other id found in governed() opens its class by name; an id not in the table opens
        // nothing.
        for (const Governed &g : governed())
            if (g.formId == formId)
                FormRegistry::open(QLatin1String(g.formClass), this);
    });
}

// Each named handler passes its button's number from governed(); the constructor's own connections
// call openGoverned directly.
void TFrmMain::btnWorkOrdersClick()
{
    openGoverned(1);
}
void TFrmMain::btnAssetsClick()
{
    openGoverned(2);
}
void TFrmMain::btnLocationsClick()
{
    openGoverned(3);
}
void TFrmMain::btnPreventiveClick()
{
    openGoverned(4);
}
void TFrmMain::sbtnEmployeeClick()
{
    openGoverned(5);
}
void TFrmMain::btnMaterialClick()
{
    openGoverned(6);
}
void TFrmMain::btnWorkRequestClick()
{
    openGoverned(7);
}
void TFrmMain::sbtnMastersClick()
{
    openGoverned(8);
}
void TFrmMain::SpeedButton10Click()
{
    openGoverned(9);
}
void TFrmMain::btnReportsClick()
{
    openGoverned(10);
}
void TFrmMain::SpeedButton12Click()
{
    openGoverned(11);
}

void TFrmMain::sbBackupClick()
{
    const QFileInfo current(DatabasePath);
    // Example: "/data/plant.db" suggests "/data/plant-backup-" plus the day as yyyyMMdd plus
    // ".db"; a name with no suffix gets ".backup", and a relative path is suggested in the home
    // folder.
    const QString suffix = current.suffix().isEmpty() ? QStringLiteral("backup") : current.suffix();
    const QString suggested =
        QDir(current.isAbsolute() ? current.absolutePath() : QDir::homePath())
            .filePath(current.completeBaseName() + QStringLiteral("-backup-") +
                      QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('.') + suffix);
    const QString target = presenter().saveFileName(this, ui->sbBackup->text(), suggested,
                                                    QStringLiteral("karv backup (*.%1);;* (*)").arg(suffix));
    // An empty answer means the save dialog was cancelled, so nothing happens.
    if (target.isEmpty())
        return;
    QString why;
    BackupResult result = BackupResult::Failed;
    {
        // A large database takes a while: its copy shows how far it is and can be cancelled.
        QProgressDialog progress(this);
        progress.setObjectName(QStringLiteral("dlgBackupProgress"));
        progress.setWindowModality(Qt::WindowModal);
        // The dialog appears only if the copy lasts over 800 ms; with autoClose and autoReset off,
        // reaching 1000 neither hides nor resets it before the block ends.
        progress.setMinimumDuration(800);
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        progress.setLabelText(ui->sbBackup->text());
        // Progress is counted in thousandths.
        progress.setRange(0, 1000);
        progress.setValue(0);
        // The wait cursor and the progress dialog both end with this block, before the result
        // message is shown.
        WaitCursor wait;
        result = DatabaseBackup::run(
            dm->adocon, dm->dialect(), DatabasePath, target,
            [&progress](qint64 done, qint64 total) {
                // Example: 250 of 1000 bytes done gives 250; std::min keeps a done larger than
                // total at 1000.
                if (total > 0)
                    progress.setValue(int(std::min<qint64>(1000, done * 1000 / total)));
                else
                    progress.setRange(0, 0); // the size is known only at the end
                // processEvents lets the Cancel button be pressed during the copy; the returned
                // value, the negation of wasCanceled, tells run whether to go on.
                QApplication::processEvents();
                return !progress.wasCanceled();
            },
            &why);
    }
    if (result == BackupResult::Cancelled)
        return; // nothing was written
    const bool done = result == BackupResult::Done;
    const QString key =
        done ? QStringLiteral("MESSAGE_DB_BACKUPOK") : QStringLiteral("MESSAGE_DB_BACKUPFAIL");
    // When the backup fails, run's reason is added below the message text if it gave one.
    QString text = ShowMessage ? ShowMessage->MessageText(key) : QString();
    if (!done && !why.isEmpty())
        text += QStringLiteral("\n\n") + why;
    // Success shows no icon, failure the critical icon.
    presenter().message(this, text, ShowMessage ? ShowMessage->MessageTitle(key) : QString(),
                        done ? QMessageBox::NoIcon : QMessageBox::Critical);
}

// ------------------------------------------------------------------ the other buttons

void TFrmMain::SpeedButton3Click()
{
    guarded([this] { openForm<TFrmChangePassWord>(this, this); });
}

void TFrmMain::sbLogOffClick()
{
    // The main window hides while the login dialog runs in its place.
    hide();
    int result = 0;
    {
        // The dialog is destroyed at the end of this block, before the window shows again.
        TFrmLogin login;
        // Its closing must not count as the last window closing: the main window comes back.
        login.setAttribute(Qt::WA_QuitOnClose, false);
        result = presenter().execDialog(&login);
    }
    if (result == TFrmLogin::LoggedIn) {
        show(); // FormShow applies the new user's rights
        return;
    }
    // Exit on the login dialog closes the main window, and closeEvent then ends the program.
    close();
}

void TFrmMain::closeEvent(QCloseEvent *event)
{
    // quit runs only when the close was accepted, so a handler that ignores the event keeps the
    // program running.
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        QCoreApplication::quit();
}

void TFrmMain::SpeedButton1Click()
{
    close();
}

QString TFrmMain::helpIndexPath()
{
    const QString index = QStringLiteral("index.html");
    // An installed program reads its own manual, also on the machine it was built on.
    const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                              QStringLiteral("/../share/karv/docs/") + index);
#ifdef KARV_SOURCE_DOCS
    // KARV_SOURCE_DOCS is defined at build time; the source tree's manual is used only when the
    // installed one is missing and the source one exists.
    const QString source = QDir(QStringLiteral(KARV_SOURCE_DOCS)).filePath(index);
    if (!QFileInfo::exists(installed) && QFileInfo::exists(source))
        return source;
#endif
    // With neither present the installed path is returned, and the help button reports it as
    // missing.
    return installed;
}

void TFrmMain::SpeedButton2Click()
{
    const QString path = helpIndexPath();
    // The path is shown in the message so the user can look for the manual there.
    if (!QFileInfo::exists(path)) {
        presenter().message(this, message("MESSAGE_HELPNOTFOUND") + QStringLiteral("\n") + path,
                            ShowMessage ? ShowMessage->MessageTitle(QStringLiteral("MESSAGE_HELPNOTFOUND"))
                                        : QString(),
                            QMessageBox::Information);
        return;
    }
    // A desktop without a browser: say where the manual is, so it can be opened by hand.
    if (!presenter().openUrl(QUrl::fromLocalFile(path)))
        presenter().message(this, message("MESSAGE_HELPNOBROWSER") + QStringLiteral("\n") + path,
                            ShowMessage ? ShowMessage->MessageTitle(QStringLiteral("MESSAGE_HELPNOBROWSER"))
                                        : QString(),
                            QMessageBox::Information);
}

QUrl TFrmMain::webLink()
{
    // Read fresh on each call; the value is trimmed and parsed in strict mode, so a malformed
    // address comes out invalid.
    const QSettings ini(Settings::connectionIniPath(), QSettings::IniFormat);
    const QUrl url(ini.value(QStringLiteral("connection/weblink")).toString().trimmed(), QUrl::StrictMode);
    // Only a web address: the setting must not start local programs or files.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
        url.host().isEmpty())
        return {};
    return url;
}

void TFrmMain::Label3Click()
{
    // m_webLink already holds only an http or https address with a host, as webLink checked.
    if (m_webLink.isValid())
        presenter().openUrl(m_webLink);
}

void TFrmMain::lbAllowToWo_GenClick()
{
    guarded([this] {
        // The same right 7 as the work-request button; the list opens limited to open requests.
        if (!dm->HasRight(QStringLiteral("7"), true))
            return;
        FormRegistry::open(QStringLiteral("TFrmWorkOrderRequestList"), this,
                           {{QStringLiteral("OpenRequestsOnly"), true}});
    });
}
