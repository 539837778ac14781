#pragma once

#include "data/Settings.h"

#include <QDate>
#include <QString>

// karv-admin pm-generate: the PM work orders of the next range, for a scheduled job. The same rules
// and the same lock as the generation window.
struct PmGenerateOptions {
    ConnectionOptions connection;
    QDate from; // invalid: the day after the last run
    QDate through;
    QString employeeNo;
    bool meters = false;
    bool dryRun = false;
};

extern const char *const kPmGenerateUsage;

// Runs it: the work orders on standard output, the summary and any warning on standard error. Returns
// the exit status (0 done or nothing to do, 3 a refused range); throws DbError (exit 1).
int pmGenerate(const PmGenerateOptions &options);
