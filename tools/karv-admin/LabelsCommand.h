#pragma once

#include <QStringList>

// karv-admin labels: QR-code labels of assets, locations or parts written to a PDF file, as the lists'
// "Print Labels" prints them. args are the whole command line (args[1] is "labels"). Returns the exit
// status; a database error passes up as DbError (exit 1).
int labelsCommand(const QStringList &args);
