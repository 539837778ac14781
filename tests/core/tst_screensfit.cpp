// Every screen in both languages shows each of its texts whole: a label, button, check box, tab,
// group title, column header or status panel narrower than its text is cut off for the user, and a
// new screen or caption must not bring one back.
#include "core/forms/unt_FrmDBConnect.h"
#include "core/forms/unt_FrmLogin.h"
#include "core/forms/unt_FrmMain.h"
#include "framework/FormRegistry.h"
#include "framework/SeatLanguage.h"
#include "framework/unt_DataModule.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QtTest>

namespace
{

// The text a button draws: "&&" shows one ampersand, a single "&" marks the shortcut.
QString drawnText(QString text)
{
    // The double ampersand is first swapped for the 0x1 character so that the removal of single
    // shortcut ampersands below cannot eat it, and it is then turned back into one ampersand.
    // Example: "Save && &Close" becomes "Save \x1 &Close", then "Save \x1 Close", then "Save &
    // Close".
    text.replace(QLatin1String("&&"), QString(QChar(0x1)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0x1), QLatin1Char('&'));
    return text;
}

// Gives the width of the widest line, so "ab\nabcd" measures as "abcd" alone. Empty text splits
// into one empty line and gives 0.
int linesWidth(const QFontMetrics &fm, const QString &text)
{
    int width = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        width = qMax(width, fm.horizontalAdvance(line));
    return width;
}

// A widget the user sees: shown, and every window between it and the form shown.
bool seen(const QWidget *w)
{
    // isVisible already accounts for hidden ancestors; a widget of zero width or height has no
    // room to judge and is skipped.
    return w->isVisible() && w->width() > 0 && w->height() > 0;
}

// Names the widget in a fault message. An unnamed widget takes its parent's name followed by "/…".
// Because the suffix makes the name non-empty, the loop ends at the first parent. A widget with no
// name and no parent gives an empty string.
QString where(const QWidget *w)
{
    QString name = w->objectName();
    if (name.isEmpty()) {
        for (const QWidget *p = w->parentWidget(); p && name.isEmpty(); p = p->parentWidget())
            name = p->objectName() + QStringLiteral("/…");
    }
    return name;
}

// Returns an empty string when the label's text fits, or else a message giving the size the text
// needs and the size it has. Empty labels and labels showing a pixmap are not checked. The needed
// size is measured in one of three ways: by a text document for rich text, by a wrapped bounding
// rectangle for wrapped plain text, or by widest line times line count for plain text.
QString labelFault(const QLabel *l)
{
    const QString text = l->text();
    if (text.isEmpty() || !l->pixmap().isNull())
        return {};
    // The room is the contents rectangle shrunk by the margin on every side and, further down, by
    // a positive indent on the left.
    QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    if (l->indent() > 0)
        room.adjust(l->indent(), 0, 0, 0);
    int needW = 0, needH = 0;
    // AutoText is treated as rich only when Qt::mightBeRichText says so, which matches how the
    // label itself decides.
    if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument doc;
        doc.setDefaultFont(l->font());
        doc.setDocumentMargin(0);
        doc.setHtml(text);
        if (l->wordWrap())
            doc.setTextWidth(room.width());
        // With word wrap the document is laid out at the room's width, so only its height can
        // overflow and the width is not counted.
        needW = l->wordWrap() ? 0 : qCeil(doc.idealWidth());
        needH = qCeil(doc.size().height());
    } else if (l->wordWrap()) {
        // The rectangle is made very tall so that only the width limits the wrapping; the returned
        // height is then the height the wrapped text really needs.
        const QRect r = l->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000),
                                                      Qt::TextWordWrap | int(l->alignment()), text);
        needW = r.width();
        needH = r.height();
    } else {
        needW = linesWidth(l->fontMetrics(), text);
        // Each line takes one font height. For example, "a\nb" needs twice the font's height.
        needH = l->fontMetrics().height() * int(text.count(QLatin1Char('\n')) + 1);
    }
    // A text is cut if either dimension is too large. Overflowing in height alone also counts.
    if (needW > room.width() || needH > room.height())
        return QStringLiteral("label %1 \"%2\" needs %3x%4, has %5x%6")
            .arg(where(l), text)
            .arg(needW)
            .arg(needH)
            .arg(room.width())
            .arg(room.height());
    return {};
}

