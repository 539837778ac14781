/*
 * Turns a Report description into pages and hands them to a sink. Layout walks the main section
 * and its nested sections row by row, keeping one Frame per open section in ReportRunState, so
 * ReportContext can read the current row, master rows, counters and page. Layout measures each
 * band into ReportPageItem lists in layout units, breaks pages, splits bands that are too tall and
 * holds keep-with-next bands. VectorSink keeps the pages, DeviceSink paints them onto a printer or
 * PDF writer, and PdfThreadSink paints them into a PDF on a second thread. paintReportPage draws
 * one page; ReportTextCache reuses glyph placement for repeated single-line texts.
 */
#include "report/ReportRenderer.h"

#include "data/Money.h"
#include "data/TextRules.h"
#include "report/ReportFormat.h"
#include "report/ReportRichText.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#ifdef __GLIBC__
#include <malloc.h>
#endif

// ---------------------------------------------------------------- run state and context

struct ReportRunState {
    // Running total of one aggregate element: the sum as Money and how many rows went into it. For
    // Count every row counts; otherwise only rows with a non-null value count.
    struct Accum {
        Money sum;
        int count = 0;
    };
    struct Frame {
        const ReportSection *section = nullptr;
        ReportRow row;
        QVector<int> counts; // [0] every row of the source, [L + 1] rows of the open group of level L
        // Searched linearly by element pointer. collectAccums fills it once when the section
        // starts.
        std::vector<std::pair<const ReportElement *, Accum>> accums;
        int openGroups = 0;        // group headers printed for the current row's groups
        bool repeatHeader = false; // reprint the section header at the top of a new page
    };

    const Report *report = nullptr;
    // One frame per section being printed, outermost at index 0; a frame's depth is its index.
    // unique_ptr keeps each Frame at a fixed address while nested sections push more frames.
    std::vector<std::unique_ptr<Frame>> frames;
    // Incremented by startPage, so it is the page being laid out and, at the end, the number of
    // pages started.
    int page = 0;
    QDateTime printTime;

    ReportContext context(int depth) const { return ReportContext(this, depth); }
    // Out-of-range depths give null, including the -1 that the main section passes as its parent.
    // Callers then fall back to the empty row or to zero.
    const Frame *frame(int depth) const
    {
        return depth >= 0 && depth < int(frames.size()) ? frames[std::size_t(depth)].get() : nullptr;
    }
};

namespace
{
// Shared empty row returned when no frame exists at the requested depth.
const ReportRow &emptyRow()
{
    static const ReportRow row;
    return row;
}
} // namespace

const ReportRow &ReportContext::row() const
{
    const auto *f = m_state->frame(m_depth);
    return f ? f->row : emptyRow();
}

// master(1) reads the row of the section enclosing this one. Asking beyond the outermost section
// gives the empty row.
const ReportRow &ReportContext::master(int levelsUp) const
{
    const auto *f = m_state->frame(m_depth - levelsUp);
    return f ? f->row : emptyRow();
}

int ReportContext::page() const
{
    return m_state->page;
}

// Slot 0 counts every row of the source. countRow increments it before the detail band prints, so
// the first row reads 1.
int ReportContext::lineNumber() const
{
    const auto *f = m_state->frame(m_depth);
    return f && !f->counts.isEmpty() ? f->counts.at(0) : 0;
}

QDateTime ReportContext::printTime() const
{
    return m_state->printTime;
}

const Report &ReportContext::report() const
{
    return *m_state->report;
}

// ---------------------------------------------------------------- fonts and painting

