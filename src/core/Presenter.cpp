/*
 * Routes each modal interaction (message boxes, file and text prompts, opening URLs, running
 * dialogs) through one Presenter. presenter() returns the one installed with setPresenter, or a
 * built-in one backed by the standard Qt dialogs when none is installed. Passing nullptr restores
 * the built-in one. An installed presenter is not owned here, so it must outlive its installation.
 */
#include "Presenter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>

namespace {

class DesktopPresenter : public Presenter
{
public:
    QMessageBox::StandardButton message(QWidget *owner, const QString &text, const QString &title,
                                        QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override
    {
        // A null owner falls back to the active window, so the box is still parented when a window
        // is active. exec returns the standard button that was clicked.
        QMessageBox box(icon, title, text, buttons, owner ? owner : QApplication::activeWindow());
        if (defaultButton != QMessageBox::NoButton)
            box.setDefaultButton(defaultButton);
        return QMessageBox::StandardButton(box.exec());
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
        // *text is both the initial value shown and the output. It is overwritten only when the
        // user confirms, and a null pointer starts the prompt empty.
        const QString value = QInputDialog::getText(owner, title, label,
                                                    password ? QLineEdit::Password : QLineEdit::Normal,
                                                    text ? *text : QString(), &ok);
        if (ok && text)
            *text = value;
        return ok;
    }

    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }

    int execDialog(QDialog *dialog) override { return dialog->exec(); }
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
