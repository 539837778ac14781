#pragma once

#include <QMessageBox>
#include <QString>
#include <QUrl>

class QDialog;
class QWidget;

// Everything that waits for the user or hands work to the desktop goes through here, so tests
// can read what was shown and answer without a real modal window.
class Presenter
{
public:
    virtual ~Presenter() = default;

    virtual QMessageBox::StandardButton
    message(QWidget *owner, const QString &text, const QString &title, QMessageBox::Icon icon,
            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) = 0;
    // One box for a failure: what it means in the user's words, the engine's own text under
    // "Show Details" of the same box.
    virtual void failure(QWidget *owner, const QString &text, const QString &title,
                         const QString &details) = 0;
    // Empty result: the user cancelled.
    virtual QString saveFileName(QWidget *owner, const QString &caption, const QString &directory,
                                 const QString &filter) = 0;
    virtual QString openFileName(QWidget *owner, const QString &caption, const QString &directory,
                                 const QString &filter) = 0;
    // A line of text (password = masked). Returns false when cancelled.
    virtual bool inputText(QWidget *owner, const QString &title, const QString &label, bool password,
                           QString *text) = 0;
    virtual bool openUrl(const QUrl &url) = 0;
    // Runs a child form modally and returns its result.
    virtual int execDialog(QDialog *dialog) = 0;
};

// The presenter in force (the desktop one unless a test installed its own).
Presenter &presenter();
// Installs a presenter (not owned); nullptr restores the desktop one.
void setPresenter(Presenter *p);