namespace
{

// The report font of a size in layout units.
QFont reportFontOfPixels(int pixels, bool bold, bool italic)
{
    // A text item's font is later rebuilt from only its pixel size, bold and italic (see
    // PdfThreadSink), so every other attribute is fixed here. Hinting and kerning are off, so
    // advances measured during layout do not change with the device painted to.
    QFont f;
    f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setItalic(italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

} // namespace

// Points become pixels at kReportDpi: 10 pt becomes round(10 × kReportDpi / 72) pixels, and never
// less than 1.
QFont reportFont(double points, bool bold, bool italic)
{
    // Sized in layout units, so metrics do not depend on the device's resolution.
    return reportFontOfPixels(qMax(1, int(std::lround(points * kReportDpi / 72.0))), bold, italic);
}

// Paints and measures sample Latin and CJK text in the regular and bold report font on a throwaway
// image. This loads the fonts and their fallbacks before a layout needs them.
void warmReportFonts()
{
    QImage image(400, 60, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    for (const bool bold : {false, true}) {
        const QFont font = reportFont(10, bold);
        p.setFont(font);
        p.drawText(QPointF(0, 40), QStringLiteral("Aa 0123 工单资产备件 Ww"));
        (void)QFontMetricsF(font).horizontalAdvance(QStringLiteral("工单 Work"));
    }
}

namespace
{

// Rich text is laid out for a device of the report's resolution, so point sizes in HTML come out right.
QPaintDevice *layoutDevice()
{
    // Made once. Only its dots per metre matter; they are set from kReportDpi, using 0.0254 m per
    // inch.
    static QImage device = [] {
        QImage img(8, 8, QImage::Format_RGB32);
        const int dotsPerMeter = int(std::lround(kReportDpi / 0.0254));
        img.setDotsPerMeterX(dotsPerMeter);
        img.setDotsPerMeterY(dotsPerMeter);
        return img;
    }();
    return &device;
}

} // namespace

// One cached single-line text: where the layout starts inside the item's box, and its glyph runs
// positioned from (0,0).
struct ReportTextCache::Placed {
    QPointF offset; // of the layout from the item's top left corner
    QList<QGlyphRun> runs;
};

ReportTextCache::ReportTextCache() : m_placed(std::make_unique<QHash<QString, Placed>>()) {}

ReportTextCache::~ReportTextCache() = default;

// Returns false when the caller must use drawText. Returns true once the text has been drawn from
// cached glyph runs.
bool ReportTextCache::draw(QPainter &painter, const ReportPageItem &item)
{
    // Clipped or wrapped text keeps drawText's own handling.
    if (!(item.flags & Qt::TextDontClip) || (item.flags & Qt::TextWordWrap) ||
        item.text.contains(QLatin1Char('\n')))
        return false;
    const QFont &font = item.font;
    // The key joins the text, a NUL separator, the font as pixelSize*4 plus 1 for bold and 2 for
    // italic, the flags and the box size. The same text in another font, alignment or box is
    // therefore placed separately. For example, 12 px bold gives 49.
    QString key = item.text;
    key += QChar(0);
    key += QString::number(font.pixelSize() * 4 + (font.bold() ? 1 : 0) + (font.italic() ? 2 : 0));
    key += QLatin1Char(' ');
    key += QString::number(item.flags);
    key += QLatin1Char(' ');
    key += QString::number(item.rect.width(), 'g', 8);
    key += QLatin1Char(' ');
    key += QString::number(item.rect.height(), 'g', 8);
    auto it = m_placed->constFind(key);
    if (it == m_placed->cend()) {
        // Placed as drawText places one line: aligned in the box by its natural width and height.
        QTextLayout layout(item.text, font);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            layout.endLayout();
            return false;
        }
        // A huge line width keeps the text on one line; naturalTextWidth then gives its real
        // width.
        line.setLineWidth(1e7);
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        // The line's own height, not the font's, sets the vertical alignment.
        const double width = line.naturalTextWidth();
        const double height = line.height();
        const QSizeF box = item.rect.size();
        // Offsets align the text in the box the way drawText does. A 30-unit text in a 100-unit
        // box starts at 70 when right-aligned and at 35 when centred.
        double x = 0, y = 0;
        if (item.flags & Qt::AlignRight)
            x = box.width() - width;
        else if (item.flags & Qt::AlignHCenter)
            x = (box.width() - width) / 2;
        if (item.flags & Qt::AlignBottom)
            y = box.height() - height;
        else if (item.flags & Qt::AlignVCenter)
            y = (box.height() - height) / 2;
        if (m_placed->size() > 20000) // the unique texts of a long report are not kept forever
            m_placed->clear();
        it = m_placed->insert(key, Placed{QPointF(x, y), layout.glyphRuns()});
    }
    painter.setPen(item.color);
    // The runs were positioned from the layout's origin, so adding the box corner and the
    // alignment offset puts them in place.
    const QPointF origin = item.rect.topLeft() + it->offset;
    for (const QGlyphRun &run : it->runs)
        painter.drawGlyphRun(origin, run);
    return true;
}

// Items are drawn in stored order. layoutBand lists a cell's fill before its text and frame lines,
// so the fill lies under them.
void paintReportPage(QPainter &painter, const ReportPage &page, ReportTextCache *cache)
{
    for (const ReportPageItem &item : page.items) {
        switch (item.kind) {
        case ReportPageItem::Kind::Fill:
            painter.fillRect(item.rect, item.color);
            break;
        case ReportPageItem::Kind::Line: {
            QPen pen(item.color);
            pen.setWidthF(item.pen);
            // Square caps extend each rule by half the pen at both ends, so the frame lines of
            // neighbouring cells meet at the corners.
            pen.setCapStyle(Qt::SquareCap);
            painter.setPen(pen);
            painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
            break;
        }
        case ReportPageItem::Kind::Text:
            if (cache && cache->draw(painter, item))
                break;
            painter.setFont(item.font);
            painter.setPen(item.color);
            painter.drawText(item.rect, item.flags, item.text);
            break;
        case ReportPageItem::Kind::Rich:
            if (item.document) {
                painter.save();
                // item.offset is how far into the document this page's part starts. Translating up
                // by it puts that part at the item's top.
                painter.translate(item.rect.topLeft() - QPointF(0, item.offset));
                const QRectF shown(0, item.offset, item.rect.width(), item.rect.height());
                QAbstractTextDocumentLayout::PaintContext ctx;
                // Lines that only touch the shown part are left out, so text continued on another page
                // is written once.
                ctx.clip = shown.adjusted(0, 2, 0, -2);
                ctx.palette.setColor(QPalette::Text, item.color);
                // The clip intersects with any clip already set, and restore() removes it again.
                painter.setClipRect(shown, Qt::IntersectClip);
                item.document->documentLayout()->draw(&painter, ctx);
                painter.restore();
            }
            break;
        }
    }
}

// ---------------------------------------------------------------- layout

namespace
{

// Thrown from the sink side to unwind the whole layout. run catches it and returns the pages
// started so far.
struct Cancelled {
};

// Group keys compare as text, ignoring case, so "A1" and "a1" stay in one group, and so do 1 and
// "1". Two nulls match; a null never matches a non-null.
bool sameKey(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}

// Puts each character on its own line, keeps surrogate pairs together and drops existing newlines:
// "AB\nC" becomes "A\nB\nC".
QString verticalText(const QString &text)
{
    QStringList chars;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size()) {
            chars << text.mid(i, 2);
            ++i;
        } else if (text.at(i) != QLatin1Char('\n')) {
            chars << QString(text.at(i));
        }
    }
    return chars.join(QLatin1Char('\n'));
}

// WrapReportText's width for an element: its width in screen pixels (96 per inch) divided by 8.
int reportTextWidth(double mm)
{
    // 50 mm is 50 / 25.4 × 96 ≈ 188.98 px; divided by 8 that is ≈ 23.6, floored to 23.
    return int(std::floor(mm / 25.4 * 96.0 / 8.0));
}

// A text item of several lines as one item per line, so a page can end between two lines.
QVector<ReportPageItem> textLines(const ReportPageItem &item)
{
    QString text = item.text;
    // Newlines become line separators, so the single QTextLayout breaks lines there.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, item.font);
    QTextOption option;
    option.setWrapMode((item.flags & Qt::TextWordWrap) ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                                       : QTextOption::ManualWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    QVector<QPair<QString, double>> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(item.rect.width());
        line.setPosition(QPointF(0, y));
        QString part = text.mid(line.textStart(), line.textLength());
        // Trailing separators and spaces are cut, so each piece holds only its visible text.
        while (part.endsWith(QChar::LineSeparator) || part.endsWith(QLatin1Char(' ')))
            part.chop(1);
        lines.append({part, y});
        y += line.height();
    }
    layout.endLayout();
    QVector<ReportPageItem> out;
    // Every piece gets the average line height, so the pieces stack evenly. Each piece keeps the
    // horizontal alignment but drops wrapping and vertical alignment, because it is one line
    // placed at its own top.
    const double lineHeight = lines.size() ? y / lines.size() : 0;
    const int flags =
        (item.flags & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
    for (const auto &line : lines) {
        ReportPageItem piece = item;
        piece.text = line.first;
        piece.flags = flags;
        piece.rect = QRectF(item.rect.left(), item.rect.top() + line.second, item.rect.width(), lineHeight);
        out.append(piece);
    }
    return out;
}

// The lowest line boundary of a rich text item at or above the cut (band coordinates).
double richBreak(const ReportPageItem &item, double cut)
{
    // Converts the cut into document coordinates: the item shows the document from item.offset at
    // rect.top. With top 100, offset 40 and cut 160, the limit is 100.
    const double limit = cut - item.rect.top() + item.offset; // in document coordinates
    // Starting from offset means that when no whole line fits, the result is rect.top and the part
    // above is empty.
    double best = item.offset;
    QAbstractTextDocumentLayout *layout = item.document->documentLayout();
    for (QTextBlock block = item.document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *lines = block.layout();
        // Blocks that start below the limit cannot contribute a line, so the scan stops there.
        if (layout->blockBoundingRect(block).top() > limit)
            break;
        for (int i = 0; i < lines->lineCount(); ++i) {
            const double bottom = lines->position().y() + lines->lineAt(i).rect().bottom();
            if (bottom <= limit)
                best = qMax(best, bottom);
        }
    }
    return item.rect.top() + best - item.offset;
}

// One report run. It holds the run state, the page being built, the held bands and the font
// caches. run() starts printSection on the main section; everything else is reached from there,
// and each finished page goes to the sink.
class Layout
{
public:
    Layout(const Report &report, ReportPageSink &sink) : m_report(report), m_sink(sink)
    {
        const QSizeF mm = report.pageSize();
        m_pageSize = mm * kReportUnitsPerMm;
        const QMarginsF margins = report.margins() * kReportUnitsPerMm;
        m_left = margins.left();
        m_top = margins.top();
        // The y in units where the bottom margin begins; the page footer ends there.
        m_pageBottom = m_pageSize.height() - margins.bottom();
        m_state.report = &report;
        // Without its own print time, the report takes the current time once for the whole run, so
        // every page shows the same time.
        m_state.printTime = report.printTime().isValid() ? report.printTime() : QDateTime::currentDateTime();
    }

    int run()
    {
        try {
            // Depth -1 marks the main section, which has no parent frame.
            printSection(m_report.main(), -1);
        } catch (const Cancelled &) {
        }
        return m_state.page;
    }

private:
    // An element measured in layoutBand's first pass, before the second pass stretches growing
    // rects to the band height.
    struct Placed {
        const ReportElement *element;
        QRectF rect; // units, band-relative
        QString text;
        int flags = 0;
        QFont font;
        std::shared_ptr<QTextDocument> document;
    };

    // A report uses a few fonts over and over: each is made once, with its metrics, and found again by
    // its size and style.
    struct FontOf {
        QFont font;
        QFontMetricsF metrics;
        QHash<QString, double> advances; // widths of the texts met, for the check whether they fit
    };

    FontOf &fontOf(const ReportElement &e)
    {
        // Elements without a size of their own use the report's default.
        const double points = e.fontPoints() > 0 ? e.fontPoints() : m_report.fontPoints();
        // Points are packed in hundredths, shifted past two style bits: 10.5 pt bold is 1050 << 2
        // | 1 = 4201.
        const quint64 key =
            (quint64(std::lround(points * 100)) << 2) | (e.isBold() ? 1 : 0) | (e.isItalic() ? 2 : 0);
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            const QFont font = reportFont(points, e.isBold(), e.isItalic());
            it = m_fonts.emplace(key, FontOf{font, QFontMetricsF(font), {}}).first;
        }
        return it->second;
    }

    // The width of a one-line text: labels, codes and names come back on every row.
    static double advance(FontOf &f, const QString &text)
    {
        auto it = f.advances.constFind(text);
        if (it != f.advances.cend())
            return *it;
        const double width = f.metrics.horizontalAdvance(text);
        if (f.advances.size() > 20000) // the unique texts of a long report are not kept forever
            f.advances.clear();
        f.advances.insert(text, width);
        return width;
    }

    // A null result means the element was not collected into this frame; textOf then prints zero
    // totals.
    ReportRunState::Accum *accum(ReportRunState::Frame &frame, const ReportElement *e)
    {
        for (auto &a : frame.accums)
            if (a.first == e)
                return &a.second;
        return nullptr;
    }

    QString textOf(const ReportElement &e, const ReportContext &ctx, int depth)
    {
        switch (e.kind()) {
        case ReportElement::Kind::Label:
            return e.text();
        case ReportElement::Kind::Value:
        case ReportElement::Kind::ColorCell:
            return e.valueFn() ? ReportFormat::formatValue(e.valueFn()(ctx), e.displayFormat()) : e.text();
        case ReportElement::Kind::LineNumber: {
            const auto *f = m_state.frame(depth);
            // The slot is scopeLevel + 1: a scope of -1 reads the whole source's count, and level
            // L reads the count within the open group of level L.
            const int slot = e.scopeLevel() + 1;
            const int n = f && slot < f->counts.size() ? f->counts.at(slot) : 0;
            return ReportFormat::formatValue(n, e.displayFormat());
        }
        case ReportElement::Kind::Aggregate: {
            auto *f = depth >= 0 && depth < int(m_state.frames.size())
                          ? m_state.frames[std::size_t(depth)].get()
                          : nullptr;
            const ReportRunState::Accum *a = f ? accum(*f, &e) : nullptr;
            // Missing totals print as zero through this local.
            const ReportRunState::Accum zero;
            if (!a)
                a = &zero;
            switch (e.aggregate()) {
            case ReportElement::Aggregate::Count:
                return ReportFormat::formatValue(a->count, e.displayFormat());
            case ReportElement::Aggregate::Sum:
                return ReportFormat::formatValue(a->sum.toDouble(), e.displayFormat());
            // An average over zero rows prints as empty text.
            case ReportElement::Aggregate::Average:
                return a->count ? ReportFormat::formatValue(a->sum.toDouble() / a->count, e.displayFormat())
                                : QString();
            }
            return {};
        }
        default:
            return e.text();
        }
    }

    // Lays a band out at the top of an empty strip; returns its height in units.
    double layoutBand(const ReportBand &band, int depth, QVector<ReportPageItem> &items)
    {
        const ReportContext ctx = m_state.context(depth);
        // The band's designed height is the minimum; elements that grow push it down.
        double height = band.height() * kReportUnitsPerMm;
        QVector<Placed> placed;
        placed.reserve(int(band.elements().size()));
        for (const auto &ptr : band.elements()) {
            const ReportElement &e = *ptr;
            if (!e.isVisible(ctx))
                continue;
            Placed p{&e, QRectF(e.rect().topLeft() * kReportUnitsPerMm, e.rect().size() * kReportUnitsPerMm),
                     {}, 0,
                     {}, {}};
            // Lines, boxes and marks carry no text; they only stretch the band to their lowest
            // end. A line may run upward, so both ends are checked.
            if (e.kind() == ReportElement::Kind::Line || e.kind() == ReportElement::Kind::Box ||
                e.kind() == ReportElement::Kind::Marks) {
                placed << p;
                height = qMax(height, qMax(p.rect.top(), p.rect.bottom()));
                continue;
            }
            FontOf &font = fontOf(e);
            p.font = font.font;
            // Framed elements keep 5 units of padding on each side, and the text width never drops
            // below 1.
            const double padX = e.frameSides() ? 5.0 : 0.0;
            const double innerWidth = qMax(1.0, p.rect.width() - 2 * padX);
            double needed = 0;
            if (e.kind() == ReportElement::Kind::RichText) {
                // Rich text is laid out at its final width here, so its height is known. Text that
                // looks like HTML is read as HTML; anything else goes through reportRtfToPlain. An
                // empty value gets no document and no height.
                const QString stored = e.valueFn() ? e.valueFn()(ctx).toString() : e.text();
                auto doc = std::make_shared<QTextDocument>();
                doc->documentLayout()->setPaintDevice(layoutDevice());
                doc->setDefaultFont(p.font);
                doc->setDocumentMargin(0);
                if (Qt::mightBeRichText(stored))
                    doc->setHtml(stored);
                else
                    doc->setPlainText(reportRtfToPlain(stored));
                doc->setTextWidth(innerWidth);
                needed = stored.isEmpty() ? 0 : doc->size().height();
                if (!stored.isEmpty())
                    p.document = doc;
            } else {
                QString text = textOf(e, ctx, depth);
                text.remove(QLatin1Char('\r'));
                int flags = int(e.alignment());
                const QFontMetricsF &fm = font.metrics;
                // Vertical text puts one character per line. Its height is lines × line spacing,
                // so 4 characters at 20 units need 80.
                if (e.isVertical()) {
                    text = verticalText(text);
                    flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip;
                    needed = text.isEmpty() ? 0 : (text.count(QLatin1Char('\n')) + 1) * fm.lineSpacing();
                } else if (e.wrapMode() == ReportWrap::Width && !text.isEmpty()) {
                    flags |= Qt::TextWordWrap | Qt::TextDontClip;
                    needed = fm.boundingRect(QRectF(0, 0, innerWidth, 1e7), flags, text).height();
                } else if (e.wrapMode() == ReportWrap::ReportText && !text.isEmpty()) {
                    // WrapReportText breaks the text for a width in its own units
                    // (reportTextWidth) and at least one line. The height then counts the
                    // resulting lines.
                    text = WrapReportText(text, reportTextWidth(e.rect().width()), qMax(1, e.maxLines()));
                    text.remove(QLatin1Char('\r'));
                    flags |= Qt::TextDontClip;
                    needed = (text.count(QLatin1Char('\n')) + 1) * fm.lineSpacing();
                } else if (!text.contains(QLatin1Char('\n')) && advance(font, text) <= innerWidth) {
                    flags |= Qt::TextDontClip; // fits: no clipping needed
                }
                p.text = text;
                p.flags = flags;
            }
            // A grown element becomes ceil(needed) + 2 units high, so needed 37.2 gives 40.
            if (needed > p.rect.height())
                p.rect.setHeight(std::ceil(needed) + 2);
            height = qMax(height, p.rect.bottom());
            placed << p;
        }

        // Second pass: growing elements stretch to the final band height, so a row's framed cells
        // end level.
        for (Placed &p : placed) {
            const ReportElement &e = *p.element;
            if (e.growsWithBand() && e.kind() != ReportElement::Kind::Line)
                p.rect.setBottom(height);
            // Lines get no fill.
            const QColor fill = e.kind() == ReportElement::Kind::Line ? QColor() : e.fillColor(ctx);
            if (fill.isValid())
                items.append({ReportPageItem::Kind::Fill, p.rect, {}, {}, 0, fill, 0, {}});
            const double padX = e.frameSides() ? 5.0 : 0.0;
            const QRectF inner = p.rect.adjusted(padX, 0, -padX, 0);
            if (p.document)
                items.append({ReportPageItem::Kind::Rich, inner, {}, {}, 0, e.color(), 0, p.document});
            else if (!p.text.isEmpty())
                items.append({ReportPageItem::Kind::Text, inner, p.text, p.font, p.flags, e.color(), 0, {}});
            // Marks are rectangles in millimetres, relative to the element's top left, each filled
            // in the element's colour.
            if (e.kind() == ReportElement::Kind::Marks && e.marksFn()) {
                for (const QRectF &mark : e.marksFn()(ctx))
                    items.append({ReportPageItem::Kind::Fill,
                                  QRectF(p.rect.topLeft() + mark.topLeft() * kReportUnitsPerMm,
                                         mark.size() * kReportUnitsPerMm),
                                  {},
                                  {},
                                  0,
                                  e.color(),
                                  0,
                                  {}});
            }
            // The pen width is given in millimetres and converted to units here.
            const double pen = e.pen() * kReportUnitsPerMm;
            if (e.kind() == ReportElement::Kind::Line) {
                items.append({ReportPageItem::Kind::Line, p.rect, {}, {}, 0, e.color(), pen, {}});
                continue;
            }
            const QRectF &r = p.rect;
            const int sides = e.frameSides();
            auto edge = [&](QPointF a, QPointF b) {
                items.append({ReportPageItem::Kind::Line, QRectF(a, b), {}, {}, 0, e.color(), pen, {}});
            };
            if (sides & ReportElement::Top)
                edge(r.topLeft(), r.topRight());
            if (sides & ReportElement::Bottom)
                edge(r.bottomLeft(), r.bottomRight());
            if (sides & ReportElement::Left)
                edge(r.topLeft(), r.bottomLeft());
            if (sides & ReportElement::Right)
                edge(r.topRight(), r.bottomRight());
        }
        return height;
    }

    // Moves band-relative items to their page position (left margin and y), then empties the list.
    void place(QVector<ReportPageItem> &items, double y)
    {
        for (ReportPageItem &item : items) {
            item.rect.translate(m_left, y);
            m_page.items.append(std::move(item));
        }
        items.clear();
    }

    // Page header, title and repeated headers: placed as they come, never breaking the page.
    void printFixed(const ReportBand &band, int depth)
    {
        const ReportContext ctx = m_state.context(depth);
        if (!band.isVisible(ctx))
            return;
        // beforePrint is called with the band's context before any element is laid out.
        band.beforePrint(ctx);
        QVector<ReportPageItem> items;
        const double h = layoutBand(band, depth, items);
        place(items, m_y);
        m_y += h;
    }

    void startPage()
    {
        // The order matters: the page header, then the report title on page 1 only, then,
        // outermost first, the headers of frames marked to repeat and their open groups' repeating
        // headers. A group header still held for keep-with-next is skipped, because it prints with
        // the band it waits for.
        ++m_state.page;
        m_page = ReportPage();
        m_page.number = m_state.page;
        m_page.size = m_pageSize;
        m_pageOpen = true;
        m_y = m_top;
        m_hasContent = false;
        printFixed(m_report.pageHeader(), 0);
        if (m_state.page == 1)
            printFixed(m_report.reportTitle(), 0);
        for (int depth = 0; depth < int(m_state.frames.size()); ++depth) {
            const ReportRunState::Frame &f = *m_state.frames[std::size_t(depth)];
            if (!f.repeatHeader)
                continue;
            printFixed(f.section->header(), depth);
            for (int level = 0; level < f.openGroups; ++level) {
                const ReportGroup &g = *f.section->groups()[std::size_t(level)];
                if (g.repeatHeader() && !isHeld(g.header()))
                    printFixed(g.header(), depth);
            }
        }
    }

    void endPage()
    {
        // Does nothing when no page is open, so a second call changes nothing.
        if (!m_pageOpen)
            return;
        QVector<ReportPageItem> items;
        // The footer is laid out at depth 0, so it reads the main section's row and totals at the
        // moment the page ends.
        const double h = layoutBand(m_report.pageFooter(), 0, items);
        place(items, m_pageBottom - h);
        m_pageOpen = false;
        m_sink.addPage(std::move(m_page));
        m_page = ReportPage();
        // Cancellation is checked after each page handed over; the exception unwinds to run.
        if (m_sink.cancelled())
            throw Cancelled();
    }

    void newPage()
    {
        endPage();
        startPage();
    }

    // The body ends above the page footer, whose height is measured when the main section starts.
    double bodyBottom() const { return m_pageBottom - m_footerReserve; }

    // Ends a band taller than the room left at `cut`: what fits stays in `items`, the rest moves to `rest`
    // for the next page. Text and rich text end on this page at their last whole line and continue at the
    // top of the next; backgrounds and rules run to the cut and continue; whatever lies lower moves up by
    // the smallest of those ends, so nothing overlaps. Returns that shift.
    static double splitBand(QVector<ReportPageItem> &items, double cut, QVector<ReportPageItem> &rest)
    {
        struct Moved {
            ReportPageItem item;
            double from; // where its part on the next page starts, in band coordinates
        };
        QVector<ReportPageItem> above;
        QVector<Moved> continued;
        QVector<ReportPageItem> below;
        // shift starts at the cut, so when nothing continues, the lower part moves up by the full
        // cut.
        double shift = cut;
        for (const ReportPageItem &item : std::as_const(items)) {
            const QRectF r = item.rect.normalized();
            // Horizontal rules are never split. One above the cut stays, one below moves, and one
            // exactly on the cut goes to both parts.
            if (item.kind == ReportPageItem::Kind::Line && r.height() == 0) {
                if (r.top() <= cut)
                    above.append(item);
                if (r.top() >= cut)
                    below.append(item); // a rule on the cut closes one part and opens the next
                continue;
            }
            if (r.bottom() <= cut) {
                above.append(item);
                continue;
            }
            if (r.top() >= cut) {
                below.append(item);
                continue;
            }
            switch (item.kind) {
            case ReportPageItem::Kind::Text: {
                // Text of several lines splits at whole lines. The first line whose bottom passes
                // the cut, and every line after it, continue, measured from that line's top. A
                // single-line text crossing the cut moves entirely.
                const bool lines = item.text.contains(QLatin1Char('\n')) || (item.flags & Qt::TextWordWrap);
                const QVector<ReportPageItem> parts = lines ? textLines(item) : QVector<ReportPageItem>{item};
                double from = -1;
                for (const ReportPageItem &part : parts) {
                    if (from < 0 && part.rect.bottom() > cut)
                        from = part.rect.top();
                    if (from < 0)
                        above.append(part);
                    else
                        continued.append({part, from});
                }
                if (from >= 0)
                    shift = qMin(shift, from);
                break;
            }
            case ReportPageItem::Kind::Rich: {
                // Rich text ends at its last whole line above the cut, and the next part shows the
                // document from that line on, through offset. When no line fits, nothing stays
                // above.
                const double end = richBreak(item, cut);
                ReportPageItem top = item, next = item;
                top.rect.setBottom(end);
                next.offset = item.offset + (end - r.top());
                next.rect.setTop(end);
                if (end > r.top())
                    above.append(top);
                continued.append({next, end});
                shift = qMin(shift, end);
                break;
            }
            // Fills and lines that are not horizontal are cut at the cut. The lower piece starts
            // at the cut and is handled with the items below.
            default: {
                ReportPageItem top = item, next = item;
                top.rect = QRectF(r.left(), r.top(), r.width(), cut - r.top());
                next.rect = QRectF(r.left(), cut, r.width(), r.bottom() - cut);
                if (item.kind == ReportPageItem::Kind::Line) {
                    top.rect = QRectF(QPointF(r.left(), r.top()), QPointF(r.right(), cut));
                    next.rect = QRectF(QPointF(r.left(), cut), QPointF(r.right(), r.bottom()));
                }
                above.append(top);
                below.append(next); // starts again at the top of the next page: see below
                break;
            }
            }
        }
        for (Moved &m : continued) {
            // Each continued part moves up by its own start, so it begins at the top of the next
            // strip.
            m.item.rect.translate(0, -m.from);
            rest.append(m.item);
        }
        for (ReportPageItem &item : below) {
            const QRectF r = item.rect.normalized();
            // A piece starting exactly at the cut, with height, is a cut background or rule. It
            // restarts at 0 and ends where the rest of the band ends after the shift: with cut
            // 100, shift 80 and bottom 150 it spans 0 to 70.
            if (r.top() == cut && r.height() > 0) {
                // The continuation of a background or rule: from the page top, as long as the rest needs.
                item.rect = QRectF(QPointF(item.rect.left(), 0),
                                   QPointF(item.rect.right(), item.rect.bottom() - shift));
            } else {
                item.rect.translate(0, -shift);
            }
            rest.append(item);
        }
        items = std::move(above);
        return shift;
    }

    // Places a band at the current position; one taller than the room left continues on the next pages.
    void placeSplitting(QVector<ReportPageItem> &items, double height)
    {
        // Each round fills the page to bodyBottom, moves the rest to a new page and lowers the
        // height by the shift. A height of 300 with 120 left and a shift of 120 places 120 and
        // carries 180.
        while (m_y + height > bodyBottom()) {
            const double room = bodyBottom() - m_y;
            QVector<ReportPageItem> rest;
            QVector<ReportPageItem> whole = items;
            // Under one unit of room, or a split that keeps under one unit, counts as no split.
            const double shift = room >= 1 ? splitBand(items, room, rest) : 0;
            if (shift < 1) {
                items = std::move(whole); // nothing fits even on an empty page: print it as it is
                break;
            }
            place(items, m_y);
            m_hasContent = true;
            newPage();
            items = std::move(rest);
            height -= shift;
        }
        place(items, m_y);
        m_y += height;
    }

    void printBand(const ReportBand &band, int depth)
    {
        const ReportContext ctx = m_state.context(depth);
        if (!band.isVisible(ctx))
            return;
        band.beforePrint(ctx);
        // A page break before is skipped while the page has no content and nothing is held, so it
        // never produces an empty page.
        if (band.newPageBefore() && (m_hasContent || !m_held.empty()))
            newPage();
        QVector<ReportPageItem> items;
        double h = layoutBand(band, depth, items);
        // Bands with attachments are never held, because their attachments print from inside this
        // call. An empty band (height 0) is dropped rather than held.
        if (band.keepsWithNext() && band.attachments().empty()) {
            // Held until the band after it is laid out: they go to a page together.
            if (h > 0)
                m_held.push_back({&band, std::move(items), h});
            return;
        }
        // An empty band still places any held bands, so they do not wait longer.
        if (h > 0 || !m_held.empty()) {
            const double held = heldHeight();
            // When the held bands and this one do not fit and the page already has content, all of
            // them move to a new page together. A page without content is not broken, since
            // another page would give no more room.
            if (m_y + held + h > bodyBottom() && m_hasContent) {
                newPage();
                items.clear();
                h = layoutBand(band, depth, items); // page numbers may have changed
            }
            // Taller than a page with what it keeps company with: it continues on the next page.
            placeHeld();
            placeSplitting(items, h);
            m_hasContent = true;
        }
        // Attachments print right after the band at the same depth, so they see its row. A section
        // attachment opens a nested frame.
        for (const auto &a : band.attachments()) {
            if (a.band)
                printBand(*a.band, depth);
            else
                printSection(*a.section, depth);
        }
    }

    bool isHeld(const ReportBand &band) const
    {
        return std::any_of(m_held.cbegin(), m_held.cend(),
                           [&band](const Held &h) { return h.band == &band; });
    }

    double heldHeight() const
    {
        double h = 0;
        for (const Held &held : m_held)
            h += held.height;
        return h;
    }

    // Places the held bands at the current position (a band after them came, or the list ended).
    void placeHeld()
    {
        std::vector<Held> held;
        held.swap(m_held);
        for (Held &band : held) {
            placeSplitting(band.items, band.height);
            m_hasContent = true;
        }
    }

    // Every Aggregate element in the section's bands gets an accumulator in this frame. Only the
    // main section also collects those of the page header, title and footer, so page bands total
    // over the main source.
    void collectAccums(ReportRunState::Frame &frame, const ReportSection &section, bool withPageBands)
    {
        auto collect = [&frame](const ReportBand &band) {
            for (const auto &e : band.elements())
                if (e->kind() == ReportElement::Kind::Aggregate)
                    frame.accums.push_back({e.get(), {}});
        };
        section.forEachBand(collect);
        if (withPageBands) {
            collect(m_report.pageHeader());
            collect(m_report.reportTitle());
            collect(m_report.pageFooter());
        }
    }

    void countRow(ReportRunState::Frame &frame, int depth)
    {
        // Every slot counts the row: slot 0 for the whole source, the others for each open group,
        // which restartGroups zeroes.
        for (int &c : frame.counts)
            ++c;
        const ReportContext ctx = m_state.context(depth);
        for (auto &a : frame.accums) {
            if (a.first->aggregate() == ReportElement::Aggregate::Count) {
                ++a.second.count;
                continue;
            }
            // Sum and average read the element's value for this row. Null or invalid values are
            // skipped and not counted, so an average is over non-null values only.
            const QVariant v = a.first->valueFn() ? a.first->valueFn()(ctx) : QVariant();
            if (v.isNull() || !v.isValid())
                continue;
            a.second.sum += Money::fromVariant(v);
            ++a.second.count;
        }
    }

    void restartGroups(ReportRunState::Frame &frame, int fromLevel)
    {
        // Group level L uses slot L + 1: with two levels and fromLevel 1, only slot 2 is zeroed.
        // Accumulators scoped at or inside that level restart too.
        for (int level = fromLevel; level + 1 < frame.counts.size(); ++level)
            frame.counts[level + 1] = 0;
        for (auto &a : frame.accums)
            if (a.first->scopeLevel() >= fromLevel)
                a.second = {};
    }

    void printSection(const ReportSection &section, int parentDepth)
    {
        const bool isMain = parentDepth < 0;
        // frame stays a valid reference after owned moves into frames, because the Frame lives on
        // the heap.
        auto owned = std::make_unique<ReportRunState::Frame>();
        ReportRunState::Frame &frame = *owned;
        frame.section = &section;
        const auto &groups = section.groups();
        const int levels = int(groups.size());
        frame.counts.fill(0, levels + 1);
        collectAccums(frame, section, isMain);

        // Without a source, the section runs once over a table with one row of no values.
        std::unique_ptr<ReportData> data = section.source() ? section.source()(m_state.context(parentDepth))
                                                            : ReportData::table({}, {QVector<QVariant>()});
        m_state.frames.push_back(std::move(owned));
        const int depth = int(m_state.frames.size()) - 1;

        bool has = data->next();
        // The main section always opens the first page and repeats its header. Its row is set
        // before startPage, and the footer is measured once after the first page has started, then
        // reserved on every page.
        if (isMain) {
            frame.repeatHeader = true;
            if (has)
                frame.row = data->row(); // the first page's header sees the first row
            startPage();
            const double footer = [&] {
                QVector<ReportPageItem> scratch;
                return layoutBand(m_report.pageFooter(), 0, scratch);
            }();
            m_footerReserve = footer;
        } else if (has || section.printWhenEmpty()) {
            printBand(section.header(), depth);
            frame.repeatHeader = section.repeatHeader();
        }

        bool first = true;
        ReportRow previous;
        while (has) {
            ReportRow row = data->row();
            // changed is the outermost group level whose key differs from the previous row; levels
            // means no group changed. The first row opens every group.
            int changed = levels;
            if (first) {
                changed = 0;
            } else {
                for (int level = 0; level < levels; ++level)
                    if (!sameKey(groups[std::size_t(level)]->key(previous),
                                 groups[std::size_t(level)]->key(row))) {
                        changed = level;
                        break;
                    }
                // Footers of the groups that end, innermost first, over their last row.
                for (int level = levels - 1; level >= changed; --level) {
                    printBand(groups[std::size_t(level)]->footer(), depth);
                    // openGroups drops as each footer closes, so a page break in a later footer
                    // repeats only the headers still open.
                    frame.openGroups = level;
                }
            }
            frame.row = row;
            // Counters and totals of the changed levels restart only after the old footers have
            // printed with their values.
            restartGroups(frame, changed);
            // openGroups equals the level while that level's header prints, so a page break inside
            // it repeats only the outer group headers. It becomes level + 1 afterwards.
            for (int level = changed; level < levels; ++level) {
                frame.openGroups = level;
                printBand(groups[std::size_t(level)]->header(), depth);
                frame.openGroups = level + 1;
            }
            // The row is counted before the detail band prints, so its running number and totals
            // include it.
            countRow(frame, depth);
            printBand(section.detail(), depth);
            previous = std::move(row);
            first = false;
            has = data->next();
        }
        if (!first) {
            // The closing footers see the last row.
            frame.row = previous;
            for (int level = levels - 1; level >= 0; --level) {
                printBand(groups[std::size_t(level)]->footer(), depth);
                frame.openGroups = level;
            }
        }
        // A sub-list's titles do not repeat over its totals; the main column header heads every page.
        frame.repeatHeader = isMain;
        if (!first || section.printWhenEmpty())
            printBand(section.footer(), depth);
        if (isMain) {
            placeHeld(); // a header whose rows printed nothing still prints
            endPage();   // the last page's footer still sees the last row and the totals
        }
        // The frame is popped only after the section's footer has printed, so the footer still
        // reads its rows and totals.
        m_state.frames.pop_back();
    }

    // A band that keeps with the next, laid out and waiting for it.
    struct Held {
        const ReportBand *band;
        QVector<ReportPageItem> items;
        double height;
    };

    const Report &m_report;
    ReportPageSink &m_sink;
    ReportRunState m_state;
    // Bands kept with the next one, in print order, with their laid-out items and heights.
    std::vector<Held> m_held;
    QSizeF m_pageSize;
    double m_left = 0, m_top = 0, m_pageBottom = 0;
    double m_footerReserve = 0;
    // Current y on the page in units, measured from the page top.
    double m_y = 0;
    // Whether the page holds body content; page breaks that would leave an empty page are skipped
    // while it is false.
    bool m_hasContent = false;
    bool m_pageOpen = false;
    ReportPage m_page;
    std::unordered_map<quint64, FontOf> m_fonts;
};

// The PDF engine takes two buffers of 10 MB to compress every page. By default the C library maps such
// large blocks afresh from the system and unmaps them again when freed, so every page pays for mapping and
// faulting in the memory, about a third of the writing time. Serve them from the heap and keep freed
// memory for the next page instead.
void keepPageBuffersInHeap()
{
#ifdef __GLIBC__
    // Set once per process, even when several sinks call this.
    static std::once_flag once;
    std::call_once(once, [] {
        // 32 << 20 is 32 MB, above the 10 MB buffers; the trim threshold is 64 MB.
        mallopt(M_MMAP_THRESHOLD, 32 << 20); // the largest the C library accepts
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
    });
#endif
}

// Paints pages onto a paged device as they arrive.
class DeviceSink : public ReportPageSink
{
public:
    // fromPage and toPage of 0 mean no limit; scale converts layout units to device pixels.
    DeviceSink(QPagedPaintDevice *device, double scale, int fromPage = 0, int toPage = 0)
        : m_device(device), m_scale(scale), m_from(fromPage), m_to(toPage)
    {
        keepPageBuffersInHeap();
    }
    ~DeviceSink() override { finish(); }

