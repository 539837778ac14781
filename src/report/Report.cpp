/*
 * Builds the engine's description of a banded report: elements with chained setters, bands that
 * own their elements and attachments, groups framed by a header and footer band, sections that
 * pair a data source with their bands, and the report that holds the page bands and the main
 * section. The band factory methods all create their elements through add, which sets each
 * element's scope to the band's group level and stretches the band to cover it.
 * Report::forEachBand walks the bands in print order (header, group headers, detail, group
 * footers, footer), with attachments after their band and sub-reports included. Label names serve
 * as caption keys, filled from one process-wide caption source.
 */
#include "report/Report.h"

#include <QSet>

// ---------------------------------------------------------------- element

ReportElement::ReportElement(Kind kind, QString name, const QRectF &mm)
    : m_kind(kind), m_name(std::move(name)), m_rect(mm)
{
    // Rich text starts word-wrapped so the band grows with the memo; a later wrap() call replaces
    // this.
    if (kind == Kind::RichText)
        m_wrap = ReportWrap::Width;
}

ReportElement &ReportElement::setText(const QString &text)
{
    m_text = text;
    return *this;
}

ReportElement &ReportElement::setValue(ReportValue fn)
{
    m_value = std::move(fn);
    return *this;
}

ReportElement &ReportElement::setMarks(MarksFn fn)
{
    m_marks = std::move(fn);
    return *this;
}

ReportElement &ReportElement::format(const QString &displayFormat)
{
    m_format = displayFormat;
    return *this;
}

ReportElement &ReportElement::align(Qt::Alignment alignment)
{
    // An alignment without a vertical flag gets VCenter: align(Qt::AlignRight) becomes right and
    // vertically centred, while an explicit AlignTop is kept.
    if (!(alignment & Qt::AlignVertical_Mask))
        alignment |= Qt::AlignVCenter;
    m_align = alignment;
    return *this;
}

ReportElement &ReportElement::font(double points, bool isBold)
{
    m_points = points;
    m_bold = isBold;
    return *this;
}

ReportElement &ReportElement::bold(bool on)
{
    m_bold = on;
    return *this;
}

ReportElement &ReportElement::italic(bool on)
{
    m_italic = on;
    return *this;
}

ReportElement &ReportElement::wrap(ReportWrap mode, int maxLines)
{
    m_wrap = mode;
    m_maxLines = maxLines;
    return *this;
}

ReportElement &ReportElement::vertical(bool on)
{
    m_vertical = on;
    return *this;
}

ReportElement &ReportElement::frame(int sides)
{
    m_frame = sides;
    return *this;
}

ReportElement &ReportElement::textColor(const QColor &color)
{
    m_color = color;
    return *this;
}

ReportElement &ReportElement::fill(const QColor &color)
{
    m_fill = color;
    // Clearing the function makes the fixed colour win; the function overload leaves m_fill in
    // place, but fillColor prefers the function whenever one is set.
    m_fillFn = nullptr;
    return *this;
}

ReportElement &ReportElement::fill(std::function<QColor(const ReportContext &)> color)
{
    m_fillFn = std::move(color);
    return *this;
}

QColor ReportElement::fillColor(const ReportContext &ctx) const
{
    return m_fillFn ? m_fillFn(ctx) : m_fill;
}

ReportElement &ReportElement::penWidth(double mm)
{
    m_pen = mm;
    return *this;
}

ReportElement &ReportElement::growWithBand(bool on)
{
    m_grow = on;
    return *this;
}

ReportElement &ReportElement::visibleWhen(std::function<bool(const ReportContext &)> test)
{
    m_visible = std::move(test);
    return *this;
}

ReportElement &ReportElement::over(const ReportGroup *group)
{
    // nullptr gives -1, so the aggregate runs over every row of the data source; otherwise it
    // restarts with that group.
    m_scope = group ? group->level() : -1;
    return *this;
}

// ---------------------------------------------------------------- band

ReportBand::ReportBand(QString name, ReportSection *section, int groupLevel)
    : m_name(std::move(name)), m_section(section), m_level(groupLevel)
{
}

ReportBand::~ReportBand() = default;

ReportBand &ReportBand::setHeight(double mm)
{
    m_height = mm;
    return *this;
}

ReportElement &ReportBand::add(ReportElement::Kind kind, const QString &name, double x, double y, double w,
                               double h)
{
    // Elements are held by unique_ptr, so the returned reference stays valid as later elements are
    // added and the vector reallocates.
    m_elements.push_back(std::make_unique<ReportElement>(kind, name, QRectF(x, y, w, h)));
    ReportElement &e = *m_elements.back();
    // Default scope is the band's group level: a sum in a group footer totals that group's rows,
    // one in a section band (-1) totals the whole source.
    e.m_scope = m_level;
    // Height only grows here: an element at y 4, h 6 on an 8 mm band raises it to 10; a later
    // setHeight can still set any value.
    if (y + h > m_height)
        m_height = y + h;
    return e;
}

