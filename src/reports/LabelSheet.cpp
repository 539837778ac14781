/*
 * Reads asset, location or part numbers with their descriptions and places, and lays them out as a
 * sheet of QR-coded labels. readNumbers and readRange build one SELECT per kind plus a condition
 * on that kind's number column, and readAll turns each row into a trimmed Record. build feeds the
 * records to a Report as a table in which each data row holds one row of labels. Its detail band,
 * one label row high, draws for each column a QR code of the number, then the number, the wrapped
 * description and the place. slotOf works out where the label at a given index falls, on the same
 * grid of margins and pitches.
 */
#include "reports/LabelSheet.h"

#include "data/SqlExec.h"
#include "report/Report.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <qrencode.h>

#include <algorithm>

namespace LabelSheet
{

namespace
{

// The statement of a kind's labels, without its condition: number, description and place.
QString selectOf(Kind kind)
{
    // readAll reads by position, so every branch must select number, description, location number
    // and place in that order.
    switch (kind) {
    case Kind::Assets:
        return QStringLiteral("SELECT a.AssetNumber AS No, a.AssetDescription AS Description, a.LocationNo, "
                              "l.LocationDescription AS Place FROM base_assets a "
                              "LEFT JOIN dict_location l ON a.LocationNo = l.LocationNo");
    case Kind::Locations:
        return QStringLiteral("SELECT l.LocationNo AS No, l.LocationDescription AS Description, "
                              "NULL AS LocationNo, NULL AS Place FROM dict_location l");
    case Kind::Parts:
        return QStringLiteral(
            "SELECT s.StockNo AS No, s.StockDescription AS Description, NULL AS LocationNo, "
            "s.Location AS Place FROM base_stockcode s");
    }
    return {};
}

QString numberColumn(Kind kind)
{
    switch (kind) {
    case Kind::Assets:
        return QStringLiteral("a.AssetNumber");
    case Kind::Locations:
        return QStringLiteral("l.LocationNo");
    case Kind::Parts:
        return QStringLiteral("s.StockNo");
    }
    return {};
}

QVector<Record> readAll(QSqlDatabase db, const SqlStatement &statement)
{
    QVector<Record> records;
    QSqlQuery q = execStatement(db, statement);
    while (q.next()) {
        Record r;
        r.number = q.value(0).toString().trimmed();
        r.description = q.value(1).toString().trimmed();
        // Example: location L01 named Store gives "L01 Store", and L01 without a name gives "L01".
        // Locations and Parts select NULL as the location number, which reads as empty, so they
        // keep the place alone.
        const QString locationNo = q.value(2).toString().trimmed();
        const QString place = q.value(3).toString().trimmed();
        // An asset shows its location's number and name; a part its bin.
        r.place = locationNo.isEmpty()
                      ? place
                      : (place.isEmpty() ? locationNo : locationNo + QLatin1Char(' ') + place);
        records.append(r);
    }
    return records;
}

// A blank border of 4 modules on each side, the quiet zone the QR standard asks for, counted
// inside the drawn square.
constexpr int kQuietModules = 4;
// The most numbers in one IN list; a longer selection is read through several statements.
constexpr int kNumbersPerStatement = 1000;

} // namespace

Kind kindFromName(const QString &name, bool *ok)
{
    // Matching ignores case and surrounding spaces. An unknown name returns Assets with *ok false,
    // and ok may be null.
    const QString key = name.trimmed().toLower();
    if (ok)
        *ok = true;
    if (key == QLatin1String("assets"))
        return Kind::Assets;
    if (key == QLatin1String("locations"))
        return Kind::Locations;
    if (key == QLatin1String("parts"))
        return Kind::Parts;
    if (ok)
        *ok = false;
    return Kind::Assets;
}

QVector<Record> readNumbers(QSqlDatabase db, Kind kind, const QStringList &numbers)
{
    // Numbers compare as the column does (without regard to case), so the order is matched that way too.
    QStringList wanted;
    QSet<QString> seen;
    for (const QString &n : numbers) {
        const QString t = n.trimmed();
        // Example: "A1", " a1 " and "B2" leave "A1" and "B2". The first spelling is kept, and
        // blanks are dropped.
        if (!t.isEmpty() && !seen.contains(t.toCaseFolded())) {
            seen.insert(t.toCaseFolded());
            wanted.append(t);
        }
    }
    QHash<QString, Record> found;
    // Example: 2500 numbers run as three statements, of 1000, 1000 and 500 numbers.
    for (int at = 0; at < wanted.size(); at += kNumbersPerStatement) {
        SqlStatement st(selectOf(kind) + QStringLiteral(" WHERE 1 = 1"));
        st.append(inCondition(numberColumn(kind), wanted.mid(at, kNumbersPerStatement)));
        for (const Record &r : readAll(db, st))
            found.insert(r.number.toCaseFolded(), r);
    }
    QVector<Record> records;
    records.reserve(found.size());
    // The result follows the caller's order, not the database's. Numbers with no row are dropped,
    // so the result can be shorter than the input.
    for (const QString &n : std::as_const(wanted)) {
        const auto it = found.constFind(n.toCaseFolded());
        if (it != found.cend())
            records.append(*it);
    }
    return records;
}

QVector<Record> readRange(QSqlDatabase db, Kind kind, const QString &from, const QString &to)
{
    const QString column = numberColumn(kind);
    SqlStatement st(selectOf(kind) + QStringLiteral(" WHERE 1 = 1"));
    // A blank bound leaves that end open. Both bounds are inclusive and compare as the database
    // compares the column.
    if (!from.trimmed().isEmpty()) {
        st += QStringLiteral(" AND ") + column + QStringLiteral(" >= :from");
        st.bind(QStringLiteral(":from"), from.trimmed());
    }
    if (!to.trimmed().isEmpty()) {
        st += QStringLiteral(" AND ") + column + QStringLiteral(" <= :to");
        st.bind(QStringLiteral(":to"), to.trimmed());
    }
    st += QStringLiteral(" ORDER BY ") + column;
    return readAll(db, st);
}

QVector<QVector<bool>> qrModules(const QString &text)
{
    QVector<QVector<bool>> rows;
    const QByteArray data = text.toUtf8();
    if (data.isEmpty())
        return rows;
    // Version 0 lets the library pick the smallest symbol that holds the data, at error correction
    // level M. A null result leaves rows empty, and then no code is drawn.
    QRcode *code = QRcode_encodeData(
        int(data.size()), reinterpret_cast<const unsigned char *>(data.constData()), 0, QR_ECLEVEL_M);
    if (!code)
        return rows;
    const int n = code->width;
    rows.resize(n);
    for (int y = 0; y < n; ++y) {
        rows[y].resize(n);
        for (int x = 0; x < n; ++x)
            rows[y][x] = code->data[y * n + x] & 1;
    }
    QRcode_free(code);
    return rows;
}

std::unique_ptr<Report> buildFor(QSqlDatabase db, Kind kind, const QStringList &numbers,
                                 const LabelLayout &layout)
{
    const QVector<Record> records = readNumbers(db, kind, numbers);
    // Null when none of the numbers exist, so the caller must check before printing.
    if (records.isEmpty())
        return nullptr;
    return build(records, layout);
}

Slot slotOf(const LabelLayout &layout, int index)
{
    // per is at least 1, so a layout with no labels per page cannot divide by zero. Example: 3
    // columns, 21 per page and index 25 give page 1 and slot 4, which is column 1, row 1.
    const int per = qMax(1, layout.perPage());
    const int at = index % per;
    Slot s;
    s.page = index / per;
    s.x = layout.left + (at % layout.columns) * layout.pitchX;
    s.y = layout.top + (at / layout.columns) * layout.pitchY;
    s.width = layout.label.width();
    s.height = layout.label.height();
    return s;
}

std::unique_ptr<Report> build(const QVector<Record> &records, const LabelLayout &layout)
{
    auto r = std::make_unique<Report>(QStringLiteral("qrLabels"));
    r->setTitle(QStringLiteral("Labels"));
    r->setPaperSize(layout.paper);
    // Example: paper 297 high, top 10, 7 rows on a 38 pitch leave 21 below the grid, so the bottom
    // margin is 20.5.
    const double bottom = layout.paper.height() - layout.top - layout.rows * layout.pitchY;
    // A hair less than the last row's edge, so the rows of a page always fit whatever the rounding.
    r->setMargins(QMarginsF(layout.left, layout.top, 0, qMax(0.0, bottom - 0.5)));

    // One data row per row of labels: No0, Description0, Place0, No1, …
    const int columns = qMax(1, layout.columns);
    QStringList fields;
    for (int c = 0; c < columns; ++c)
        fields << QStringLiteral("No%1").arg(c) << QStringLiteral("Description%1").arg(c)
               << QStringLiteral("Place%1").arg(c);
    QVector<QVector<QVariant>> rows;
    for (int i = 0; i < records.size(); i += columns) {
        QVector<QVariant> row;
        for (int c = 0; c < columns; ++c) {
            const bool here = i + c < records.size();
            // A slot past the last record gets an empty Record. Its number is empty, so qrModules
            // draws no code and the slot prints blank.
            const Record rec = here ? records.at(i + c) : Record();
            row << rec.number << rec.description << rec.place;
        }
        rows.append(row);
    }
    r->setTable(fields, rows);

    const double w = layout.label.width();
    const double h = layout.label.height();
    // Example: a 64 × 38 label gives pad 2.28. side is then min(33.44, 21.76) = 21.76, and the
    // text starts at x 25.54.
    const double pad = qBound(1.0, h * 0.06, 2.5);
    // A third of the width reads well with a hand scanner and leaves the text room for a whole line.
    const double side = qMin(h - 2 * pad, w * 0.34);
    const double textX = pad + side + 1.5;
    const double textW = qMax(5.0, w - textX - pad);
    const double numberH = 5;
    const double placeH = 7; // two lines: a location's number and its name
    const double small = h < 32 ? 6.5 : 7.5;
    ReportBand &band = r->detail();
    for (int c = 0; c < columns; ++c) {
        const double x = c * layout.pitchX;
        const QString no = QStringLiteral("No%1").arg(c);
        band.marks(
            QStringLiteral("qrCode%1").arg(c),
            [no, side](const ReportContext &ctx) {
                QVector<QRectF> marks;
                const QVector<QVector<bool>> modules = qrModules(ctx.value(no).toString());
                if (modules.isEmpty())
                    return marks;
                // Example: version 1 is 21 modules, so with side 21.76 each module is 21.76 / 29 =
                // 0.75.
                const double m = side / (modules.size() + 2 * kQuietModules);
                for (int y = 0; y < modules.size(); ++y) {
                    const QVector<bool> &line = modules.at(y);
                    // A run of dark modules is one rectangle: no seams inside it, and a smaller file.
                    for (int x = 0; x < line.size();) {
                        if (!line.at(x)) {
                            ++x;
                            continue;
                        }
                        int end = x;
                        while (end < line.size() && line.at(end))
                            ++end;
                        // Each run is shifted past the quiet zone, and coordinates are relative to
                        // the code's square.
                        marks.append(
                            QRectF((kQuietModules + x) * m, (kQuietModules + y) * m, (end - x) * m, m));
                        x = end;
                    }
                }
                return marks;
            },
            x + pad, (h - side) / 2, side, side);
        band.field(QStringLiteral("fldNo%1").arg(c), no, x + textX, pad, textW, numberH).font(10, true);
        // The description fills what the number and place leave. At height 38 with pad 2.28 that
        // is 38 − 4.56 − 5 − 7 − 1 = 20.44.
        band.field(QStringLiteral("fldDescription%1").arg(c), QStringLiteral("Description%1").arg(c),
                   x + textX, pad + numberH + 0.5, textW, h - 2 * pad - numberH - placeH - 1)
            .font(small)
            .align(Qt::AlignLeft | Qt::AlignTop)
            .wrapReportText(3);
        band.field(QStringLiteral("fldPlace%1").arg(c), QStringLiteral("Place%1").arg(c), x + textX,
                   h - pad - placeH, textW, placeH)
            .font(small)
            .align(Qt::AlignLeft | Qt::AlignBottom)
            .wrapReportText(2);
    }
    // Each data row is one row of labels, so rows print pitchY apart. Columns sit c × pitchX right
    // of the left margin, matching slotOf.
    band.setHeight(layout.pitchY);
    return r;
}

} // namespace LabelSheet
