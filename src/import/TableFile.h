#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The rows of an import file as text: the header row and the rows under it, each with the row number
// a user sees in the file (the header is row 1 when it is the first row). Numbers are written as the
// spreadsheet holds them; dates a spreadsheet stored as day numbers with a date style are ISO text.
struct TableFile {
    QStringList header;
    int headerRow = 1;
    QVector<QStringList> rows;
    QVector<int> rowNumbers;

    // The cell of a row, empty past its end.
    QString cell(int row, int column) const
    {
        const QStringList &r = rows.at(row);
        return column >= 0 && column < r.size() ? r.at(column) : QString();
    }
};

// A file that cannot be read as a table (not found, not a workbook, no such sheet, an encoding that
// does not decode); the text says which in English.
struct TableFileError {
    QString text;
};