ReportElement &ReportBand::label(const QString &name, const QString &text, double x, double y, double w,
                                 double h)
{
    return add(ReportElement::Kind::Label, name, x, y, w, h).setText(text);
}

ReportElement &ReportBand::field(const QString &name, const QString &column, double x, double y, double w,
                                 double h)
{
    // The column is captured by value and read from the current row each time the element prints.
    return value(
        name, [column](const ReportContext &c) { return c.value(column); }, x, y, w, h);
}

ReportElement &ReportBand::value(const QString &name, ReportValue fn, double x, double y, double w, double h)
{
    return add(ReportElement::Kind::Value, name, x, y, w, h).setValue(std::move(fn));
}

ReportElement &ReportBand::lineNumber(const QString &name, double x, double y, double w, double h,
                                      const ReportGroup *restartAt)
{
    ReportElement &e = add(ReportElement::Kind::LineNumber, name, x, y, w, h);
    // Overrides the band's level: without restartAt the number runs over the whole source and
    // never restarts.
    e.m_scope = restartAt ? restartAt->level() : -1;
    return e;
}

ReportElement &ReportBand::sum(const QString &name, const QString &column, double x, double y, double w,
                               double h)
{
    return sum(
        name, [column](const ReportContext &c) { return c.value(column); }, x, y, w, h);
}

ReportElement &ReportBand::sum(const QString &name, ReportValue fn, double x, double y, double w, double h)
{
    // The value function gives each row's contribution; the engine accumulates it within the
    // element's scope.
    ReportElement &e = add(ReportElement::Kind::Aggregate, name, x, y, w, h).setValue(std::move(fn));
    e.m_aggregate = ReportElement::Aggregate::Sum;
    return e;
}

ReportElement &ReportBand::count(const QString &name, double x, double y, double w, double h)
{
    // Count sets no value function; only rows are counted.
    ReportElement &e = add(ReportElement::Kind::Aggregate, name, x, y, w, h);
    e.m_aggregate = ReportElement::Aggregate::Count;
    return e;
}

ReportElement &ReportBand::average(const QString &name, const QString &column, double x, double y, double w,
                                   double h)
{
    // Reuses sum's column reader as the value function, then switches the aggregate kind.
    ReportElement &e = sum(name, column, x, y, w, h);
    e.m_aggregate = ReportElement::Aggregate::Average;
    return e;
}

ReportElement &ReportBand::richText(const QString &name, const QString &column, double x, double y, double w,
                                    double h)
{
    return add(ReportElement::Kind::RichText, name, x, y, w, h).setValue([column](const ReportContext &c) {
        return c.value(column);
    });
}

ReportElement &ReportBand::colorCell(const QString &name, std::function<QColor(const ReportContext &)> color,
                                     double x, double y, double w, double h)
{
    return add(ReportElement::Kind::ColorCell, name, x, y, w, h).fill(std::move(color));
}

ReportElement &ReportBand::pageNumber(const QString &name, double x, double y, double w, double h)
{
    return value(
        name, [](const ReportContext &c) { return c.page(); }, x, y, w, h);
}

ReportElement &ReportBand::line(double x1, double y1, double x2, double y2)
{
    // A line is kept as the rectangle from its start to its end.
    ReportElement &e = add(ReportElement::Kind::Line, QString(), x1, y1, x2 - x1, y2 - y1);
    // Width and height may be negative: line(50, 5, 10, 5) keeps x 50 and w -40. The band grows to
    // cover y2, since y + h equals y2.
    return e;
}

ReportElement &ReportBand::box(double x, double y, double w, double h)
{
    // A box is framed on all four sides.
    return add(ReportElement::Kind::Box, QString(), x, y, w, h).frame(ReportElement::AllSides);
}

ReportElement &ReportBand::marks(const QString &name, ReportElement::MarksFn fn, double x, double y, double w,
                                 double h)
{
    return add(ReportElement::Kind::Marks, name, x, y, w, h).setMarks(std::move(fn));
}

ReportElement *ReportBand::element(const QString &name) const
{
    // Case-insensitive; the first match in the order added wins.
    for (const auto &e : m_elements)
        if (e->name().compare(name, Qt::CaseInsensitive) == 0)
            return e.get();
    return nullptr;
}

