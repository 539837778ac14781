#pragma once

#include "data/LabelLayout.h"
#include "report/Report.h"

#include <QStringList>
#include <functional>
#include <memory>

class DataGrid;
class QWidget;

// Makes the label sheets of these numbers in that layout (LabelSheet::build over the records read).
using LabelBuilder =
    std::function<std::unique_ptr<Report>(const QStringList &numbers, const LabelLayout &layout)>;

// "Print Labels" of a list or a record: asks the sheet layout in the dialog "dlgLabelPrint" (combo
// cboLabelLayout, remembered for next time) and, when some but not all listed rows are selected, whether
// to print only those (chkSelectedOnly); then builds the labels and shows them in the preview. Nothing
// listed: "MESSAGE_NOLABELSTOPRINT". Returns the preview's result, Rejected when cancelled. Database errors
// pass up as DbError.
int printLabels(QWidget *owner, const QStringList &selected, const QStringList &listed,
                const LabelBuilder &build);

// The same for the rows of a list: the numbers of its selected rows and of every row listed.
int printGridLabels(QWidget *owner, const DataGrid *grid, const QString &numberField,
                    const LabelBuilder &build);