// Compares the drawn text's width, plus any icon or menu arrow, with the width the style leaves
// for contents. Check boxes, radio buttons, push buttons and tool buttons are measured; any other
// button kind returns no fault.
QString buttonFault(const QAbstractButton *b)
{
    const QString text = drawnText(b->text());
    if (text.isEmpty())
        return {};
    int room = 0;
    int need = b->fontMetrics().horizontalAdvance(text);
    if (auto *box = qobject_cast<const QCheckBox *>(b)) {
        QStyleOptionButton opt;
        opt.initFrom(box);
        // The check box contents rectangle leaves out the indicator, so the room is what remains
        // beside the tick box.
        room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, box).width();
    } else if (auto *radio = qobject_cast<const QRadioButton *>(b)) {
        QStyleOptionButton opt;
        opt.initFrom(radio);
        room = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, radio).width();
    } else if (auto *push = qobject_cast<const QPushButton *>(b)) {
        QStyleOptionButton opt;
        opt.initFrom(push);
        // The option is marked auto-default when the button is default or auto-default, so that
        // the style's contents rectangle is computed for that button state.
        if (push->isDefault() || push->autoDefault())
            opt.features |= QStyleOptionButton::AutoDefaultButton;
        room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, push).width();
        if (!push->icon().isNull())
            need += push->iconSize().width() + 4;
        if (push->menu())
            need += push->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, push);
    } else if (auto *tool = qobject_cast<const QToolButton *>(b)) {
        // A tool button that shows only an icon draws no text, so there is nothing to cut.
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return {};
        // Two pixels are kept back from the contents rectangle for the frame.
        room = tool->contentsRect().width() - 2;
        if (tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !tool->icon().isNull())
            need += tool->iconSize().width() + 4;
    } else {
        return {};
    }
    if (need > room)
        return QStringLiteral("button %1 \"%2\" needs %3, has %4").arg(where(b), text).arg(need).arg(room);
    return {};
}

// Asks the style where it places the title label. A fault is reported when the label reaches past
// the box's right edge or when the title is wider than the label rectangle. The room reported is
// the smaller of the label's width and what is left between its left edge and the box's edge.
QString groupFault(const QGroupBox *g)
{
    const QString title = drawnText(g->title());
    if (title.isEmpty())
        return {};
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    // The style is given the raw title, shortcut ampersand included, because the style computes
    // the label rectangle from this text.
    opt.text = g->title();
    opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    if (g->isCheckable())
        opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    const int need = g->fontMetrics().horizontalAdvance(title);
    if (label.right() > g->width() || need > label.width())
        return QStringLiteral("group %1 \"%2\" needs %3, has %4")
            .arg(where(g), title)
            .arg(need)
            .arg(qMin(label.width(), g->width() - label.left()));
    return {};
}

// Checks each visible tab that has text. The room is the tab's rectangle minus the style's
// horizontal tab padding; an icon adds its width plus 4 pixels to the need.
QStringList tabFaults(const QTabBar *bar)
{
    QStringList faults;
    for (int i = 0; i < bar->count(); ++i) {
        const QString text = drawnText(bar->tabText(i));
        if (text.isEmpty() || !bar->isTabVisible(i))
            continue;
        const int need = bar->fontMetrics().horizontalAdvance(text) +
                         (bar->tabIcon(i).isNull() ? 0 : bar->iconSize().width() + 4);
        const int room =
            bar->tabRect(i).width() - bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
        if (need > room)
            faults
                << QStringLiteral("tab %1 \"%2\" needs %3, has %4").arg(where(bar), text).arg(need).arg(room);
    }
    return faults;
}

