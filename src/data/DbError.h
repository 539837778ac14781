#pragma once

#include <QSqlError>
#include <QString>
#include <stdexcept>

// A database (or conversion) failure carried up to the handler that started the work.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &text, const QSqlError &error = QSqlError())
        : std::runtime_error(text.toStdString()), m_text(text), m_error(error)
    {
    }
    explicit DbError(const QSqlError &error) : DbError(errorText(error), error) {}

    // A value the database cannot hold, refused before it was sent: the message key says why in the
    // user's words ("MESSAGE_INPUT_OUTOFRANGE"); text() says it in English for logs and tools.
    static DbError refused(const QString &messageKey, const QString &text)
    {
        DbError e(text);
        e.m_key = messageKey;
        return e;
    }

    const QString &text() const { return m_text; }
    const QSqlError &sqlError() const { return m_error; }
    const QString &messageKey() const { return m_key; }

    static QString errorText(const QSqlError &error)
    {
        const QString db = error.databaseText().trimmed();
        return db.isEmpty() ? error.text().trimmed() : db;
    }

private:
    QString m_text;
    QSqlError m_error;
    QString m_key;
};
