#pragma once

#include "data/LabelLayout.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

class Report;

// Labels of assets, locations and parts: a QR code of the record's number, the number and the
// description, and where the thing is (an asset's location, a part's bin), laid out on label sheets.
namespace LabelSheet
{

enum class Kind { Assets, Locations, Parts };

// "assets", "locations", "parts"; ok = false for any other word.
Kind kindFromName(const QString &name, bool *ok = nullptr);

struct Record {
    QString number;
    QString description;
    QString place; // an asset's location number and description, a part's bin; empty for a location
};

// The records of those numbers, in the order given (numbers not found are left out, repeats printed
// once). Read in one statement per thousand numbers. Throws DbError.
QVector<Record> readNumbers(QSqlDatabase db, Kind kind, const QStringList &numbers);
// The records whose number lies between from and to (both included, compared as the column compares;
// an empty end is open), in number order. One statement. Throws DbError.
QVector<Record> readRange(QSqlDatabase db, Kind kind, const QString &from, const QString &to);

// The dark modules of the QR code of a text (UTF-8, error correction M), one row per line of modules;
// empty when the text cannot be encoded (too long for a code).
QVector<QVector<bool>> qrModules(const QString &text);

// The sheets "qrLabels": the records in order, row by row, across and then down each page. A label
// holds the QR code at its left (with a quiet zone of four modules), the number in bold, the
// description in at most three lines and the place underneath.
std::unique_ptr<Report> build(const QVector<Record> &records, const LabelLayout &layout);

// The labels of those numbers (readNumbers); nullptr when none of them is there. Throws DbError.
std::unique_ptr<Report> buildFor(QSqlDatabase db, Kind kind, const QStringList &numbers,
                                 const LabelLayout &layout);

// Where the label at that position of the list sits: its page (from 0) and its rectangle on the page
// in millimetres from the paper's top left corner.
struct Slot {
    int page = 0;
    double x = 0, y = 0, width = 0, height = 0;
};
Slot slotOf(const LabelLayout &layout, int index);

} // namespace LabelSheet