// Column titles of a grid's shown columns; a column hidden by width 0 is not shown.
QStringList headerFaults(const QHeaderView *header)
{
    QStringList faults;
    const QAbstractItemModel *model = header->model();
    if (!model)
        return faults;
    // The header margin is counted on both sides. For example, an 80-pixel title with a 4-pixel
    // margin needs 88 pixels, which is a fault in an 80-pixel column.
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i) || header->sectionSize(i) <= 0)
            continue;
        const QString text = model->headerData(i, header->orientation(), Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        QFont font = header->font();
        // A font given by the model for that section, such as a bold title, replaces the header's
        // font for the measurement.
        const QVariant f = model->headerData(i, header->orientation(), Qt::FontRole);
        if (f.canConvert<QFont>())
            font = f.value<QFont>();
        const int need = linesWidth(QFontMetrics(font), text) + 2 * margin;
        if (need > header->sectionSize(i))
            faults << QStringLiteral("column %1 \"%2\" needs %3, has %4")
                          .arg(where(header->parentWidget()), text)
                          .arg(need)
                          .arg(header->sectionSize(i));
    }
    return faults;
}

// The first rows of a grid: each row as tall as its text, Chinese included.
QStringList rowFaults(const QTableView *view)
{
    QStringList faults;
    const QAbstractItemModel *model = view->model();
    if (!model)
        return faults;
    // Only the first five rows are checked; hidden rows and hidden columns are skipped.
    for (int row = 0; row < qMin(model->rowCount(), 5); ++row) {
        if (view->isRowHidden(row))
            continue;
        for (int col = 0; col < model->columnCount(); ++col) {
            const QString text = model->index(row, col).data().toString();
            if (text.isEmpty() || view->isColumnHidden(col))
                continue;
            // The height is taken from a laid-out line rather than from the font's own height, so
            // that characters set in another font are counted.
            QTextLayout layout(text, view->font());
            layout.beginLayout();
            const QTextLine line = layout.createLine();
            layout.endLayout();
            const int need = qCeil(line.height());
            if (need > view->rowHeight(row))
                faults << QStringLiteral("row %1 of %2 \"%3\" needs %4, has %5")
                              .arg(row)
                              .arg(where(view), text)
                              .arg(need)
                              .arg(view->rowHeight(row));
        }
    }
    return faults;
}

// Lets the layouts catch up with texts set while showing.
void settle(QWidget *form)
{
    // Several rounds are run because activating one layout can post new layout requests for nested
    // widgets.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (form->layout())
            form->layout()->activate();
    }
}

// Settles the layouts, then checks every seen descendant by the first kind it matches. Faults go
// into a set, so a fault found again on a later page pass is kept only once. Only horizontal
// headers are checked; rows are checked through the table view itself.
void collect(QWidget *form, QSet<QString> &faults)
{
    settle(form);
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (!seen(w))
            continue;
        if (auto *l = qobject_cast<QLabel *>(w)) {
            const QString f = labelFault(l);
            if (!f.isEmpty())
                faults << f;
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            const QString f = buttonFault(b);
            if (!f.isEmpty())
                faults << f;
        } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
            const QString f = groupFault(g);
            if (!f.isEmpty())
                faults << f;
        } else if (auto *bar = qobject_cast<QTabBar *>(w)) {
            for (const QString &f : tabFaults(bar))
                faults << f;
        } else if (auto *table = qobject_cast<QTableView *>(w)) {
            for (const QString &f : rowFaults(table))
                faults << f;
        } else if (auto *h = qobject_cast<QHeaderView *>(w)) {
            if (h->orientation() == Qt::Horizontal)
                for (const QString &f : headerFaults(h))
                    faults << f;
        }
    }
}

