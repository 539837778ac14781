/*
 * Loads the rows a karv database relies on from bundled resources: seed SQL files run as
 * statements, and tab-separated message and caption files are added row by row where the database
 * lacks the key. Keys are compared upper-cased, so rows that differ only in letter case count as
 * one. Once refresh has run, karv_schema.reference_hash holds a SHA-256 digest of the bundled
 * message and caption files. isCurrent and refreshIfChanged compare that digest with the one of
 * the files now bundled to decide whether refresh is due. A failed read or statement throws
 * DbError.
 */
#include "data/schema/ReferenceData.h"

#include "data/DbError.h"
#include "data/TransactionGuard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <QVariantList>

namespace
{

QString resourceText(const QString &path)
{
    QFile f(path);
    // Paths are Qt resource paths; a file that cannot be opened throws rather than giving empty
    // data.
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Missing reference data %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

QString unescape(QString s)
{
    // Only the two-character sequences backslash-n and backslash-t become a newline and a tab, so
    // a cell can carry them although lines and cells are split on those characters.
    s.replace(QLatin1String("\\n"), QLatin1String("\n"));
    s.replace(QLatin1String("\\t"), QLatin1String("\t"));
    return s;
}

// Rows of every .tsv file of a resource folder, header line skipped, cells unescaped.
QVector<QStringList> tsvRows(const QString &folder, int columns, QByteArray *digest = nullptr)
{
    QVector<QStringList> rows;
    // Name order keeps the per-file hashes appended in the same order on every run, so the
    // combined digest is stable.
    QStringList files = QDir(folder).entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const QString text = resourceText(folder + QLatin1Char('/') + file);
        if (digest)
            *digest += QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
        const QStringList lines = text.split(QLatin1Char('\n'));
        // i starts at 1 to skip the header line; i + 1 in the error is the file's 1-based line
        // number.
        for (int i = 1; i < lines.size(); ++i) {
            QString line = lines.at(i);
            // A file saved with CRLF endings keeps a '\r' after splitting on '\n'.
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            QStringList cells = line.split(QLatin1Char('\t'));
            // More cells than columns is an error; fewer are padded, e.g. a message row holding
            // only a key and one text gets three empty cells, which cell() later binds as NULL.
            if (cells.size() > columns)
                throw DbError(QStringLiteral("%1/%2 line %3: %4 cells, expected %5")
                                  .arg(folder, file)
                                  .arg(i + 1)
                                  .arg(cells.size())
                                  .arg(columns));
            while (cells.size() < columns)
                cells << QString();
            for (QString &c : cells)
                c = unescape(c);
            rows.append(cells);
        }
    }
    return rows;
}

void exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    // The error carries the first 300 characters of the statement so that a failing seed statement
    // can be found.
    if (!q.exec(sql))
        throw DbError(DbError::errorText(q.lastError()) + QStringLiteral("\n") + sql.left(300),
                      q.lastError());
}

QVariant cell(const QString &text)
{
    // An empty cell becomes a NULL of string type, so the column stores NULL rather than an empty
    // string.
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

QString bundledDigest()
{
    QByteArray d;
    // The rows are parsed and thrown away: only the digest is kept, but a malformed file throws
    // here just as it would in refresh.
    tsvRows(QStringLiteral(":/schema/messages"), 5, &d);
    tsvRows(QStringLiteral(":/schema/captions"), 8, &d);
    // A hash of the two files' hashes, as 64 hex characters, the width of the reference_hash
    // column.
    return QString::fromLatin1(QCryptographicHash::hash(d, QCryptographicHash::Sha256).toHex());
}

QString storedDigest(QSqlDatabase db)
{
    QSqlQuery q(db);
    // No karv_schema row throws; a NULL hash, as createDatabase first stores it, reads as an empty
    // string and never equals the hex digest.
    if (!q.exec(QStringLiteral("SELECT reference_hash FROM karv_schema")) || !q.next())
        throw DbError(q.lastError());
    return q.value(0).toString();
}

} // namespace

namespace ReferenceData
{

void seedFixed(QSqlDatabase db)
{
    // Every .sql file of the seed folder, in name order; statements end at a line holding only ";".
    const QString folder = QStringLiteral(":/schema/seed");
    for (const QString &file : QDir(folder).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QString current;
        for (const QString &line : resourceText(folder + QLatin1Char('/') + file).split(QLatin1Char('\n'))) {
            if (line.trimmed() == QLatin1String(";")) {
                if (!current.trimmed().isEmpty())
                    exec(db, current);
                current.clear();
            } else if (!line.trimmed().startsWith(QLatin1String("--"))) {
                current += line + QLatin1Char('\n');
            }
        }
        // A last statement without a closing ";" line still runs.
        if (!current.trimmed().isEmpty())
            exec(db, current);
    }
}

void refresh(QSqlDatabase db)
{
    // Messages: by key.
    QSet<QString> keys;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Stored keys are gathered upper-cased, so a bundled key that differs only in case from a
        // stored one is not added again.
        if (!q.exec(QStringLiteral("SELECT MsgNO FROM sys_multiMessage")))
            throw DbError(q.lastError());
        while (q.next())
            keys.insert(q.value(0).toString().toUpper());
    }
    QSqlQuery insertMessage(db);
    insertMessage.prepare(QStringLiteral("INSERT INTO sys_multiMessage (MsgNO, chnCaption, engCaption, "
                                         "chnCaption_hint, engCaption_hint) VALUES (:k, :c, :e, :ch, :eh)"));
    for (const QStringList &r : tsvRows(QStringLiteral(":/schema/messages"), 5)) {
        // Adding each inserted key to the set means a key repeated in the bundled files is
        // inserted once, from the first file in name order.
        if (r.at(0).isEmpty() || keys.contains(r.at(0).toUpper()))
            continue;
        keys.insert(r.at(0).toUpper());
        insertMessage.bindValue(QStringLiteral(":k"), r.at(0));
        insertMessage.bindValue(QStringLiteral(":c"), cell(r.at(1)));
        insertMessage.bindValue(QStringLiteral(":e"), cell(r.at(2)));
        insertMessage.bindValue(QStringLiteral(":ch"), cell(r.at(3)));
        insertMessage.bindValue(QStringLiteral(":eh"), cell(r.at(4)));
        if (!insertMessage.exec())
            throw DbError(insertMessage.lastError());
    }

