#pragma once

#include "reports/Analyses.h"

// Writes an analysis as a workbook: the data sheet (title and period in the header rows, what was
// counted below them, then the table) and the chart sheet with the analysis' native charts over the
// data sheet's cells. The chart sheet is the one that opens.
namespace AnalysisWorkbook
{

// Writes the file at `path` as it is (the caller writes beside the target and moves it into place).
// False with the reason; a partial file may be left at `path` for the caller to remove.
bool write(const Analyses::Table &table, const QString &path, QString *error);

} // namespace AnalysisWorkbook
