#pragma once

#include <QMainWindow>
#include <QUrl>
#include <functional>
#include <memory>

class QAbstractButton;
class QLabel;
namespace Ui
{
class TFrmMain;
}

// The application's main window and hub: one button per work area, enabled by the user's rights,
// the banner of new work requests, password, log out, backup, help and exit.
class TFrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrmMain(QWidget *parent = nullptr);
    ~TFrmMain() override;

    // The governed functions: right number (formid) and the control that starts each.
    struct Governed {
        int formId;
        const char *control;
        const char *formClass; // the form it opens; empty for the backup
    };
    static const QVector<Governed> &governed();

    QAbstractButton *button(const char *objectName) const;
    QLabel *panel(int index) const;
    // Where the help button looks for the manual's first page.
    static QString helpIndexPath();
    // The address behind Label3: the "weblink" setting, when it is a web address.
    static QUrl webLink();

    void btnWorkOrdersClick();
    void btnAssetsClick();
    void btnLocationsClick();
    void btnPreventiveClick();
    void sbtnEmployeeClick();
    void btnMaterialClick();
    void btnWorkRequestClick();
    void sbtnMastersClick();
    void SpeedButton10Click();
    void btnReportsClick();
    void SpeedButton12Click();
    void sbBackupClick();
    void SpeedButton3Click();
    void sbLogOffClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void lbAllowToWo_GenClick();
    void Label3Click();

protected:
    // Each time the window shows: banner, rights, captions, status bar, notice line.
    void FormShow();
    void showEvent(QShowEvent *event) override;
    // Closing the main window ends the program, whatever other windows are about.
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void enableByRights();
    void showBanner();
    void openGoverned(int formId);
    // Runs a handler's work; an error shows its text and the window comes back.
    void guarded(const std::function<void()> &work);

    std::unique_ptr<Ui::TFrmMain> ui;
    QLabel *m_panels[2] = {nullptr, nullptr};
    QUrl m_webLink;
};
