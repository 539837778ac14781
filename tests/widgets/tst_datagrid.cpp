/*
 * Exercises DataGrid against each database engine listed by TestDb::engineData. It covers paged
 * reading of large results, sorting by header click, footers computed over the whole result,
 * type-ahead search, captions and column choice, print and chooser hooks, open errors and .xlsx
 * export. Each test builds a data module, usually fills the list_rows table with makeList, opens a
 * SqlStatement in a grid and then checks rows, footers or header state. The print handler, column
 * chooser, ShowIni and the data module are shared process-wide, so cleanup resets them after every
 * test function.
 */
#include "data/DbError.h"
#include "data/DbTime.h"
#include "framework/unt_ControlLanguage.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"
#include "widgets/grid/ColumnChooser.h"
#include "widgets/grid/DataGrid.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace
{

// Runs one statement on the given connection. If the statement fails, the current test fails with
// the driver's error text followed by the SQL.
void exec(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        QFAIL(qPrintable(q.lastError().text() + "\n" + sql));
}

// A temporary list table of n rows: No 1..n, Name "Item n", Grp n % 7 (null when n % 10 = 0), Day.
void makeList(QSqlDatabase db, const QString &engine, int n)
{
    // Column types come from the active data module's dialect, so the same table definition works
    // on each engine. Amount uses the money type, which the footer tests show with two decimals.
    const Dialect &d = dm->dialect();
    exec(db, QString("CREATE TEMP TABLE list_rows (No INTEGER, Name %1, Grp INTEGER, Amount %2, Day %3)")
                 .arg(d.columnType(ColumnType::Text), d.columnType(ColumnType::Money),
                      d.columnType(ColumnType::DateTime)));
    // The numbers 1..n come from generate_series on PostgreSQL and from a recursive common table
    // expression on the other engines. Both forms yield a single column named n.
    const QString rows =
        engine == "postgres"
            ? QString("SELECT n FROM generate_series(1, %1) AS g(n)").arg(n)
            : QString("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < %1) "
                      "SELECT n FROM c")
                  .arg(n);
    // Every column is derived from n: Name is 'Item n', Grp is n % 7 except on every tenth row
    // where it is NULL, Amount is n * 0.5 and Day is NULL. Example: n = 13 gives Grp 6 and Amount
    // 6.5, while n = 20 gives Grp NULL. The doubled percent signs are turned back into single
    // modulo operators after arg() has filled in %1.
    exec(db, QString("INSERT INTO list_rows (No, Name, Grp, Amount, Day) SELECT n, 'Item ' || n, "
                     "CASE WHEN n %% 10 = 0 THEN NULL ELSE n %% 7 END, n * 0.5, NULL FROM (%1) AS r")
                 .arg(rows)
                 .replace("%%", "%"));
    // An index on No, the column the tests order and filter by.
    exec(db, "CREATE INDEX list_rows_no ON list_rows (No)");
}

} // namespace

class TestDataGrid : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test function. The print handler, column chooser and ShowIni are global, and
    // ShowIni may point at a QSettings that lived on a finished test's stack. All of them are
    // cleared before the data module is destroyed.
    void cleanup()
    {
        DataGrid::setPrintHandler(nullptr);
        DataGrid::setColumnChooser(nullptr);
        ShowIni = nullptr;
        TestDb::destroyDataModule();
    }

    // A _data function that only calls TestDb::engineData runs its test once per engine row; the
    // test reads the engine name with QFETCH(QString, engine).
    void millionRowsOpenAtOnce_data() { TestDb::engineData(); }
    void millionRowsOpenAtOnce();
    void headerClickSortsInSqlAndPagesStayWhole_data() { TestDb::engineData(); }
    void headerClickSortsInSqlAndPagesStayWhole();
    void footersSumAndCountTheWholeResult_data() { TestDb::engineData(); }
    void footersSumAndCountTheWholeResult();
    void ownLimitsAndQuotedWordsKeepTheirMeaning_data();
    void ownLimitsAndQuotedWordsKeepTheirMeaning();
    void typingFindsRowsInTheSortColumn_data();
    void typingFindsRowsInTheSortColumn();
    void untitledColumnsKeepTheSchemasSpelling_data() { TestDb::engineData(); }
    void untitledColumnsKeepTheSchemasSpelling();
    void captionsAndColumnChoiceSurviveANewOpen_data() { TestDb::engineData(); }
    void captionsAndColumnChoiceSurviveANewOpen();
    void printAndChooserHooksAndOpenErrors_data() { TestDb::engineData(); }
    void printAndChooserHooksAndOpenErrors();
    void exportOfAPagedGridWritesEveryRow_data() { TestDb::engineData(); }
    void exportOfAPagedGridWritesEveryRow();
};

