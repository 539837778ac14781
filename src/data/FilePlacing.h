#pragma once

#include <QString>

// A file the user asked for is written beside its target under a name of its own and moved into
// place only when complete, so a failed write leaves neither a partial file nor a damaged old one.
namespace FilePlacing
{

// Creates an empty file beside target named from stem ("/.karv-export-XXXXXX.xlsx" style) and
// returns its path; empty with *error set when the folder cannot take it.
QString reserveBeside(const QString &target, const QString &stem, QString *error = nullptr);

// Gives the finished file the permissions any new file of the user gets (the reserved file is
// private to the owner) and moves it over target. On failure the temporary file is removed and
// *error says why.
bool moveIntoPlace(const QString &temporary, const QString &target, QString *error = nullptr);

} // namespace FilePlacing
