#pragma once

#include <QStringList>

// karv-admin generate-plant: a new database filled with a large believable plant, for the
// benchmarks. args are the whole command line (args[1] is "generate-plant"). Returns the exit code.
int generatePlant(const QStringList &args);