// A million-row ordered statement must open paged rather than being read whole. The grid must
// still report the full count, start on row 0 and reach the last row within the time limits
// checked at the end.
void TestDataGrid::millionRowsOpenAtOnce()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine);
    makeList(db, engine, 1000000);

    DataGrid grid;
    grid.setObjectName("DBGridEh1");
    grid.resize(600, 400);
    grid.show();
    QElapsedTimer t;
    t.start();
    // The measured time covers the open plus one event-loop pass, so work queued by the open is
    // counted too.
    grid.open(SqlStatement("SELECT No, Name, Grp FROM list_rows ORDER BY No"));
    QCoreApplication::processEvents();
    const qint64 opened = t.elapsed();
    QCOMPARE(grid.recordCount(), 1000000);
    // Although the model is paged, recordCount gives the full total of 1000000.
    QVERIFY(grid.dataModel()->isPaged());
    QCOMPARE(grid.currentRecord(), 0);
    QCOMPARE(grid.fieldValue("No").toInt(), 1);
    // fieldText is looked up here as "name" while fieldValue above used "No", so field lookup must
    // ignore case.
    QCOMPARE(grid.fieldText("name"), QString("Item 1"));

    t.restart();
    // Jumping to record 999999 makes the last rows current. fieldValue(499999, ...) then reads a
    // row from the middle by index; with ORDER BY No that row must hold No 500000.
    grid.scrollToBottom();
    grid.setCurrentRecord(999999);
    QCoreApplication::processEvents();
    const qint64 last = t.elapsed();
    QCOMPARE(grid.fieldValue("No").toInt(), 1000000);
    QCOMPARE(grid.fieldValue("Name").toString(), QString("Item 1000000"));
    QCOMPARE(grid.fieldValue(499999, "No").toInt(), 500000);
    qInfo("%s: opened in %lld ms, last rows in %lld ms", qPrintable(engine), opened, last);
    // The open must take under one second and the jump to the end under two seconds; both times
    // are also printed with qInfo for each engine.
    QVERIFY2(opened < 1000, qPrintable(QString::number(opened)));
    QVERIFY2(last < 2000, qPrintable(QString::number(last))); // a jump over a million rows
}