    // Captions: kind C (control) or G (grid column), by form, control and position.
    QSet<QString> controls, gridColumns;
    auto load = [&db](const QString &sql, QSet<QString> &into) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(sql))
            throw DbError(q.lastError());
        // Keys take the form FORM|CONTROL|index, with the index normalised through toInt so that
        // they match the keys built from the TSV rows.
        while (q.next())
            into.insert(q.value(0).toString().toUpper() + QLatin1Char('|') + q.value(1).toString().toUpper() +
                        QLatin1Char('|') + QString::number(q.value(2).toInt()));
    };
    load(QStringLiteral("SELECT FromName, ControlName, \"index\" FROM sys_NormalControlLanguage"), controls);
    load(QStringLiteral("SELECT FromName, ControlName, \"index\" FROM sys_NormalControlLanguage_GridDetail"),
         gridColumns);
    QSqlQuery insertControl(db), insertColumn(db);
    insertControl.prepare(QStringLiteral(
        "INSERT INTO sys_NormalControlLanguage (FromName, ControlName, \"index\", CN_Caption, EN_Caption, "
        "CN_Hint, EN_Hint) VALUES (:f, :c, :i, :cn, :en, :cnh, :enh)"));
    insertColumn.prepare(
        QStringLiteral("INSERT INTO sys_NormalControlLanguage_GridDetail (FromName, ControlName, "
                       "\"index\", CN_Caption, EN_Caption) VALUES (:f, :c, :i, :cn, :en)"));
    for (const QStringList &r : tsvRows(QStringLiteral(":/schema/captions"), 8)) {
        // Only "G" in any case, spaces ignored, goes to the grid table; any other value, empty
        // included, goes to the control table.
        const bool grid = r.at(0).trimmed().toUpper() == QLatin1String("G");
        // A non-numeric position reads as 0, both in the key and in the bound value.
        const int index = r.at(3).toInt();
        const QString key = r.at(1).toUpper() + QLatin1Char('|') + r.at(2).toUpper() + QLatin1Char('|') +
                            QString::number(index);
        // seen refers to the set of the chosen table, so the insert below also stops a later
        // duplicate in the bundled files.
        QSet<QString> &seen = grid ? gridColumns : controls;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        QSqlQuery &q = grid ? insertColumn : insertControl;
        q.bindValue(QStringLiteral(":f"), r.at(1));
        q.bindValue(QStringLiteral(":c"), r.at(2));
        q.bindValue(QStringLiteral(":i"), index);
        // Caption texts are bound as they stand, so an empty caption is stored as an empty string,
        // unlike message cells.
        q.bindValue(QStringLiteral(":cn"), r.at(4));
        q.bindValue(QStringLiteral(":en"), r.at(5));
        // Hints are bound only for the control statement; the grid statement has no placeholders
        // for them.
        if (!grid) {
            q.bindValue(QStringLiteral(":cnh"), r.at(6));
            q.bindValue(QStringLiteral(":enh"), r.at(7));
        }
        if (!q.exec())
            throw DbError(q.lastError());
    }

    QSqlQuery h(db);
    // Written last, inside the caller's transaction, so the marker changes only together with the
    // rows; the UPDATE has no WHERE and sets every karv_schema row.
    h.prepare(QStringLiteral("UPDATE karv_schema SET reference_hash = :h"));
    h.bindValue(QStringLiteral(":h"), bundledDigest());
    if (!h.exec())
        throw DbError(h.lastError());
}

bool isCurrent(QSqlDatabase db)
{
    return storedDigest(db) == bundledDigest();
}

void refreshIfChanged(TransactionGuard &, QSqlDatabase db)
{
    if (!isCurrent(db))
        refresh(db);
}

void createAdministrator(QSqlDatabase db, const QString &passwordHash)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT INTO base_employees (EmployeeNO, FirstName, LastName, UserID, Password, Category, "
        "Adjustment, "
        "POAuth, POAmt, AWRO, allow_wo_close, allow_wo_gen, allow_po_reopen) "
        "VALUES ('admin', 'Administrator', NULL, 'admin', :p, NULL, -1, -1, 0, -1, -1, -1, -1)"));
    // Only the hash is bound; createDatabase passes PasswordHash::hash of the administrator
    // password, so the plain text is not stored.
    q.bindValue(QStringLiteral(":p"), passwordHash);
    if (!q.exec())
        throw DbError(q.lastError());
}

} // namespace ReferenceData
