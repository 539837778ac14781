#pragma once

#include <QStringList>

// karv-admin report: one report of the report centre written to a PDF file, for a scheduled job; the
// same parameters and builders as the screen. args are the whole command line (args[1] is "report").
// Returns the exit status; a database error passes up as DbError (exit 1).
int reportCommand(const QStringList &args);
