#pragma once

#include "data/CaptionTarget.h"
#include "report/ReportData.h"

#include <QColor>
#include <QDateTime>
#include <QMarginsF>
#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

// The banded report engine's description of a printed document: bands over a data source, laid out
// top to bottom on A4 pages. Every measure is in millimetres; x is counted from the left margin, y from
// the top of the element's band.
//
//   Report r("qrAssetList");
//   r.setOrientation(QPageLayout::Landscape);
//   r.setQuery(SqlStatement("SELECT …"));
//   addStandardHeader(r, title);
//   ReportGroup &g = r.addGroup("grpDept", "DepartmentNo");
//   g.header().field("fldDept", "DepartmentNo", 0, 0, 60, 6).bold();
//   r.detail().lineNumber("fldNo", 0, 0, 10, 5, &g);
//   g.footer().sum("sumCost", "Cost", 150, 0, 30, 5).format("0.00");
//
// A report prints through previewReport (ReportPreview.h) or renderReportToPdf (ReportRenderer.h).

class Report;
class ReportBand;
class ReportGroup;
class ReportSection;
class ReportContext;
struct ReportRunState;

using ReportValue = std::function<QVariant(const ReportContext &)>;

// What a value function sees while its band prints.
class ReportContext
{
public:
    // The row under the cursor of the band's own data source (empty before the first row).
    const ReportRow &row() const;
    QVariant value(const QString &column) const { return row().value(column); }
    // The row of an enclosing report: 1 the master of a sub-report, 2 its master, …
    const ReportRow &master(int levelsUp = 1) const;
    int page() const;
    // Detail rows of the band's data source printed so far (the current one included).
    int lineNumber() const;
    QDateTime printTime() const;
    const Report &report() const;

private:
    friend struct ReportRunState;
    ReportContext(const ReportRunState *state, int depth) : m_state(state), m_depth(depth) {}
    const ReportRunState *m_state;
    int m_depth;
};

enum class ReportWrap {
    None,       // one line as wide as the element; what does not fit is cut off
    Width,      // word-wrapped to the element's width; the band grows to show every line
    ReportText, // WrapReportText at the element's width in screen pixels / 8, at most maxLines lines
};

class ReportElement
{
public:
    enum class Kind { Label, Value, LineNumber, Aggregate, RichText, ColorCell, Line, Box, Marks };
    enum class Aggregate { Sum, Count, Average };
    enum Side { Left = 1, Top = 2, Right = 4, Bottom = 8, AllSides = 15 };

    ReportElement(Kind kind, QString name, const QRectF &mm);

    Kind kind() const { return m_kind; }
    const QString &name() const { return m_name; }
    const QRectF &rect() const { return m_rect; }

    // Text of a label (captioned by its name), or of a value element's fixed text.
    ReportElement &setText(const QString &text);
    const QString &text() const { return m_text; }

    ReportElement &format(const QString &displayFormat);
    ReportElement &align(Qt::Alignment alignment);
    ReportElement &font(double points, bool bold = false);
    ReportElement &bold(bool on = true);
    ReportElement &italic(bool on = true);
    ReportElement &wrap(ReportWrap mode = ReportWrap::Width, int maxLines = 0);
    // WrapReportText at the element's width, as the printed forms cut their memos.
    ReportElement &wrapReportText(int maxLines) { return wrap(ReportWrap::ReportText, maxLines); }
    // One character per line, top to bottom (the weekly man-hours under the calendar).
    ReportElement &vertical(bool on = true);
    ReportElement &frame(int sides = AllSides);
    ReportElement &textColor(const QColor &color);
    ReportElement &fill(const QColor &color);
    ReportElement &fill(std::function<QColor(const ReportContext &)> color);
    ReportElement &penWidth(double mm);
    // Stretches to the bottom of its band when the band grows (cells of a ruled list).
    ReportElement &growWithBand(bool on = true);
    ReportElement &visibleWhen(std::function<bool(const ReportContext &)> test);
    // The scope an aggregate restarts with: a group (its rows) or nullptr (every row of the data source).
    ReportElement &over(const ReportGroup *group);

