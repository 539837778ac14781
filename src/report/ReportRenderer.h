#pragma once

#include "report/Report.h"

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QVector>
#include <functional>
#include <memory>

class QPainter;
class QPagedPaintDevice;
class QPrinter;
class QTextDocument;

// Pages are laid out in tenths of a millimetre ("units"); fonts are sized in the same units, so a page
// draws the same on the screen, in a PDF and on paper.
constexpr double kReportUnitsPerMm = 10.0;
constexpr double kReportDpi = 254.0; // units per inch

// The font every report prints in: DejaVu Sans for Latin text, WenQuanYi Micro Hei for Chinese, so the
// text of a PDF extracts exactly.
QFont reportFont(double points, bool bold = false, bool italic = false);
// Opens the report faces and their Chinese fallback once and draws a line in each, so the first
// preview does not wait for the font files and the font configuration. Safe in a worker thread.
void warmReportFonts();

// One laid-out page: what to draw, in units from the page's top left corner.
struct ReportPageItem {
    enum class Kind : quint8 { Text, Fill, Line, Rich };
    Kind kind = Kind::Text;
    QRectF rect; // a line runs from rect.topLeft() to rect.bottomRight()
    QString text;
    QFont font;
    int flags = 0;
    QColor color;
    double pen = 0;
    std::shared_ptr<QTextDocument> document;
    double offset = 0; // rich text: the part of the document shown starts this far down
};

struct ReportPage {
    int number = 0;
    QSizeF size; // units
    QVector<ReportPageItem> items;
};

// Glyphs of single-line texts placed once and drawn again from memory. Report pages repeat their captions,
// statuses and names on every row and page, and placing glyphs is the larger part of painting a page.
// One per painting thread: the glyphs belong to that thread's fonts.
class ReportTextCache
{
public:
    ReportTextCache();
    ~ReportTextCache();
    ReportTextCache(const ReportTextCache &) = delete;
    ReportTextCache &operator=(const ReportTextCache &) = delete;
    // Draws a text item as QPainter::drawText(rect, flags, text) would; false when the item is not one
    // the cache takes (several lines, or clipped), and nothing was drawn.
    bool draw(QPainter &painter, const ReportPageItem &item);

private:
    struct Placed;
    std::unique_ptr<QHash<QString, Placed>> m_placed;
};

// Draws a page in units on a painter whose transform maps units to its device.
void paintReportPage(QPainter &painter, const ReportPage &page, ReportTextCache *cache = nullptr);

// Receives pages one by one as the layout finishes them.
class ReportPageSink
{
public:
    virtual ~ReportPageSink() = default;
    virtual void addPage(ReportPage &&page) = 0;
    // Asked after each page: true stops the layout (the user cancelled).
    virtual bool cancelled() { return false; }
};

// Lays a report out page by page into a sink, reading each source once, row by row; returns the number of
// pages. Database errors of the sources pass up as DbError.
int renderReport(const Report &report, ReportPageSink &sink);

// Lays out every page and keeps them (the preview). progress(page) is called after each page and may
// return false to stop.
QVector<ReportPage> layoutReport(const Report &report, const std::function<bool(int)> &progress = {});

// Prints straight to a PDF file or into bytes; pages are written as they are laid out. The file result is
// the number of pages, -1 when the file cannot be written (error holds the reason).
int renderReportToPdf(const Report &report, const QString &fileName, QString *error = nullptr);
QByteArray renderReportToPdf(const Report &report);

// Writes pages laid out before (the preview's) to a PDF file, or prints them; a printer's page range is
// honoured. -1 when the output cannot be opened.
int writePagesToPdf(const QVector<ReportPage> &pages, const Report &report, const QString &fileName,
                    QString *error = nullptr);
int printPages(const QVector<ReportPage> &pages, const Report &report, QPrinter *printer);