// With a page size of 150, the 12000 rows span 80 pages. Sorting by a column with many equal
// values must still return each row exactly once across page boundaries, which the QSet size
// checks.
void TestDataGrid::headerClickSortsInSqlAndPagesStayWhole()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine);
    makeList(db, engine, 12000);

    DataGrid grid;
    grid.resize(600, 300);
    grid.dataModel()->setPageSize(150);
    grid.addColumn("No", "No");
    grid.addColumn("Grp", "Group");
    grid.addColumn("Name", "Name");
    grid.show();
    // The :from parameter lets the second open reuse the same SQL text with a different value.
    const SqlStatement statement("SELECT No, Name, Grp FROM list_rows WHERE No > :from ORDER BY No");
    SqlStatement s = statement;
    s.bind(":from", 0);
    grid.open(s);
    QVERIFY(grid.dataModel()->isPaged());

    // A click on "Group" sorts by it: nulls first, and the many equal groups still give every row
    // exactly once from page to page.
    QHeaderView *header = grid.horizontalHeader();
    // Clicks five pixels right of the section's left edge, halfway down the header, so the click
    // lands on the title of the given column.
    auto clickTitle = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    clickTitle(1);
    QCOMPARE(grid.dataModel()->sortColumn(), 1);
    QCOMPARE(grid.dataModel()->sortOrder(), Qt::AscendingOrder);
    QCOMPARE(grid.recordCount(), 12000);
    // A header sort changes the order rows are read in, but the grid's stored statement keeps the
    // original SQL.
    QCOMPARE(grid.dataModel()->statement().sql, s.sql); // the statement is kept
    QSet<int> seen;
    int previousGroup = -1;
    // Walks all 12000 rows by index. A NULL group counts as -1, so the ascending check requires
    // all 1200 NULL rows (No divisible by 10) to come before group 0.
    for (int r = 0; r < grid.recordCount(); ++r) {
        const QVariant g = grid.fieldValue(r, "Grp");
        const int group = g.isNull() ? -1 : g.toInt();
        QVERIFY2(group >= previousGroup, qPrintable(QString("row %1").arg(r)));
        previousGroup = group;
        seen.insert(grid.fieldValue(r, "No").toInt());
    }
    QCOMPARE(seen.size(), 12000);
    QVERIFY(grid.fieldValue(0, "Grp").isNull());

    // Name is text, so 'Item 10' sorts right after 'Item 1'. Descending, 'Item 9999' is the
    // largest string among 'Item 1'..'Item 12000' and 'Item 1' the smallest.
    clickTitle(2); // by name: text order
    QCOMPARE(grid.fieldValue(0, "Name").toString(), QString("Item 1"));
    QCOMPARE(grid.fieldValue(1, "Name").toString(), QString("Item 10"));
    clickTitle(2); // again: descending
    QCOMPARE(grid.dataModel()->sortOrder(), Qt::DescendingOrder);
    QCOMPARE(grid.fieldValue(0, "Name").toString(), QString("Item 9999"));
    QCOMPARE(grid.fieldValue(11999, "Name").toString(), QString("Item 1"));

    // A new open of the same list keeps the user's sort.
    s = statement;
    // Reopening with :from 11990 leaves No 11991..12000. Under the kept descending name sort,
    // 'Item 12000' comes first and 'Item 11991' last, and the sort indicator stays on column 2.
    s.bind(":from", 11990);
    grid.open(s);
    QCOMPARE(grid.recordCount(), 10);
    QCOMPARE(grid.fieldValue(0, "Name").toString(), QString("Item 12000"));
    QCOMPARE(grid.fieldValue(9, "Name").toString(), QString("Item 11991"));
    QCOMPARE(header->sortIndicatorSection(), 2);
}

// Footers are computed over every row the statement returns, not only the rows already read into
// the paged model.
void TestDataGrid::footersSumAndCountTheWholeResult()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine);
    makeList(db, engine, 12000);

    DataGrid grid;
    grid.resize(600, 300);
    grid.addColumn("No", "No");
    // The third argument is a display format: '#,##0.00' groups thousands with commas and shows
    // two decimals, as the Amount footer text shows.
    grid.addColumn("Amount", "Amount", "#,##0.00");
    grid.addColumn("Grp", "Group");
    grid.setFooter("Amount", FooterKind::Sum);
    grid.setFooter("No", FooterKind::Count);
    grid.setFooter("Grp", FooterKind::Max);
    grid.show();
    SqlStatement s("SELECT No, Amount, Grp FROM list_rows WHERE No <= :to ORDER BY No");
    // With :to 11000 the footers must read as follows. Count gives 11000. Sum of Amount gives 0.5
    // * 11000 * 11001 / 2 = 30252750. Max of Grp gives 6, because n % 7 never exceeds 6.
    s.bind(":to", 11000);
    grid.open(s);
    QVERIFY(grid.dataModel()->isPaged()); // far more rows than were read
    QCOMPARE(grid.footerText("No"), QString("11000"));
    QCOMPARE(grid.footerText("Amount"), QString("30,252,750.00")); // 0.5 * 11000 * 11001 / 2
    QCOMPARE(grid.footerText("Grp"), QString("6"));
    QVERIFY(grid.footerWidget()->isVisible());
    // The footer sits below the data viewport, not over its last rows.
    QVERIFY(grid.footerWidget()->geometry().top() >= grid.viewport()->geometry().bottom());

    // Sorting leaves the footers; a new open recomputes them, an empty result sums to 0.
    grid.sortByColumn(1, Qt::DescendingOrder);
    // Sorting keeps the same set of rows, so the footer values stay as they were.
    QCOMPARE(grid.footerText("No"), QString("11000"));
    s = SqlStatement("SELECT No, Amount, Grp FROM list_rows WHERE No <= :to ORDER BY No");
    s.bind(":to", 0);
    // For an empty result, Count shows 0, Sum shows 0 in the column's format, and Max has no
    // value, so its footer text is empty.
    grid.open(s);
    QCOMPARE(grid.footerText("No"), QString("0"));
    QCOMPARE(grid.footerText("Amount"), QString("0.00"));
    QCOMPARE(grid.footerText("Grp"), QString());
}

