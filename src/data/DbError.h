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

    const QString &text() const { return m_text; }
    const QSqlError &sqlError() const { return m_error; }

    static QString errorText(const QSqlError &error)
    {
        const QString db = error.databaseText().trimmed();
        return db.isEmpty() ? error.text().trimmed() : db;
    }

private:
    QString m_text;
    QSqlError m_error;
};