ReportBand &ReportBand::addChild(const QString &name)
{
    // Each attachment fills exactly one of band or section; visitBand treats any attachment
    // without a band as a sub-report.
    Attachment a;
    // A child shares its parent's section and group level, so its aggregates take the same scope.
    a.band = std::make_unique<ReportBand>(name, m_section, m_level);
    m_attachments.push_back(std::move(a));
    return *m_attachments.back().band;
}

ReportSection &ReportBand::addSubReport(const QString &name)
{
    Attachment a;
    // The sub-report is its own section: its bands point to it, not to this band's section.
    a.section = std::make_unique<ReportSection>(name);
    m_attachments.push_back(std::move(a));
    return *m_attachments.back().section;
}

ReportBand &ReportBand::setVisibleWhen(std::function<bool(const ReportContext &)> test)
{
    m_visible = std::move(test);
    return *this;
}

ReportBand &ReportBand::setBeforePrint(std::function<void(const ReportContext &)> fn)
{
    m_before = std::move(fn);
    return *this;
}

ReportBand &ReportBand::setNewPageBefore(bool on)
{
    m_newPage = on;
    return *this;
}

ReportBand &ReportBand::setKeepWithNext(bool on)
{
    m_keepWithNext = on;
    return *this;
}

// ---------------------------------------------------------------- group and section

ReportGroup::ReportGroup(QString name, ReportSection *section, int level,
                         std::function<QVariant(const ReportRow &)> key)
    : m_name(std::move(name)), m_level(level), m_key(std::move(key)),
      m_header(std::make_unique<ReportBand>(m_name + QStringLiteral("Header"), section, level)),
      m_footer(std::make_unique<ReportBand>(m_name + QStringLiteral("Footer"), section, level))
{
    // Keeps a group header from being left alone at the foot of a page.
    m_header->setKeepWithNext();
}

ReportGroup &ReportGroup::setRepeatHeader(bool on)
{
    m_repeat = on;
    return *this;
}

ReportSection::ReportSection(QString name)
    : m_name(std::move(name)),
      m_header(std::make_unique<ReportBand>(m_name + QStringLiteral("Header"), this, -1)),
      m_detail(std::make_unique<ReportBand>(m_name + QStringLiteral("Detail"), this, -1)),
      m_footer(std::make_unique<ReportBand>(m_name + QStringLiteral("Footer"), this, -1))
{
    m_header->setKeepWithNext();
}

ReportSection::~ReportSection() = default;

ReportGroup &ReportSection::addGroup(const QString &name, const QString &keyColumn)
{
    // The key is the named column of each row.
    return addGroup(name, [keyColumn](const ReportRow &row) { return row.value(keyColumn); });
}

ReportGroup &ReportSection::addGroup(const QString &name, std::function<QVariant(const ReportRow &)> key)
{
    // The level is the group's index: the first group added gets 0, the next 1.
    m_groups.push_back(std::make_unique<ReportGroup>(name, this, int(m_groups.size()), std::move(key)));
    return *m_groups.back();
}

void ReportSection::setQuery(const SqlStatement &statement, QSqlDatabase db)
{
    // Statement and connection are captured by value; the query runs each time the source is
    // called, ignoring the master row.
    m_source = [statement, db](const ReportContext &) { return ReportData::query(statement, db); };
}

void ReportSection::setQuery(std::function<SqlStatement(const ReportContext &)> statement, QSqlDatabase db)
{
    // The statement is rebuilt from each master row, so each master gets its own rows.
    m_source = [statement, db](const ReportContext &master) {
        return ReportData::query(statement(master), db);
    };
}

void ReportSection::setTable(const QStringList &columns, const QVector<QVector<QVariant>> &rows)
{
    m_source = [columns, rows](const ReportContext &) { return ReportData::table(columns, rows); };
}

namespace
{
// Visits the band, then its attachments in order; child bands always recurse, sub-report sections
// only when subReports is true, in print order.
void visitBand(const ReportBand &band, const std::function<void(const ReportBand &)> &fn, bool subReports)
{
    fn(band);
    for (const auto &a : band.attachments()) {
        if (a.band)
            visitBand(*a.band, fn, subReports);
        else if (subReports) {
            const ReportSection &s = *a.section;
            visitBand(s.header(), fn, true);
            for (const auto &g : s.groups())
                visitBand(g->header(), fn, true);
            visitBand(s.detail(), fn, true);
            for (const auto &g : s.groups())
                visitBand(g->footer(), fn, true);
            visitBand(s.footer(), fn, true);
        }
    }
}
} // namespace