// These statements either carry their own LIMIT or hide ORDER BY and LIMIT words inside a string
// literal and comments. The grid's own paging and sorting must not change which rows they return.
void TestDataGrid::ownLimitsAndQuotedWordsKeepTheirMeaning_data()
{
    TestDb::engineData(
        [] {
            QTest::addColumn<QString>("sql");
            QTest::addColumn<int>("count");
            QTest::addColumn<int>("lastNo");
            QTest::addColumn<QString>("amountSum");
        },
        [](const TestDb::EngineRow &row) {
            // DESC LIMIT 3 keeps No 12000, 11999 and 11998. That gives count 3, last row No 11998,
            // and sum 0.5 * (12000 + 11999 + 11998) = 17998.50.
            row("own limit") << "SELECT No, Amount FROM list_rows ORDER BY No DESC LIMIT 3" << 3 << 11998
                             << "17998.50";
            // LIMIT 6000 keeps No 1..6000, enough rows to be paged, with sum 0.5 * 6000 * 6001 / 2
            // = 9001500.00.
            row("own limit, paged") << "SELECT No, Amount FROM list_rows ORDER BY No LIMIT 6000" << 6000
                                    << 6000 << "9001500.00";
            // The words inside the quoted literal and after each -- are not SQL; the real clause
            // is the final ORDER BY No. No Name equals the literal, so all 12000 rows come back,
            // with sum 0.5 * 12000 * 12001 / 2 = 36003000.00.
            row("quoted words")
                << "SELECT No, Amount FROM list_rows WHERE Name <> 'x) ORDER BY No LIMIT 1' -- "
                   "ORDER BY\n ORDER BY No -- by number"
                << 12000 << 12000 << "36003000.00";
        });
}

void TestDataGrid::ownLimitsAndQuotedWordsKeepTheirMeaning()
{
    QFETCH(QString, engine);
    QFETCH(QString, sql);
    QFETCH(int, count);
    QFETCH(int, lastNo);
    QFETCH(QString, amountSum);
    QSqlDatabase db = TestDb::createDataModule(engine);
    makeList(db, engine, 12000);
    DataGrid grid;
    grid.addColumn("No", "No");
    grid.addColumn("Amount", "Amount", "0.00");
    grid.setFooter("No", FooterKind::Count);
    grid.setFooter("Amount", FooterKind::Sum);
    grid.open(SqlStatement(sql));
    QCOMPARE(grid.recordCount(), count);
    QCOMPARE(grid.footerText("No"), QString::number(count));
    QCOMPARE(grid.footerText("Amount"), amountSum);
    QCOMPARE(grid.fieldValue(count - 1, "No").toInt(), lastNo);
    // Re-sorting in the grid must keep the statement's own row limit, so the count is unchanged.
    grid.sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(grid.recordCount(), count);
}

// 300 rows stay below the 500-row page size set in the test and are read whole, while 9000 rows
// are paged. Search therefore runs on both paths.
void TestDataGrid::typingFindsRowsInTheSortColumn_data()
{
    TestDb::engineData([] { QTest::addColumn<int>("rows"); },
                       [](const TestDb::EngineRow &row) {
                           row("read whole") << 300;
                           row("paged") << 9000;
                       });
}