    void addPage(ReportPage &&page) override
    {
        // Pages outside the range are dropped, but the layout still produces them.
        if ((m_from > 0 && page.number < m_from) || (m_to > 0 && page.number > m_to))
            return;
        if (!m_painter.isActive()) {
            // The painter begins only once. If it is inactive after having begun, or cannot begin,
            // the sink fails and unwinds the layout with Cancelled.
            if (m_begun || !m_painter.begin(m_device)) {
                m_failed = true;
                throw Cancelled();
            }
            m_begun = true;
        } else {
            // Each page after the first starts with newPage, so the device gets no empty first
            // page.
            m_device->newPage();
        }
        m_painter.save();
        // save and restore keep the scale from building up from page to page.
        m_painter.scale(m_scale, m_scale);
        paintReportPage(m_painter, page);
        m_painter.restore();
        ++m_written;
    }
    bool failed() const { return m_failed; }
    int written() const { return m_written; }
    void finish()
    {
        if (m_painter.isActive())
            m_painter.end();
    }

private:
    QPagedPaintDevice *m_device;
    double m_scale;
    int m_from, m_to;
    QPainter m_painter;
    bool m_begun = false;
    bool m_failed = false;
    int m_written = 0;
};

class VectorSink : public ReportPageSink
{
public:
    // progress receives the number of pages so far; returning false stops the layout after that
    // page.
    explicit VectorSink(const std::function<bool(int)> &progress) : m_progress(progress) {}
    void addPage(ReportPage &&page) override
    {
        pages.append(std::move(page));
        if (m_progress && !m_progress(int(pages.size())))
            m_stop = true;
    }
    bool cancelled() override { return m_stop; }
    QVector<ReportPage> pages;

private:
    const std::function<bool(int)> &m_progress;
    bool m_stop = false;
};

void preparePdf(QPdfWriter &writer, const Report &report)
{
    writer.setResolution(int(kReportDpi)); // one device pixel is one layout unit
    // Zero margins, because the report's own margins are already part of the laid-out page.
    writer.setPageLayout(QPageLayout(report.paper(), report.orientation(), QMarginsF(0, 0, 0, 0)));
    writer.setTitle(report.title());
    writer.setCreator(QStringLiteral("karv"));
}

// Paints pages into a PDF on a thread of its own while the layout goes on with the next pages. Laying out
// and writing a page take about as long as each other, so on two cores a report is written in about
// half the time, and the PDF is the same. Fonts are not shared between the threads: a page's text
// items travel with their size and style, and the writing thread makes its own fonts from them.
class PdfThreadSink : public ReportPageSink
{
public:
    // The document written to, made in the writing thread: a writer and the device it may write to.
    struct Output {
        std::unique_ptr<QIODevice> device;
        std::unique_ptr<QPdfWriter> writer;
    };
    // The thread starts in the constructor, and open runs inside that thread, so the writer and
    // its device are made and used there.
    PdfThreadSink(const Report &report, std::function<Output()> open)
        : m_report(report), m_open(std::move(open)), m_thread([this] { write(); })
    {
    }
    ~PdfThreadSink() override { finish(); }

