/*
 * Asks how to print labels for a list of record numbers, then hands the chosen numbers and sheet
 * layout to a caller-supplied builder and previews the result. printGridLabels collects the
 * numbers of every row of a DataGrid and of its selected rows, then calls printLabels. printLabels
 * shows a dialog with a layout combo, which preselects and stores the remembered layout, and a
 * check box to print only the selected records.
 */
#include "widgets/report/LabelPrint.h"

#include "framework/Presenter.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "report/Report.h"
#include "widgets/grid/DataGrid.h"
#include "widgets/report/unt_FrmReportPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QItemSelectionModel>
#include <algorithm>

namespace
{

QString text(const char *key, const QString &fallback)
{
    // Falls back to the built-in English text when there is no ShowMessage or when it has no text
    // for the key.
    const QString t = ShowMessage ? ShowMessage->MessageText(QLatin1String(key)) : QString();
    return t.isEmpty() ? fallback : t;
}

QString describe(const LabelLayout &l)
{
    const QString size = QStringLiteral("%1 × %2 mm").arg(l.label.width()).arg(l.label.height());
    // A single-label layout reads "1 / W × H mm"; any other reads e.g. "A4 3 × 8 / 70 × 37 mm" for
    // 3 columns and 8 rows of 70 × 37 mm labels.
    if (l.perPage() == 1)
        return QStringLiteral("1 / %1").arg(size);
    return QStringLiteral("A4 %1 × %2 / %3").arg(l.columns).arg(l.rows).arg(size);
}

} // namespace

int printLabels(QWidget *owner, const QStringList &selected, const QStringList &listed,
                const LabelBuilder &build)
{
    if (listed.isEmpty()) {
        ShowMessage->show(owner, QStringLiteral("MESSAGE_NOLABELSTOPRINT"), QMessageBox::Information);
        return QDialog::Rejected;
    }
    const LabelLayout remembered = LabelLayout::fromSettings();
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("dlgLabelPrint"));
    dialog.setWindowTitle(text("CONSTPRINTLABELS", QStringLiteral("Print Labels")));
    auto *form = new QFormLayout(&dialog);
    auto *layouts = new QComboBox(&dialog);
    layouts->setObjectName(QStringLiteral("cboLabelLayout"));
    for (const QString &name : LabelLayout::names()) {
        // The remembered layout is used for its own name, so the combo describes it as stored;
        // every other name is described as byName gives it.
        const LabelLayout l = name == remembered.name ? remembered : LabelLayout::byName(name);
        layouts->addItem(describe(l), name);
    }
    // findData returns -1 when the remembered name is not among the names, and qMax then falls
    // back to the first entry.
    layouts->setCurrentIndex(qMax(0, layouts->findData(remembered.name)));
    form->addRow(text("CONSTLABELLAYOUT", QStringLiteral("Label layout:")), layouts);
    // Some rows picked out of a longer list: those are most likely the ones wanted.
    const bool some = !selected.isEmpty() && selected.size() < listed.size();
    auto *only = new QCheckBox(
        text("CONSTLABELSELECTEDONLY", QStringLiteral("Only the selected records (%1)")).arg(selected.size()),
        &dialog);
    only->setObjectName(QStringLiteral("chkSelectedOnly"));
    only->setEnabled(some);
    // Examples: 1 of 20 rows selected leaves the box enabled but unchecked, 5 of 20 checks it, and
    // 20 of 20 or none disables it.
    only->setChecked(some && selected.size() > 1);
    form->addRow(only);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->setObjectName(QStringLiteral("btnsLabelPrint"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // A cancelled dialog returns Rejected before the layout choice is stored.
    if (presenter().execDialog(&dialog) != QDialog::Accepted)
        return QDialog::Rejected;

    const QString name = layouts->currentData().toString();
    // The choice is stored before the build, so it is kept even when the builder returns nothing.
    LabelLayout::remember(name);
    const LabelLayout layout = name == remembered.name ? remembered : LabelLayout::byName(name);
    const std::unique_ptr<Report> report = build(only->isChecked() ? selected : listed, layout);
    // A null report from the builder is treated as nothing to print.
    if (!report) {
        ShowMessage->show(owner, QStringLiteral("MESSAGE_NOLABELSTOPRINT"), QMessageBox::Information);
        return QDialog::Rejected;
    }
    return previewReport(*report, owner);
}

int printGridLabels(QWidget *owner, const DataGrid *grid, const QString &numberField,
                    const LabelBuilder &build)
{
    QStringList listed;
    for (int row = 0; row < grid->recordCount(); ++row)
        listed << grid->fieldValue(row, numberField).toString();
    QStringList selected;
    if (grid->selectionModel()) {
        QModelIndexList rows = grid->selectionModel()->selectedRows();
        // In the order of the list, whatever order they were picked in.
        std::sort(rows.begin(), rows.end(),
                  [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
        for (const QModelIndex &i : std::as_const(rows))
            selected << grid->fieldValue(i.row(), numberField).toString();
    }
    return printLabels(owner, selected, listed, build);
}