void TestDataGrid::typingFindsRowsInTheSortColumn()
{
    QFETCH(QString, engine);
    QFETCH(int, rows);
    QSqlDatabase db = TestDb::createDataModule(engine);
    makeList(db, engine, rows);

    // The grid sits in a laid-out, exposed form so that key clicks reach a visible widget that has
    // focus.
    QWidget form;
    auto *grid = new DataGrid(&form);
    (new QVBoxLayout(&form))->addWidget(grid);
    form.resize(600, 300);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    grid->dataModel()->setPageSize(500);
    grid->open(SqlStatement("SELECT No, Name FROM list_rows ORDER BY No"));
    QCOMPARE(grid->dataModel()->isPaged(), rows > 500);
    // Search follows the sort column: after sorting by Name, typed text is matched against Name.
    grid->sortByColumn(1, Qt::AscendingOrder);
    grid->setFocus();

    // The typed text is matched case-insensitively against the start of Name. In text order 'Item
    // 25' precedes 'Item 250', so it is the first hit; it becomes current and the cursor moves to
    // the Name column.
    QTest::keyClicks(grid, "item 25");
    QCOMPARE(grid->searchText(), QString("item 25"));
    QCOMPARE(grid->fieldValue("Name").toString(), QString("Item 25"));
    QCOMPARE(grid->currentIndex().column(), 1);
    // Typing 9 extends the search text to 'item 259' and moves to 'Item 259'. Backspace then drops
    // the last character from searchText again.
    QTest::keyClick(grid, Qt::Key_9);
    QCOMPARE(grid->fieldValue("Name").toString(), QString("Item 259"));
    QTest::keyClick(grid, Qt::Key_Backspace);
    QCOMPARE(grid->searchText(), QString("item 25"));
    // Text that no row starts with leaves the current row; wildcard characters are plain text.
    QVERIFY(!grid->search("item 2%"));
    // search returns false when nothing matches, and the current row is still 'Item 25' after both
    // failed calls.
    QVERIFY(!grid->search("zz"));
    QCOMPARE(grid->fieldValue("Name").toString(), QString("Item 25"));

    // Unsorted: the current column is searched, in the statement's order.
    grid->sortByColumn(-1, Qt::AscendingOrder);
    // With no sort column, the current column decides what is searched. Putting the cursor on
    // column 0 makes the search match No values, and in statement order the first No starting with
    // '77' is 77 itself.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QVERIFY(grid->search("77"));
    QCOMPARE(grid->fieldValue("No").toInt(), 77);
}

// A column without a caption is titled with the field name as written in the statement, and can be
// looked up by that spelling.
void TestDataGrid::untitledColumnsKeepTheSchemasSpelling()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine);
    TestDb::insert(db, "base_stockcode", {{"StockNo", "BRG-1"}, {"StockDescription", "Bearing"}});
    DataGrid grid;
    // PostgreSQL reports the fields as stockno and stockdescription.
    grid.open(SqlStatement("SELECT StockNo, StockDescription FROM base_stockcode"));
    // The header titles, fieldName and fieldIndex all use the mixed-case spelling from the SELECT
    // list.
    QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QString("StockNo"));
    QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QString("StockDescription"));
    QCOMPARE(grid.dataModel()->fieldName(0), QString("StockNo"));
    QCOMPARE(grid.dataModel()->fieldIndex("StockDescription"), 1);
    QCOMPARE(grid.fieldValue("StockDescription").toString(), QString("Bearing"));
}

