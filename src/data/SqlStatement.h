#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <utility>

// SQL text with its bound values. Every value from a user, a file or another row travels
// as a binding, never as text pasted into the SQL.
struct SqlStatement {
    QString sql;
    QVector<std::pair<QString, QVariant>> bindings; // placeholder (":name") and value

    SqlStatement() = default;
    SqlStatement(const char *text) : sql(QString::fromUtf8(text)) {}
    SqlStatement(QString text) : sql(std::move(text)) {}

    SqlStatement &bind(const QString &placeholder, const QVariant &value)
    {
        bindings.append({placeholder, value});
        return *this;
    }
    // Appends a fragment to the SQL (a condition of a search, say) with the fragment's own bindings.
    SqlStatement &append(const SqlStatement &other)
    {
        sql += other.sql;
        bindings += other.bindings;
        return *this;
    }
    SqlStatement &operator+=(const QString &text)
    {
        sql += text;
        return *this;
    }
};

// " AND column IN (:p0,:p1,…)" with one bound value per key; an empty statement for no keys. The
// placeholders are new for every call, so several conditions can go into one statement.
SqlStatement inCondition(const QString &column, const QStringList &keys);

// A LIKE pattern that takes %, _ and \ as themselves (to go with ESCAPE '\'), found anywhere in the
// column's text: what a user types in a search box is searched for as typed, on both engines.
QString containsPattern(const QString &text);
// The same, found at the start of the column's text.
QString startsWithPattern(const QString &text);
// " AND column LIKE :p ESCAPE '\'" with the text found anywhere; an empty statement for empty text.
// The placeholder is new for every call.
SqlStatement likeCondition(const QString &column, const QString &text);
// The text after LIKE: a placeholder and the escape clause.
QString likeOperand(const QString &placeholder);