    // Engine side.
    const QString &displayFormat() const { return m_format; }
    Qt::Alignment alignment() const { return m_align; }
    double fontPoints() const { return m_points; }
    bool isBold() const { return m_bold; }
    bool isItalic() const { return m_italic; }
    ReportWrap wrapMode() const { return m_wrap; }
    int maxLines() const { return m_maxLines; }
    bool isVertical() const { return m_vertical; }
    int frameSides() const { return m_frame; }
    const QColor &color() const { return m_color; }
    QColor fillColor(const ReportContext &ctx) const;
    double pen() const { return m_pen; }
    bool growsWithBand() const { return m_grow; }
    bool isVisible(const ReportContext &ctx) const { return !m_visible || m_visible(ctx); }
    int scopeLevel() const { return m_scope; }
    Aggregate aggregate() const { return m_aggregate; }
    // Value, Aggregate (the summed value), RichText, ColorCell (optional text).
    const ReportValue &valueFn() const { return m_value; }
    ReportElement &setValue(ReportValue fn);
    // Marks: the filled rectangles, in millimetres from the element's top left corner.
    using MarksFn = std::function<QVector<QRectF>(const ReportContext &)>;
    const MarksFn &marksFn() const { return m_marks; }
    ReportElement &setMarks(MarksFn fn);

private:
    friend class ReportBand;
    ReportValue m_value;
    MarksFn m_marks;
    Aggregate m_aggregate = Aggregate::Sum;
    int m_scope = -1; // aggregate, line number: group level, -1 the whole data source
    Kind m_kind;
    QString m_name;
    QRectF m_rect;
    QString m_text;
    QString m_format;
    Qt::Alignment m_align = Qt::AlignLeft | Qt::AlignVCenter;
    double m_points = 0; // 0: the report's size
    bool m_bold = false;
    bool m_italic = false;
    ReportWrap m_wrap = ReportWrap::None;
    int m_maxLines = 0;
    bool m_vertical = false;
    int m_frame = 0;
    QColor m_color = Qt::black;
    QColor m_fill;
    std::function<QColor(const ReportContext &)> m_fillFn;
    double m_pen = 0.2;
    bool m_grow = false;
    std::function<bool(const ReportContext &)> m_visible;
};

// A horizontal strip printed as a whole: one that fits on a page is never split over two. It grows when a
// wrapped element needs more room. After it print its attachments in the order they were added: child bands
// and sub-reports (a list under the record, fed by a source of its own).
class ReportBand
{
public:
    ReportBand(QString name, ReportSection *section, int groupLevel);
    ~ReportBand();

    const QString &name() const { return m_name; }
    ReportBand &setHeight(double mm);
    double height() const { return m_height; }

    ReportElement &label(const QString &name, const QString &text, double x, double y, double w, double h);
    ReportElement &field(const QString &name, const QString &column, double x, double y, double w, double h);
    ReportElement &value(const QString &name, ReportValue fn, double x, double y, double w, double h);
    // The running number of the detail rows; restarts with each new group of restartAt (nullptr: never).
    ReportElement &lineNumber(const QString &name, double x, double y, double w, double h,
                              const ReportGroup *restartAt = nullptr);
    // Totals of the rows of the band's group (in a group footer) or of the whole data source.
    ReportElement &sum(const QString &name, const QString &column, double x, double y, double w, double h);
    ReportElement &sum(const QString &name, ReportValue fn, double x, double y, double w, double h);
    ReportElement &count(const QString &name, double x, double y, double w, double h);
    ReportElement &average(const QString &name, const QString &column, double x, double y, double w,
                           double h);
    // A memo that may hold rich text (HTML, or RTF read as plain text); grows with its content.
    ReportElement &richText(const QString &name, const QString &column, double x, double y, double w,
                            double h);
    ReportElement &colorCell(const QString &name, std::function<QColor(const ReportContext &)> color,
                             double x, double y, double w, double h);
    ReportElement &pageNumber(const QString &name, double x, double y, double w, double h);
    ReportElement &line(double x1, double y1, double x2, double y2);
    ReportElement &box(double x, double y, double w, double h);
    // Rectangles filled in the element's colour, drawn from the row (the dark modules of a QR code).
    ReportElement &marks(const QString &name, ReportElement::MarksFn fn, double x, double y, double w,
                         double h);

    ReportElement *element(const QString &name) const;
    const std::vector<std::unique_ptr<ReportElement>> &elements() const { return m_elements; }

    ReportBand &addChild(const QString &name);
    ReportSection &addSubReport(const QString &name);
    struct Attachment {
        std::unique_ptr<ReportBand> band;
        std::unique_ptr<ReportSection> section;
    };
    const std::vector<Attachment> &attachments() const { return m_attachments; }