    void addPage(ReportPage &&page) override
    {
        Job job;
        job.fonts.reserve(page.items.size());
        // Fonts are cleared here and only the pixel size and style travel with the page. Non-text
        // items get a zero key, which the writer skips.
        for (ReportPageItem &item : page.items) {
            job.fonts.append(item.kind == ReportPageItem::Kind::Text
                                 ? FontKey{item.font.pixelSize(), item.font.bold(), item.font.italic()}
                                 : FontKey{});
            item.font = QFont();
        }
        job.page = std::move(page);
        std::unique_lock<std::mutex> lock(m_mutex);
        // Blocks while kQueued pages wait, so layout runs at most that many pages ahead. A failure
        // wakes it so that it throws.
        m_room.wait(lock, [this] { return m_jobs.size() < kQueued || m_failed; });
        if (m_failed)
            throw Cancelled();
        m_jobs.push_back(std::move(job));
        m_ready.notify_one();
    }

    bool cancelled() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_failed;
    }

    // Waits for the last page to be written and closes the document; false when it could not be.
    bool finish()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closing = true;
            m_ready.notify_one();
        }
        if (m_thread.joinable())
            m_thread.join();
        return !m_failed;
    }

    // True when every page can be painted in another thread: rich text keeps a document laid out in
    // the layout's thread.
    static bool suits(const Report &report)
    {
        bool rich = false;
        report.forEachBand([&rich](const ReportBand &band) {
            for (const auto &e : band.elements())
                rich = rich || e->kind() == ReportElement::Kind::RichText;
        });
        return !rich;
    }

