#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>

// Where labels sit on a sheet, in millimetres: the common A4 sheets of 3 × 8 and 2 × 7 labels, and one
// label per page for label printers (the page is the label). Kept in labels.ini of the settings folder,
// section "labels": layout = 3x8 | 2x7 | single, singleWidth and singleHeight for the label printer.
struct LabelLayout {
    QString name; // "3x8", "2x7", "single"
    QSizeF paper; // portrait
    int columns = 1;
    int rows = 1;
    QSizeF label;      // one label
    double top = 0;    // from the paper's top edge to the first row
    double left = 0;   // from the paper's left edge to the first column
    double pitchX = 0; // from one column's left edge to the next's
    double pitchY = 0; // from one row's top edge to the next's

    int perPage() const { return columns * rows; }

    // The names of the layouts, in the order a chooser lists them.
    static QStringList names();
    // The layout of that name (case ignored); single uses the label size given (defaults when empty or
    // smaller than 15 mm a side). Unknown names: ok = false and the 3 × 8 sheet.
    static LabelLayout byName(const QString &name, const QSizeF &singleLabel = QSizeF(), bool *ok = nullptr);
    static QSizeF defaultSingleLabel() { return QSizeF(62, 29); }

    // labels.ini of the settings folder; the 3 × 8 sheet when the file or a key is missing or wrong.
    static LabelLayout fromSettings();
    // Remembers the chosen layout name (the label size stays as set by hand). Silently does nothing when
    // the file cannot be written.
    static void remember(const QString &name);
    static QString settingsPath();
};