    ReportBand &setVisibleWhen(std::function<bool(const ReportContext &)> test);
    // Runs before the band is laid out each time (set label texts from the row, as print forms do).
    ReportBand &setBeforePrint(std::function<void(const ReportContext &)> fn);
    // Starts a new page before the band unless the page holds nothing yet (one sheet per order).
    ReportBand &setNewPageBefore(bool on = true);
    // Never left alone at the foot of a page: moves to the next page with the band printed after it.
    // On for group headers and the column titles of sub-reports.
    ReportBand &setKeepWithNext(bool on = true);

    bool isVisible(const ReportContext &ctx) const { return !m_visible || m_visible(ctx); }
    void beforePrint(const ReportContext &ctx) const
    {
        if (m_before)
            m_before(ctx);
    }
    bool newPageBefore() const { return m_newPage; }
    bool keepsWithNext() const { return m_keepWithNext; }
    int groupLevel() const { return m_level; }
    ReportSection *section() const { return m_section; }

private:
    ReportElement &add(ReportElement::Kind kind, const QString &name, double x, double y, double w, double h);
    QString m_name;
    ReportSection *m_section;
    int m_level;
    double m_height = 0;
    std::vector<std::unique_ptr<ReportElement>> m_elements;
    std::vector<Attachment> m_attachments;
    std::function<bool(const ReportContext &)> m_visible;
    std::function<void(const ReportContext &)> m_before;
    bool m_newPage = false;
    bool m_keepWithNext = false;
};

// A level of grouping: rows with equal keys (text compared without regard to case) form a group,
// framed by the header and footer. Rows must come ordered by the key.
class ReportGroup
{
public:
    ReportGroup(QString name, ReportSection *section, int level,
                std::function<QVariant(const ReportRow &)> key);

    const QString &name() const { return m_name; }
    int level() const { return m_level; }
    ReportBand &header() { return *m_header; }
    ReportBand &footer() { return *m_footer; }
    const ReportBand &header() const { return *m_header; }
    const ReportBand &footer() const { return *m_footer; }
    // Prints the header again at the top of a page that continues the group.
    ReportGroup &setRepeatHeader(bool on = true);
    bool repeatHeader() const { return m_repeat; }
    QVariant key(const ReportRow &row) const { return m_key(row); }

private:
    QString m_name;
    int m_level;
    std::function<QVariant(const ReportRow &)> m_key;
    std::unique_ptr<ReportBand> m_header, m_footer;
    bool m_repeat = false;
};

// Rows of one data source with their bands: the report's main list, or a sub-report under a master row.
class ReportSection
{
public:
    using Source = std::function<std::unique_ptr<ReportData>(const ReportContext &master)>;

    explicit ReportSection(QString name);
    ~ReportSection();

    const QString &name() const { return m_name; }
    // Column titles: before the first row, again at the top of each page the rows continue on.
    ReportBand &header() { return *m_header; }
    ReportBand &detail() { return *m_detail; }
    // After the last row: the totals.
    ReportBand &footer() { return *m_footer; }
    const ReportBand &header() const { return *m_header; }
    const ReportBand &detail() const { return *m_detail; }
    const ReportBand &footer() const { return *m_footer; }

    ReportGroup &addGroup(const QString &name, const QString &keyColumn);
    ReportGroup &addGroup(const QString &name, std::function<QVariant(const ReportRow &)> key);
    const std::vector<std::unique_ptr<ReportGroup>> &groups() const { return m_groups; }

    // No source: the bands print once, over an empty row.
    void setQuery(const SqlStatement &statement, QSqlDatabase db = QSqlDatabase());
    // A sub-report's statement, built from the master row.
    void setQuery(std::function<SqlStatement(const ReportContext &master)> statement,
                  QSqlDatabase db = QSqlDatabase());
    void setTable(const QStringList &columns, const QVector<QVector<QVariant>> &rows);
    void setSource(Source source) { m_source = std::move(source); }
    const Source &source() const { return m_source; }

    // Header and footer of a source without rows (an empty "Assign To :-" list); on by default.
    void setPrintWhenEmpty(bool on) { m_printWhenEmpty = on; }
    bool printWhenEmpty() const { return m_printWhenEmpty; }
    void setRepeatHeader(bool on) { m_repeatHeader = on; }
    bool repeatHeader() const { return m_repeatHeader; }

