#include "framework/ScanToOpen.h"

#include "data/DbError.h"
#include "data/SqlExec.h"
#include "framework/unt_DataModule.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlQuery>

ScanToOpen::ScanToOpen(QLineEdit *box, QVector<Target> targets,
                       std::function<void(const QString &)> otherwise)
    : QObject(box), m_box(box), m_targets(std::move(targets)), m_otherwise(std::move(otherwise))
{
    // Installed on the application after the form's own filter, so this one sees Enter first: the form
    // would take it to move to the next field.
    qApp->installEventFilter(this);
}

ScanToOpen *ScanToOpen::attach(QLineEdit *box, QVector<Target> targets,
                               std::function<void(const QString &text)> otherwise)
{
    return new ScanToOpen(box, std::move(targets), std::move(otherwise));
}

QString ScanToOpen::exactNumber(QSqlDatabase db, const QString &table, const QString &column,
                                const QString &text)
{
    const QString no = text.trimmed();
    if (no.isEmpty())
        return {};
    // Table and column are the program's own names; the text travels bound.
    QSqlQuery q =
        execStatement(db, SqlStatement(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = :no").arg(column, table))
                              .bind(QStringLiteral(":no"), no));
    if (!q.next())
        return {};
    const QString found = q.value(0).toString();
    return q.next() ? QString() : found;
}

bool ScanToOpen::enter()
{
    const QString text = m_box->text().trimmed();
    QString number;
    const Target *target = nullptr;
    try {
        for (const Target &t : std::as_const(m_targets)) {
            number = exactNumber(dm->adocon, t.table, t.column, text);
            if (!number.isEmpty()) {
                target = &t;
                break;
            }
        }
    } catch (const DbError &) {
        // The usual search says what is wrong with the database.
        target = nullptr;
    }
    if (target) {
        target->open(number);
        // Back from the record's screen, ready for the next scan.
        m_box->setFocus();
    } else if (m_otherwise) {
        m_otherwise(text);
    }
    m_box->selectAll();
    return target != nullptr;
}

bool ScanToOpen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
            enter();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
