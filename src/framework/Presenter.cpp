#include "framework/Presenter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QMimeDatabase>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

namespace
{

// The desktop launches its opener detached and counts that as success even when nothing can show
// the file; asked first, a desktop without a program for the file's type is found out.
bool desktopOpens(const QString &path)
{
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty())
        return true; // nothing to ask: leave it to the desktop
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    if (type == QLatin1String("text/html"))
        return true; // without a registered program the opener still tries the web browsers
    QProcess p;
    p.start(query, {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!p.waitForFinished(5000))
        return true;
    return !p.readAllStandardOutput().trimmed().isEmpty();
}

// Runs the dialog modally in a loop of its own rather than QDialog::exec(): hiding a dialog that is
// in exec() ends its loop, and a form must keep its loop while it steps back for a form it opened.
// The loop ends when the dialog finishes (accept, reject, Escape, its close button) or is deleted.
int runModal(QDialog *dialog)
{
    QPointer<QDialog> guard(dialog);
    QEventLoop loop;
    bool ended = false;
    const auto end = [&ended, &loop] {
        ended = true;
        loop.quit();
    };
    QObject::connect(dialog, &QDialog::finished, &loop, end);
    QObject::connect(dialog, &QObject::destroyed, &loop, end);
    const bool wasShowModal = dialog->testAttribute(Qt::WA_ShowModal);
    dialog->setAttribute(Qt::WA_ShowModal, true);
    dialog->setResult(0);
    dialog->show();
    if (!ended)
        loop.exec(QEventLoop::DialogExec);
    if (!guard)
        return QDialog::Rejected;
    dialog->setAttribute(Qt::WA_ShowModal, wasShowModal);
    return dialog->result();
}

class DesktopPresenter : public Presenter
{
public:
    QMessageBox::StandardButton message(QWidget *owner, const QString &text, const QString &title,
                                        QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override
    {
        QMessageBox box(icon, title, text, buttons, owner ? owner : QApplication::activeWindow());
        if (defaultButton != QMessageBox::NoButton)
            box.setDefaultButton(defaultButton);
        return QMessageBox::StandardButton(box.exec());
    }

    void failure(QWidget *owner, const QString &text, const QString &title, const QString &details) override
    {
        QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok,
                        owner ? owner : QApplication::activeWindow());
        if (!details.isEmpty() && details != text)
            box.setDetailedText(details);
        box.exec();
    }

    QString saveFileName(QWidget *owner, const QString &caption, const QString &directory,
                         const QString &filter) override
    {
        return QFileDialog::getSaveFileName(owner, caption, directory, filter);
    }

    QString openFileName(QWidget *owner, const QString &caption, const QString &directory,
                         const QString &filter) override
    {
        return QFileDialog::getOpenFileName(owner, caption, directory, filter);
    }

    bool inputText(QWidget *owner, const QString &title, const QString &label, bool password,
                   QString *text) override
    {
        bool ok = false;
        const QString value =
            QInputDialog::getText(owner, title, label, password ? QLineEdit::Password : QLineEdit::Normal,
                                  text ? *text : QString(), &ok);
        if (ok && text)
            *text = value;
        return ok;
    }

    bool openUrl(const QUrl &url) override
    {
        if (url.isLocalFile() && !desktopOpens(url.toLocalFile()))
            return false;
        return QDesktopServices::openUrl(url);
    }

    int execDialog(QDialog *dialog) override { return runModal(dialog); }
};

DesktopPresenter g_desktop;
Presenter *g_current = nullptr;

} // namespace

Presenter &presenter()
{
    return g_current ? *g_current : g_desktop;
}

void setPresenter(Presenter *p)
{
    g_current = p;
}