void ReportSection::forEachBand(const std::function<void(const ReportBand &)> &fn) const
{
    // Sub-reports are skipped here; the order is header, each group's header then footer, detail,
    // footer, unlike Report::forEachBand.
    visitBand(*m_header, fn, false);
    for (const auto &g : m_groups) {
        visitBand(g->header(), fn, false);
        visitBand(g->footer(), fn, false);
    }
    visitBand(*m_detail, fn, false);
    visitBand(*m_footer, fn, false);
}

// ---------------------------------------------------------------- report

Report::Report(const QString &name, QObject *parent)
    : QObject(parent), m_pageHeader(std::make_unique<ReportBand>(QStringLiteral("PageHeader"), nullptr, -1)),
      m_title1(std::make_unique<ReportBand>(QStringLiteral("Title"), nullptr, -1)),
      m_pageFooter(std::make_unique<ReportBand>(QStringLiteral("PageFooter"), nullptr, -1)),
      m_main(std::make_unique<ReportSection>(QStringLiteral("Main")))
{
    // The name serves both as the QObject name and as the default title.
    setObjectName(name);
    m_title = name;
}

Report::~Report() = default;

QPageSize Report::paper() const
{
    // An empty size means A4; otherwise the exact millimetre size, in portrait.
    if (m_paper.isEmpty())
        return QPageSize(QPageSize::A4);
    return QPageSize(m_paper, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

QSizeF Report::pageSize() const
{
    const QSizeF mm = m_paper.isEmpty() ? paper().size(QPageSize::Millimeter) : m_paper;
    // Landscape swaps the sides: A4's 210 × 297 becomes 297 × 210.
    return m_orientation == QPageLayout::Landscape ? mm.transposed() : mm;
}

double Report::contentWidth() const
{
    // A4 portrait with the default 10 mm margins gives 210 - 10 - 10 = 190.
    return pageSize().width() - m_margins.left() - m_margins.right();
}

void Report::forEachBand(const std::function<void(const ReportBand &)> &fn) const
{
    visitBand(*m_pageHeader, fn, true);
    visitBand(*m_title1, fn, true);
    visitBand(m_main->header(), fn, true);
    for (const auto &g : m_main->groups())
        visitBand(g->header(), fn, true);
    visitBand(m_main->detail(), fn, true);
    for (const auto &g : m_main->groups())
        visitBand(g->footer(), fn, true);
    visitBand(m_main->footer(), fn, true);
    visitBand(*m_pageFooter, fn, true);
}

ReportElement *Report::element(const QString &name) const
{
    ReportElement *found = nullptr;
    forEachBand([&](const ReportBand &b) {
        // forEachBand cannot stop early, so the guard keeps the first match in visit order.
        if (!found)
            found = b.element(name);
    });
    return found;
}

bool Report::setText(const QString &name, const QString &text)
{
    bool any = false;
    forEachBand([&](const ReportBand &b) {
        for (const auto &e : b.elements())
            if (e->name().compare(name, Qt::CaseInsensitive) == 0) {
                e->setText(text);
                any = true;
            }
    });
    return any;
}

QStringList Report::captionKeys() const
{
    QStringList keys;
    QSet<QString> seen;
    forEachBand([&](const ReportBand &b) {
        for (const auto &e : b.elements())
            if (e->kind() == ReportElement::Kind::Label && !e->name().isEmpty() &&
                !seen.contains(e->name().toUpper())) {
                seen.insert(e->name().toUpper());
                keys << e->name();
            }
    });
    return keys;
}

void Report::setCaptionFor(const QString &key, const QString &caption)
{
    setText(key, caption);
}

namespace
{
ReportCaptionSource &captionSource()
{
    // A function-local static, created on first use and shared by every report.
    static ReportCaptionSource source;
    return source;
}
} // namespace

void setReportCaptionSource(ReportCaptionSource source)
{
    captionSource() = std::move(source);
}

void applyCaptions(Report &report, const QString &formName)
{
    const ReportCaptionSource &source = captionSource();
    // With no source installed, labels keep the text they were designed with.
    if (!source)
        return;
    for (const QString &key : report.captionKeys()) {
        bool found = false;
        const QString text = source(formName, key, &found);
        // Only captions the source reports as found replace a label's text.
        if (found)
            report.setCaptionFor(key, text);
    }
}

QColor reportColor(const QVariant &stored)
{
    bool ok = false;
    const qlonglong v = stored.toLongLong(&ok);
    // Null, non-numeric or negative values give an invalid QColor.
    if (!ok || stored.isNull() || v < 0)
        return {};
    // The low byte is red, the next green, the third blue; higher bits are dropped, so 0x0000FF
    // gives pure red.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}