// Captions come from the language tables for form FrmGridTest and grid DBGridEh1, and the column
// choice is kept in the INI file that ShowIni points to. Both must survive a second open of the
// statement.
void TestDataGrid::captionsAndColumnChoiceSurviveANewOpen()
{
    QFETCH(QString, engine);
    RecordingPresenter p;
    // With 2 passed here, the EN_Caption values are the ones the checks expect.
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    makeList(db, engine, 50);
    // The first insert is a master row for the grid; the loop adds detail rows keyed by column
    // index. Columns 0 and 2 get captions, and column 1 gets none, so it keeps its field name.
    TestDb::insert(db, "sys_NormalControlLanguage",
                   {{"FromName", "FrmGridTest"},
                    {"ControlName", "DBGridEh1"},
                    {"\"index\"", 0},
                    {"CN_Caption", ""},
                    {"EN_Caption", ""}});
    for (const auto &row :
         {std::tuple<int, const char *, const char *>{0, "编号", "Number"}, {2, "组", "Group"}})
        TestDb::insert(db, "sys_NormalControlLanguage_GridDetail",
                       {{"FromName", "FrmGridTest"},
                        {"ControlName", "DBGridEh1"},
                        {"\"index\"", std::get<0>(row)},
                        {"CN_Caption", std::get<1>(row)},
                        {"EN_Caption", std::get<2>(row)}});
    QTemporaryDir dir;
    QSettings ini(dir.filePath("show.ini"), QSettings::IniFormat);
    // ShowIni is a global, and this QSettings is destroyed when the test returns, so cleanup
    // resets the pointer.
    ShowIni = &ini;

    QWidget form;
    form.setObjectName("FrmGridTest");
    form.setWindowTitle("Grid test");
    auto *grid = new DataGrid(&form);
    grid->setObjectName("DBGridEh1");
    // The section under which the chooser stores the Colum<n> keys; columnChooserRequested passes
    // it as its second argument.
    grid->setColumnChoiceSection("FRMGRIDTEST");
    const SqlStatement s("SELECT No, Name, Grp FROM list_rows ORDER BY No");
    grid->open(s);
    // Captions are applied after the open, to the form's controls matched by object name.
    ControlLanguage->ApplyToForm(&form);
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QString("Number"));
    // No caption: the field name, which PostgreSQL reports folded to lower case.
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString().toLower(), QString("name"));
    QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QString("Group"));

    // The chooser saves the choice; the grid re-applies it, and a new open keeps titles and choice.
    QSignalSpy asked(grid, &DataGrid::columnChooserRequested);
    // The replacement chooser writes a choice the way a chooser would: Colum1 = '0' hides column 1
    // and the other columns stay shown. It returns true only for this grid, after which the grid
    // re-applies the saved choice.
    DataGrid::setColumnChooser([&](DataGrid *g, const QString &section) {
        ini.setValue(section + "/Colum0", "1");
        ini.setValue(section + "/Colum1", "0");
        ini.setValue(section + "/Colum2", "1");
        return g == grid;
    });
    grid->chooseColumns();
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(1).toString(), QString("FRMGRIDTEST"));
    QVERIFY(grid->isColumnHidden(1));
    // The second open re-applies both the saved column choice and the captions. A hidden column's
    // values stay readable through fieldValue.
    grid->open(s);
    QVERIFY(!grid->isColumnHidden(0));
    QVERIFY(grid->isColumnHidden(1));
    QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QString("Group"));
    QCOMPARE(grid->fieldValue("Name").toString(), QString("Item 1")); // hidden fields still read

    // The program's own chooser: the user unticks "Group" and confirms; the earlier choice stays.
    p.onDialog = [](QDialog *d) {
        // Item 2 of the list is the Group column. Unticking it and pressing BitBtn1 accepts the
        // dialog, and the dialog's result becomes the exec result.
        d->findChild<QListWidget *>("CheckListBox1")->item(2)->setCheckState(Qt::Unchecked);
        d->findChild<QPushButton *>("BitBtn1")->click();
        return d->result();
    };
    // installColumnChooser replaces the lambda with the program's dialog. Name, hidden earlier,
    // stays hidden alongside the newly hidden Group.
    installColumnChooser();
    grid->chooseColumns();
    QVERIFY(grid->isColumnHidden(1));
    QVERIFY(grid->isColumnHidden(2));
    QVERIFY(!grid->isColumnHidden(0));
}