private:
    struct FontKey {
        int pixels = 0;
        bool bold = false, italic = false;
    };
    struct Job {
        ReportPage page;
        QVector<FontKey> fonts;
    };
    static constexpr std::size_t kQueued = 8; // pages laid out and waiting: memory stays small

    // Runs on the writing thread. It takes jobs in order, begins the painter on the first and
    // starts a new page before each later one, restores fonts from its own cache and paints
    // through a text cache. It ends when closing is set and the queue is empty.
    void write()
    {
        keepPageBuffersInHeap();
        Output out = m_open();
        QPdfWriter *writer = out.writer.get();
        QPainter painter;
        preparePdf(*writer, m_report);
        QHash<quint32, QFont> fonts;
        ReportTextCache texts;
        bool first = true;
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // With closing set and jobs still queued, it keeps writing until they are done.
                m_ready.wait(lock, [this] { return !m_jobs.empty() || m_closing; });
                if (m_jobs.empty())
                    break;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
                // Taking a job frees a slot for a waiting addPage.
                m_room.notify_one();
            }
            if (first) {
                first = false;
                // If painting cannot begin, the queue is dropped and the failure wakes a waiting
                // addPage, which throws Cancelled; cancelled() reports it as well.
                if (!painter.begin(writer)) {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_failed = true;
                    m_jobs.clear();
                    m_room.notify_one();
                    break;
                }
            } else {
                writer->newPage();
            }
            for (int i = 0; i < job.page.items.size(); ++i) {
                const FontKey &k = job.fonts.at(i);
                if (k.pixels <= 0)
                    continue;
                // The same packing as fontOf, but by pixels: 50 px italic is 50 << 2 | 2 = 202.
                const quint32 key = (quint32(k.pixels) << 2) | (k.bold ? 1 : 0) | (k.italic ? 2 : 0);
                auto it = fonts.find(key);
                if (it == fonts.end())
                    it = fonts.insert(key, reportFontOfPixels(k.pixels, k.bold, k.italic));
                job.page.items[i].font = *it;
            }
            paintReportPage(painter, job.page, &texts);
        }
        if (painter.isActive())
            painter.end();
        // The writer is destroyed before the device it writes to.
        out.writer.reset();
        out.device.reset();
    }

    const Report &m_report;
    std::function<Output()> m_open;
    std::mutex m_mutex;
    std::condition_variable m_ready, m_room;
    std::deque<Job> m_jobs;
    bool m_closing = false;
    bool m_failed = false;
    std::thread m_thread; // last: starts when the rest is ready
};

