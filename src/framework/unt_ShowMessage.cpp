/*
 * Loads every row of sys_multiMessage into a hash keyed by the upper-cased message number. It then
 * serves the Chinese or English text and title of a key in the language SetLanguage chose. Lookups
 * ignore case and strip surrounding blanks and control characters. Any language other than 1 or 2,
 * or an unknown key, gives an empty string. show and ask pass text and title to the presenter, and
 * userText prefers a message-table text over an error's own text.
 */
#include "framework/unt_ShowMessage.h"

#include "data/DbError.h"
#include "framework/Presenter.h"
#include "framework/unt_DataModule.h"

#include <QSqlQuery>

namespace
{
// Leading and trailing blanks and control characters go.
QString cleaned(const QString &s)
{
    // Trims from both ends at once. A string made only of blanks and line breaks meets b == e and
    // returns empty.
    int b = 0, e = s.size();
    while (b < e && (s.at(b).isSpace() || s.at(b).category() == QChar::Other_Control))
        ++b;
    while (e > b && (s.at(e - 1).isSpace() || s.at(e - 1).category() == QChar::Other_Control))
        --e;
    return s.mid(b, e - b);
}
} // namespace

TShowMessage::TShowMessage(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "SELECT MsgNO, chnCaption, engCaption, chnCaption_hint, engCaption_hint FROM sys_multiMessage")))
        throw DbError(q.lastError());
    while (q.next()) {
        // A later row whose key upper-cases to the same string replaces the earlier one, since
        // insert overwrites.
        m_rows.insert(q.value(0).toString().toUpper(), Row{q.value(1).toString(), q.value(2).toString(),
                                                           q.value(3).toString(), q.value(4).toString()});
    }
}

QString TShowMessage::MessageText(const QString &key) const
{
    if (m_language != 1 && m_language != 2)
        return {};
    const auto it = m_rows.constFind(key.toUpper());
    if (it == m_rows.constEnd())
        return {};
    return cleaned(m_language == 1 ? it->chnText : it->engText);
}

QString TShowMessage::MessageTitle(const QString &key) const
{
    if (m_language != 1 && m_language != 2)
        return {};
    const auto it = m_rows.constFind(key.toUpper());
    if (it == m_rows.constEnd())
        return {};
    return cleaned(m_language == 1 ? it->chnTitle : it->engTitle);
}

void TShowMessage::SetLanguage(int language)
{
    m_language = language;
    // The two labels are cached here, so they follow a language change only through SetLanguage.
    // Before the first call, m_language is 0 and both would read empty.
    RecordCountLabel = MessageText(QStringLiteral("CONSTRECORDCOUNT"));
    LoginLabel = MessageText(QStringLiteral("CONSTLOGIN"));
}

QMessageBox::StandardButton TShowMessage::show(QWidget *owner, const QString &key, QMessageBox::Icon icon,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton) const
{
    return presenter().message(owner, MessageText(key), MessageTitle(key), icon, buttons, defaultButton);
}

bool TShowMessage::ask(QWidget *owner, const QString &key) const
{
    return show(owner, key, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

QString userText(const DbError &error)
{
    // With no message key, no message table, or a key without text in the current language, the
    // engine's text is returned.
    if (!error.messageKey().isEmpty() && ShowMessage) {
        const QString text = ShowMessage->MessageText(error.messageKey());
        if (!text.isEmpty())
            return text;
    }
    return error.text();
}
