#pragma once

#include <QStringList>

// karv-admin import: a CSV or workbook file of one kind of record imported through the rules of the
// screens, all or nothing; and the empty template of a kind. args are the whole command line (args[1]
// is "import"). Returns the exit status; a database error passes up as DbError (exit 1).
int importCommand(const QStringList &args);
