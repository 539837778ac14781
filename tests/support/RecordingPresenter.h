#pragma once

#include "framework/Presenter.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QUrl>
#include <functional>

// A presenter for tests: records every message, answers questions from a queue (Yes when empty),
// returns queued file names, and runs child forms through a callback instead of a modal loop.
class RecordingPresenter : public Presenter
{
public:
    struct Shown {
        QString text;
        QString title;
        QMessageBox::Icon icon;
        QString details; // the engine's text under "Show Details"
    };

    RecordingPresenter() { setPresenter(this); }
    ~RecordingPresenter() override { setPresenter(nullptr); }

    QList<Shown> shown;
    QList<QMessageBox::StandardButton> answers;
    QStringList fileNames;
    QStringList inputs; // answers of inputText; cancelled when empty
    QList<QUrl> openedUrls;
    bool urlOpens = true; // false: as a desktop without a program for the address
    // Called for every child form; returns its result. Default: Rejected without showing it.
    std::function<int(QDialog *)> onDialog;
    QStringList dialogNames;

    QMessageBox::StandardButton message(QWidget *, const QString &text, const QString &title,
                                        QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton) override
    {
        shown.append({text, title, icon, {}});
        if (!answers.isEmpty())
            return answers.takeFirst();
        if (buttons & QMessageBox::Yes)
            return QMessageBox::Yes;
        return QMessageBox::Ok;
    }
    void failure(QWidget *, const QString &text, const QString &title, const QString &details) override
    {
        shown.append({text, title, QMessageBox::Critical, details});
    }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }
    bool inputText(QWidget *, const QString &, const QString &, bool, QString *text) override
    {
        if (inputs.isEmpty())
            return false;
        *text = inputs.takeFirst();
        return true;
    }
    bool openUrl(const QUrl &url) override
    {
        openedUrls.append(url);
        return urlOpens;
    }
    int execDialog(QDialog *dialog) override
    {
        dialogNames << dialog->objectName();
        return onDialog ? onDialog(dialog) : QDialog::Rejected;
    }

    QStringList texts() const
    {
        QStringList t;
        for (const Shown &s : shown)
            t << s.text;
        return t;
    }
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
    void clear() { shown.clear(); }
};
