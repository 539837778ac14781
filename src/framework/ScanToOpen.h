#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <functional>

class QLineEdit;

// A find box that a hand scanner types into: the scanner types a label's number and Enter. On Enter a
// text that is exactly one record's number (trimmed, compared as the number column compares) opens that
// record's screen, as a double-click on its row would; any other text goes to `otherwise` (the box's
// usual search). The text stays selected afterwards, so the next scan replaces it.
class ScanToOpen : public QObject
{
    Q_OBJECT
public:
    // A kind of record the box opens: its table and number column, and how its screen opens.
    struct Target {
        QString table;
        QString column;
        std::function<void(const QString &number)> open;
    };

    // Attaches to the box (which owns the helper). Targets are tried in their order; the first with a
    // record of that number wins.
    static ScanToOpen *attach(QLineEdit *box, QVector<Target> targets,
                              std::function<void(const QString &text)> otherwise);

    // The stored number of the one record of the table whose number is the text; empty when there is
    // none (or the text is empty). Throws DbError.
    static QString exactNumber(QSqlDatabase db, const QString &table, const QString &column,
                               const QString &text);

    // What Enter does; true when a record was opened.
    bool enter();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ScanToOpen(QLineEdit *box, QVector<Target> targets, std::function<void(const QString &)> otherwise);
    QLineEdit *m_box;
    QVector<Target> m_targets;
    std::function<void(const QString &)> m_otherwise;
};