// Every page of every tab and stack in turn, so texts on pages not shown first are seen too.
QStringList faultsOf(QWidget *form)
{
    // Checks the form as it is first shown, then switches each tab widget and each stacked widget
    // to each of its other pages in turn, and restores the page that was current. The result is
    // sorted so the output order does not depend on hashing; the cut-text test relies on this
    // order.
    QSet<QString> faults;
    collect(form, faults);
    const auto tabs = form->findChildren<QTabWidget *>();
    for (QTabWidget *t : tabs) {
        const int was = t->currentIndex();
        for (int i = 0; i < t->count(); ++i) {
            // The page that was current was already checked by the first pass. Disabled or hidden
            // tabs cannot be opened by the user, so they are skipped.
            if (i == was || !t->isTabEnabled(i) || !t->isTabVisible(i))
                continue;
            t->setCurrentIndex(i);
            collect(form, faults);
        }
        t->setCurrentIndex(was);
    }
    const auto stacks = form->findChildren<QStackedWidget *>();
    for (QStackedWidget *s : stacks) {
        if (qobject_cast<QTabWidget *>(s->parentWidget()))
            continue; // the tab widget's own stack
        const int was = s->currentIndex();
        for (int i = 0; i < s->count(); ++i) {
            if (i == was)
                continue;
            s->setCurrentIndex(i);
            collect(form, faults);
        }
        s->setCurrentIndex(was);
    }
    QStringList list = faults.values();
    list.sort();
    return list;
}

} // namespace

// Runs every screen through the fit checks for both languages and two font sizes. It also checks
// the fit check itself and that Qt's own texts follow the chosen language.
class TestScreensFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // The program's home is pointed at a temporary directory, which is removed when the test
        // object is destroyed.
        qputenv("KARV_HOME", m_home.path().toUtf8());
        // The program's own screen font, so the widths measured are the ones a user sees.
        SeatLanguage::useCjkScreenFont();
    }
    void cleanup()
    {
        // After each test, any data module is destroyed and language 2 is applied, so the next
        // test starts without a data module and in English.
        TestDb::destroyDataModule();
        SeatLanguage::apply(2);
    }

    void everyScreenShowsItsTextsWhole_data();
    void everyScreenShowsItsTextsWhole();

    void aCutTextIsFound();
    void qtOwnTextsFollowTheSeat();

private:
    QTemporaryDir m_home;
};

void TestScreensFit::everyScreenShowsItsTextsWhole_data()
{
    // The screens' sizes and captions are the same rows on both engines: SQLite is enough.
    // Desktops differ in their font: Qt's own size here, and the larger one many desktops use.
    QTest::addColumn<int>("language");
    // The points column holds the application font's point size; 11 stands for the larger desktop
    // font.
    QTest::addColumn<int>("points"); // 0: the font as it is
    QTest::newRow("chinese") << 1 << 0;
    QTest::newRow("english") << 2 << 0;
    QTest::newRow("chinese, 11 points") << 1 << 11;
    QTest::newRow("english, 11 points") << 2 << 11;
}

// Gathers faults from all screens before a single verify, so one run lists every cut text rather
// than stopping at the first.
void TestScreensFit::everyScreenShowsItsTextsWhole()
{
    QFETCH(int, language);
    QFETCH(int, points);
    const QFont before = QApplication::font();
    if (points > 0) {
        QFont font = before;
        font.setPointSize(points);
        QApplication::setFont(font);
    }
    // The guard restores the application font even when a QVERIFY returns early.
    const auto restore = qScopeGuard([&before] { QApplication::setFont(before); });
    TestDb::createDataModule(QStringLiteral("sqlite"), language);
    SeatLanguage::apply(language);
    RecordingPresenter presenter;

    using Make = std::function<QWidget *()>;
    QList<QPair<QString, Make>> screens = {
        {QStringLiteral("TFrmMain"), Make([] { return new TFrmMain; })},
        {QStringLiteral("TFrmLogin"), Make([] { return new TFrmLogin; })},
        {QStringLiteral("TFrmDBConnect"), Make([] { return new TFrmDBConnect(dm); })},
    };
    // Every form in the registry is added after the three fixed screens, so a newly registered
    // screen is checked without editing this test.
    for (const QString &name : FormRegistry::names())
        screens.append({name, Make([name] { return FormRegistry::create(name, nullptr); })});

    QStringList faults;
    for (const auto &screen : screens) {
        QWidget *form = screen.second();
        QVERIFY2(form, qPrintable(screen.first));
        // With this attribute, show() makes the form and its children visible and laid out without
        // putting a window on the screen, and seen() depends on that visibility.
        form->setAttribute(Qt::WA_DontShowOnScreen);
        form->show();
        for (const QString &f : faultsOf(form))
            faults << screen.first + QStringLiteral(": ") + f;
        delete form;
        SeatLanguage::apply(language); // the login form sets the seat's language from its own list
    }
    // The message starts with a newline so that each fault lands on its own line.
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n") + faults.join(QLatin1Char('\n'))));
}