// Without a print handler, print() returns false and chooseColumns only emits its signal. With a
// handler, it receives the grid and a title that defaults to the containing window's title. A
// statement the engine refuses shows one message box and the error is rethrown.
void TestDataGrid::printAndChooserHooksAndOpenErrors()
{
    QFETCH(QString, engine);
    RecordingPresenter p;
    TestDb::createDataModule(engine);
    QWidget form;
    form.setWindowTitle("Work Orders");
    auto *grid = new DataGrid(&form);
    QVERIFY(!grid->print()); // nothing registered
    grid->chooseColumns();   // nothing registered: only the signal

    QList<std::pair<DataGrid *, QString>> printed;
    // The handler records each call; cleanup clears it after the test.
    DataGrid::setPrintHandler([&](DataGrid *g, const QString &title) { printed.append({g, title}); });
    QVERIFY(grid->print());
    QVERIFY(grid->print("Open orders"));
    QCOMPARE(printed.size(), 2);
    QCOMPARE(printed.at(0).first, grid);
    QCOMPARE(printed.at(0).second, QString("Work Orders"));
    QCOMPARE(printed.at(1).second, QString("Open orders"));

    // A statement the engine refuses: one "Hint" box with its text, and the same text raised.
    try {
        // The DbError reaches the caller after the presenter has shown one box titled 'Hint' that
        // carries the exception's text.
        grid->open(SqlStatement("SELECT Missing FROM no_such_table"));
        QFAIL("no error");
    } catch (const DbError &e) {
        QCOMPARE(p.shown.size(), 1);
        QCOMPARE(p.shown.at(0).title, QString("Hint"));
        QCOMPARE(p.shown.at(0).text, e.text());
        QVERIFY2(e.text().contains("no_such_table"), qPrintable(e.text()));
    }
    // After the failure the grid is closed and empty, and fieldValue returns an invalid QVariant.
    QVERIFY(!grid->isOpen());
    QCOMPARE(grid->recordCount(), 0);
    QVERIFY(!grid->fieldValue("Missing").isValid());
}

// Export must read every row, even though the model is paged and re-sorted. The sheet must hold
// 6000 data rows plus a header row, in the grid's descending order.
void TestDataGrid::exportOfAPagedGridWritesEveryRow()
{
    QFETCH(QString, engine);
    RecordingPresenter p;
    QSqlDatabase db = TestDb::createDataModule(engine);
    makeList(db, engine, 6000);
    // Only row 6000 gets a Day value, so the date checks below can only match that cell.
    exec(db, "UPDATE list_rows SET Day = '2024-03-15 00:00:00' WHERE No = 6000");
    DataGrid grid;
    grid.open(SqlStatement("SELECT No, Name, Day FROM list_rows ORDER BY No"));
    grid.sortByColumn(0, Qt::DescendingOrder);
    QVERIFY(grid.dataModel()->isPaged());
    QTemporaryDir dir;
    const QString file = dir.filePath("rows.xlsx");
    QVERIFY(ExportGridToExcel(&grid, file));
    QProcess unzip;
    // An .xlsx file is a zip archive; unzip -p prints the first worksheet's XML to stdout without
    // extracting any files.
    unzip.start("unzip", {"-p", file, "xl/worksheets/sheet1.xml"});
    QVERIFY(unzip.waitForFinished());
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    // Counts row elements: 6000 data rows plus the title row gives 6001.
    QCOMPARE(sheet.count("<row "), 6001);
    // Row 2 holds No 6000 because of the descending sort; the cell may be written with or without
    // a style attribute.
    QVERIFY(sheet.contains("<c r=\"A2\" s=\"0\"><v>6000</v>") || sheet.contains("<c r=\"A2\"><v>6000</v>"));
    QVERIFY(sheet.contains("Item 1</t>"));
    // Dates are written as styled numbers, where the value is the count of days from the epoch
    // passed to QDate up to the stored day.
    QVERIFY(sheet.contains("<c r=\"C2\" s=")); // the date of row 6000 as a styled number
    QVERIFY(sheet.contains(QString("<v>%1</v>").arg(QDate(1899, 12, 30).daysTo(QDate(2024, 3, 15)))));
}

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