    // Every band of the section (groups, children), not those of its sub-reports.
    void forEachBand(const std::function<void(const ReportBand &)> &fn) const;

private:
    QString m_name;
    std::unique_ptr<ReportBand> m_header, m_detail, m_footer;
    std::vector<std::unique_ptr<ReportGroup>> m_groups;
    Source m_source;
    bool m_printWhenEmpty = true;
    bool m_repeatHeader = true;
};

class Report : public QObject, public CaptionTarget
{
    Q_OBJECT
public:
    // The name is the report's component name ("qrReportPMWoList"); its labels are captioned under the
    // form that holds it.
    explicit Report(const QString &name, QObject *parent = nullptr);
    ~Report() override;

    // The document's title: the preview window's caption, the PDF's title and its suggested file name.
    void setTitle(const QString &title) { m_title = title; }
    const QString &title() const { return m_title; }

    void setOrientation(QPageLayout::Orientation orientation) { m_orientation = orientation; }
    // The paper in portrait, in millimetres; A4 unless set (a label printer's label).
    void setPaperSize(const QSizeF &mm) { m_paper = mm; }
    QPageSize paper() const;
    QPageLayout::Orientation orientation() const { return m_orientation; }
    void setMargins(const QMarginsF &mm) { m_margins = mm; }
    const QMarginsF &margins() const { return m_margins; }
    // The paper in the report's orientation, and the width between the margins, in millimetres.
    QSizeF pageSize() const;
    double contentWidth() const;

    // Font size in points of elements that set none.
    void setFontPoints(double points) { m_points = points; }
    double fontPoints() const { return m_points; }

    // The time the report prints as "Report Date:"; now when not set.
    void setPrintTime(const QDateTime &time) { m_printTime = time; }
    const QDateTime &printTime() const { return m_printTime; }

    ReportBand &pageHeader() { return *m_pageHeader; }
    ReportBand &reportTitle() { return *m_title1; } // first page only, under the page header
    ReportBand &pageFooter() { return *m_pageFooter; }
    ReportSection &main() { return *m_main; }
    ReportBand &columnHeader() { return m_main->header(); }
    ReportBand &detail() { return m_main->detail(); }
    ReportBand &summary() { return m_main->footer(); }
    const ReportBand &pageHeader() const { return *m_pageHeader; }
    const ReportBand &reportTitle() const { return *m_title1; }
    const ReportBand &pageFooter() const { return *m_pageFooter; }
    const ReportSection &main() const { return *m_main; }

    ReportGroup &addGroup(const QString &name, const QString &keyColumn)
    {
        return m_main->addGroup(name, keyColumn);
    }
    void setQuery(const SqlStatement &statement, QSqlDatabase db = QSqlDatabase())
    {
        m_main->setQuery(statement, db);
    }
    void setTable(const QStringList &columns, const QVector<QVector<QVariant>> &rows)
    {
        m_main->setTable(columns, rows);
    }

    // Every band of the report, sub-reports included.
    void forEachBand(const std::function<void(const ReportBand &)> &fn) const;
    // The first element of that name in any band.
    ReportElement *element(const QString &name) const;
    // Sets the text of every element of that name; false when there is none.
    bool setText(const QString &name, const QString &text);

    // Caption keys: the names of the labels.
    QStringList captionKeys() const override;
    void setCaptionFor(const QString &key, const QString &caption) override;

private:
    QString m_title;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QSizeF m_paper;
    QMarginsF m_margins{10, 10, 10, 10};
    double m_points = 9;
    QDateTime m_printTime;
    std::unique_ptr<ReportBand> m_pageHeader, m_title1, m_pageFooter;
    std::unique_ptr<ReportSection> m_main;
};

// Where captions come from: the caption of a form's control in the current language, found = false
// when there is none. The program installs its caption service when it takes a connection over.
using ReportCaptionSource = std::function<QString(const QString &form, const QString &key, bool *found)>;
void setReportCaptionSource(ReportCaptionSource source);

// Captions a report's labels from the caption rows of a form, in the current language, as forms are
// captioned: reports print in the language the user chose. No caption source: labels stay as written.
void applyCaptions(Report &report, const QString &formName);

// A colour kept in the database in the classic integer form 0x00BBGGRR (65535 is yellow).
QColor reportColor(const QVariant &stored);