// The check itself: texts squeezed into widgets too small for them are each found, whole ones are not.
void TestScreensFit::aCutTextIsFound()
{
    // Builds a form in which four widgets are too small for their text and one label is large
    // enough. The check box is reported as "button" because it is handled as an abstract button.
    // The 6-pixel row is too short for its text.
    QDialog form;
    auto *cut = new QLabel(QStringLiteral("A caption far too long"), &form);
    cut->setObjectName(QStringLiteral("lblCut"));
    cut->setGeometry(0, 0, 40, 30);
    auto *whole = new QLabel(QStringLiteral("Ok"), &form);
    whole->setObjectName(QStringLiteral("lblWhole"));
    whole->setGeometry(0, 40, 200, 30);
    auto *button = new QPushButton(QStringLiteral("&Save the record"), &form);
    button->setObjectName(QStringLiteral("btnCut"));
    button->setGeometry(0, 80, 40, 30);
    auto *box = new QCheckBox(QStringLiteral("Tick this long choice"), &form);
    box->setObjectName(QStringLiteral("ckbCut"));
    box->setGeometry(0, 120, 50, 30);
    auto *grid = new QTableView(&form);
    grid->setObjectName(QStringLiteral("grdCut"));
    grid->setGeometry(0, 160, 300, 120);
    QStandardItemModel model(1, 1);
    model.setHorizontalHeaderLabels({QStringLiteral("A very long column title")});
    model.setItem(0, 0, new QStandardItem(QStringLiteral("工单 row")));
    grid->setModel(&model);
    grid->setColumnWidth(0, 30);
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->setRowHeight(0, 6);
    form.resize(320, 300);
    form.show();
    const QStringList faults = faultsOf(&form);
    // The list is in sorted order, matching faultsOf's sorted result. Only the prefixes are
    // compared, because the measured sizes depend on the font.
    const QStringList expected{QStringLiteral("button btnCut"), QStringLiteral("button ckbCut"),
                               QStringLiteral("column grdCut"), QStringLiteral("label lblCut"),
                               QStringLiteral("row 0 of grdCut")};
    QVERIFY2(faults.size() == expected.size(), qPrintable(faults.join(QLatin1Char('\n'))));
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(faults.at(i).startsWith(expected.at(i)), qPrintable(faults.at(i)));
}

// Qt's own buttons, file dialogs and calendars speak the seat's language, not English alone.
void TestScreensFit::qtOwnTextsFollowTheSeat()
{
    // For each language, checks a standard message box button, a QFileDialog translation and the
    // default locale's month name. Passing therefore requires SeatLanguage::apply to install Qt's
    // translations and to set the default locale.
    const struct {
        int language;
        const char *cancel, *open, *january;
    } cases[] = {{1, "取消", "打开", "一月"}, {2, "Cancel", "Open", "January"}};
    for (const auto &c : cases) {
        SeatLanguage::apply(c.language);
        QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QString::fromUtf8(c.cancel));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Open"), QString::fromUtf8(c.open));
        QCOMPARE(QLocale().standaloneMonthName(1), QString::fromUtf8(c.january));
    }
}

// QTEST_MAIN creates the QApplication that the widgets and application fonts above need.
QTEST_MAIN(TestScreensFit)
#include "tst_screensfit.moc"