QString cannotWrite(const QString &fileName)
{
    return QStringLiteral("The file cannot be written: %1").arg(fileName);
}

} // namespace

// Returns the number of pages laid out, which is lower when the sink cancels.
int renderReport(const Report &report, ReportPageSink &sink)
{
    Layout layout(report, sink);
    return layout.run();
}

// Keeps every page in memory; progress can stop the run early, which leaves the pages made so far.
QVector<ReportPage> layoutReport(const Report &report, const std::function<bool(int)> &progress)
{
    VectorSink sink(progress);
    renderReport(report, sink);
    return std::move(sink.pages);
}

int renderReportToPdf(const Report &report, const QString &fileName, QString *error)
{
    int pages = 0;
    bool failed = false;
    // Reports without rich text are written on a second thread; the others are painted on this
    // thread as their pages arrive.
    if (PdfThreadSink::suits(report)) {
        PdfThreadSink sink(report, [fileName] {
            PdfThreadSink::Output out;
            out.writer = std::make_unique<QPdfWriter>(fileName);
            return out;
        });
        try {
            pages = renderReport(report, sink);
        } catch (...) {
            // finish joins the writing thread before the file is removed and the exception is
            // rethrown.
            sink.finish();
            QFile::remove(fileName); // no half-written document
            throw;
        }
        // failed comes from the writing thread and is known only once it has finished.
        failed = !sink.finish();
    } else {
        QPdfWriter writer(fileName);
        preparePdf(writer, report);
        DeviceSink sink(&writer, 1.0);
        try {
            pages = renderReport(report, sink);
        } catch (...) {
            sink.finish();
            QFile::remove(fileName); // no half-written document
            throw;
        }
        failed = sink.failed();
    }
    if (failed) {
        if (error)
            *error = cannotWrite(fileName);
        // -1 marks failure, with the message in error when a string is given.
        return -1;
    }
    return pages;
}

