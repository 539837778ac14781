#pragma once

#include "data/Dialect.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The kinds of record an import file can hold, each with its columns: the English name (the table's
// own column name where there is one) and the Chinese name a header may use instead, what each holds,
// and what it must refer to.
struct ImportColumn {
    QString name;   // English header; the table column when `field` is set
    QString nameCn; // Chinese header
    QString field;  // column of the kind's table; empty for a column the importer reads itself
    bool required = false;
    // The row another table must hold: its table and key column, and for a dictionary keyed by an
    // autonumber the text column a file may name the entry by instead.
    QString refTable, refColumn, refText;
    QString example;
    QString describeEn, describeCn;
    // Kind and length of a column the importer reads itself (a table column takes the schema's).
    ColumnType type = ColumnType::Text;
    int length = 0;
};

struct ImportKind {
    QString name;   // as the command names it: "assets"
    QString table;  // empty for stock-movements, which go through the stock service
    QString key;    // the column that must be new; empty: the rows are appended (an autonumber key)
    QString unique; // for an appended kind: the text column no two rows may share
    QVector<ImportColumn> columns;

    const ImportColumn *column(const QString &header) const;
};

namespace ImportKinds
{
// Every kind, in the order the command's help lists them.
const QVector<ImportKind> &all();
// The kind of that name, or nullptr.
const ImportKind *find(const QString &name);
QStringList names();

// Writes an empty template of the kind: the column names, one example row and, in a workbook, a
// second sheet "Columns" describing each column in both languages. A .csv template gets the column
// descriptions in a file beside it (NAME.columns.csv). Throws TableFileError when it cannot write.
void writeTemplate(const ImportKind &kind, const QString &path);
} // namespace ImportKinds
