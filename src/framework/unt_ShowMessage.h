#pragma once

#include <QHash>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QString>

// Message texts and titles by key ("MESSAGE_SAVEOVER") in the current language, read once from
// sys_multiMessage.
class TShowMessage
{
public:
    // Throws DbError when the message table cannot be read.
    explicit TShowMessage(QSqlDatabase db);

    QString MessageText(const QString &key) const;
    QString MessageTitle(const QString &key) const;
    void SetLanguage(int language); // 1 Chinese, 2 English
    int language() const { return m_language; }

    QString RecordCountLabel; // "CONSTRECORDCOUNT"
    QString LoginLabel;       // "CONSTLOGIN"

    // Shows the message of a key with its text and title through the presenter.
    QMessageBox::StandardButton show(QWidget *owner, const QString &key,
                                     QMessageBox::Icon icon = QMessageBox::NoIcon,
                                     QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                     QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) const;
    // Asks a Yes/No question (question icon, No the default); true for Yes.
    bool ask(QWidget *owner, const QString &key) const;

private:
    struct Row {
        QString chnText, engText, chnTitle, engTitle;
    };
    QHash<QString, Row> m_rows; // by upper-cased key
    int m_language = 0;
};

class DbError;
// What an error says to the user: a value refused before it reached the database in the user's words
// (its message key), any other failure in the engine's own text.
QString userText(const DbError &error);
