#pragma once

#include "import/ImportKinds.h"
#include "import/TableFile.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <functional>

// One row the import refuses: the row number in the file, the column (as the file names it), the
// message key a screen shows for the same refusal, the value, and for some keys a detail (the other
// row or record).
struct ImportRefusal {
    int row = 0;
    QString column;
    QString key;
    QString value;
    QString detail;
};

struct ImportOptions {
    bool dryRun = false;
    // The employee the import is done as: stock adjustments need that employee's Adjustment right.
    QString asEmployee;
    // Told every progressStep rows of each phase; returning false cancels the import (nothing is kept).
    enum class Phase { Checking, Writing };
    std::function<bool(Phase phase, int done, int total)> progress;
    int progressStep = 10000;
};

struct ImportOutcome {
    int rows = 0;                    // data rows of the file
    QVector<ImportRefusal> refusals; // in row order
    bool written = false;            // committed
    bool cancelled = false;
};

// An import of one file: every row checked by the rules the screens use for the same record, looked up
// against keys loaded once, then, when every row is accepted, all rows written in one transaction (a
// dry run writes them too, then rolls back, so the database's own checks are passed as well). A
// refused row keeps everything out. Stock movements go one by one through the stock service, in file
// order, in the one transaction.
namespace Importer
{

// Throws DbError for a database failure (nothing is kept).
ImportOutcome run(QSqlDatabase db, const ImportKind &kind, const TableFile &file,
                  const ImportOptions &options = ImportOptions());

// The text of a message key in the language (1 Chinese, 2 English); the key itself when unknown.
QString messageText(QSqlDatabase db, const QString &key, int language = 2);

} // namespace Importer