QByteArray renderReportToPdf(const Report &report)
{
    QByteArray bytes;
    if (PdfThreadSink::suits(report)) {
        // The writer is opened inside the writing thread and writes into bytes, which is returned
        // only after finish has joined that thread.
        PdfThreadSink sink(report, [&bytes] {
            PdfThreadSink::Output out;
            out.device = std::make_unique<QBuffer>(&bytes);
            out.device->open(QIODevice::WriteOnly);
            out.writer = std::make_unique<QPdfWriter>(out.device.get());
            return out;
        });
        renderReport(report, sink);
        sink.finish();
        return bytes;
    }
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        preparePdf(writer, report);
        DeviceSink sink(&writer, 1.0);
        renderReport(report, sink);
    }
    return bytes;
}

// Paints pages laid out earlier; each page is copied so it can be moved into the sink. Cancelled
// from a failed begin stops the loop, and -1 is returned.
int writePagesToPdf(const QVector<ReportPage> &pages, const Report &report, const QString &fileName,
                    QString *error)
{
    bool failed = false;
    {
        QPdfWriter writer(fileName);
        preparePdf(writer, report);
        DeviceSink sink(&writer, 1.0);
        try {
            for (ReportPage page : pages)
                sink.addPage(std::move(page));
        } catch (const Cancelled &) {
        }
        failed = sink.failed();
    }
    if (failed) {
        if (error)
            *error = cannotWrite(fileName);
        return -1;
    }
    return int(pages.size());
}

int printPages(const QVector<ReportPage> &pages, const Report &report, QPrinter *printer)
{
    printer->setFullPage(true);
    printer->setPageSize(report.paper());
    printer->setPageOrientation(report.orientation());
    // A page range from the print dialog limits which pages are painted. Scale maps layout units
    // to printer pixels as resolution / kReportDpi.
    const bool ranged = printer->printRange() == QPrinter::PageRange;
    DeviceSink sink(printer, printer->resolution() / kReportDpi, ranged ? printer->fromPage() : 0,
                    ranged ? printer->toPage() : 0);
    try {
        for (ReportPage page : pages)
            sink.addPage(std::move(page));
    } catch (const Cancelled &) {
    }
    sink.finish();
    // Returns the number of pages painted, or -1 when painting could not begin.
    return sink.failed() ? -1 : sink.written();
}
