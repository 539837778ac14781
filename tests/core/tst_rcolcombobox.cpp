/*
 * Exercises TRColComboBox, a pick list whose lines hold cells joined by ".,." and whose edit part
 * and items show one column of them. Form builds a shown, active window holding the control, a
 * second edit to move the focus to and a companion edit for descriptions. typeAndLeave types into
 * the control and then moves the focus away, which is when the control pads the typed key, checks
 * it against the list and may refuse it. Messages the control raises are read back from a
 * RecordingPresenter's shown list. The last test binds the control to a Dataset field, which needs
 * the data module that cleanup destroys after every test.
 */
#include "data/Dataset.h"
#include "framework/RColComboBox.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace
{

// A shown, active window with the pick list and a second control to move the focus to.
struct Form {
    QWidget window;
    // Created without a parent; adding them to the layout on window reparents them to window,
    // which then deletes them with itself.
    TRColComboBox *box = new TRColComboBox;
    QLineEdit *other = new QLineEdit;
    QLineEdit *description = new QLineEdit;

    Form()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(other);
        layout->addWidget(description);
        box->setColumnCount(2);
        for (const char *line : {"P-001.,.Pump", "P-002.,.Valve", "00012.,.Fan", "X9"})
            box->addLine(QString::fromUtf8(line));
        window.show();
        window.activateWindow();
        // Focus tests need an active window, since a widget in an inactive window never reports
        // hasFocus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    // Types into the edit part and leaves the control.
    void typeAndLeave(const QString &text)
    {
        box->setFocus();
        // Polled, because window activation and focus changes arrive through the event loop.
        QTRY_VERIFY(box->hasFocus());
        box->lineEdit()->clear();
        QTest::keyClicks(box->lineEdit(), text);
        // Moving the focus away is what makes the control pad and check the typed text.
        other->setFocus();
        // Two passes let events posted while leaving, such as the control taking the focus back
        // after a refusal, run before the caller asserts.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

} // namespace

class TestRColComboBox : public QObject
{
    Q_OBJECT
private slots:
    // fieldBindingFollowsTheRecordAndWritesTheChoice creates the data module; destroying it after
    // every test keeps it from reaching the next one.
    void cleanup() { TestDb::destroyDataModule(); }

    void linesSplitIntoTheColumnsAndStayInStepWithItems();
    void leavingWithAKeyNotInTheListWarnsAndKeepsTheFocus_data();
    void leavingWithAKeyNotInTheListWarnsAndKeepsTheFocus();
    void targetColumnOneShowsAndChecksDescriptions();
    void leavingPadsTheTypedKey_data();
    void leavingPadsTheTypedKey();
    void columnSearchSelectsOnTheFirstColumnAndRejectsUnknownColumns();
    void companionShowsTheDescriptionOfTheKey();
    void sizingFitsTextsAndFillsTheControl();
    void afterCloseUpIsPostedAndAutoExitMovesOn();
    void editPartTakesDigitsOnlyAndCtrlASelectsAll();
    void fieldBindingFollowsTheRecordAndWritesTheChoice_data() { TestDb::engineData(); }
    void fieldBindingFollowsTheRecordAndWritesTheChoice();
};

void TestRColComboBox::linesSplitIntoTheColumnsAndStayInStepWithItems()
{
    TRColComboBox box;
    QCOMPARE(box.columnCount(), 1); // a new control has one column
    QCOMPARE(box.Columns().at(0).Width, 60);
    box.setColumnCount(3);
    box.addLine("A1.,.Pump.,.Hall 1");
    box.addLine("A2.,.Valve"); // short line: the third cell is empty
    box.addLine("A3");
    // Inserting at 0 shifts the earlier lines down to A0, A1, A2, A3, so row 2 below is A2.,.Valve
    // and row 3 is the one-cell A3.
    box.insertLine(0, "A0.,.First.,.x.,.extra");
    QCOMPARE(box.count(), 4);
    QCOMPARE(box.itemText(0), QString("A0"));
    QCOMPARE(box.columnText(2, 1), QString("Valve"));
    QCOMPARE(box.columnText(2, 2), QString());
    QCOMPARE(box.columnText(3, 1), QString());
    // splitLine keeps as many cells as there are columns, so the fourth cell of the inserted line,
    // extra, is dropped.
    QCOMPARE(box.splitLine(box.line(0)), QStringList({"A0", "First", "x"}));
    QCOMPARE(box.columnText(7, 0), QString()); // outside the lines
    QCOMPARE(box.columnText(-1, 0), QString());
    QCOMPARE(box.currentIndex(), -1); // filling chooses nothing

    box.removeLine(0);
    // lines() gives the lines as they were added; short ones are not filled out with empty cells.
    QCOMPARE(box.lines(), QStringList({"A1.,.Pump.,.Hall 1", "A2.,.Valve", "A3"}));
    QCOMPARE(box.itemText(0), QString("A1"));
    box.clearLines();
    QCOMPARE(box.count(), 0);
    QVERIFY(box.lines().isEmpty());
}

void TestRColComboBox::leavingWithAKeyNotInTheListWarnsAndKeepsTheFocus_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    // Only an exact, case-sensitive match of a key in column 0 passes: a description or a key in
    // other case is refused, while an empty text passes.
    QTest::newRow("not in list") << "P-999" << true;
    QTest::newRow("description is not a key") << "Pump" << true;
    QTest::newRow("other case") << "p-001" << true;
    QTest::newRow("key") << "P-002" << false;
    QTest::newRow("empty") << "" << false;
}

void TestRColComboBox::leavingWithAKeyNotInTheListWarnsAndKeepsTheFocus()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    RecordingPresenter p;
    Form f;
    f.typeAndLeave(typed);
    if (refused) {
        // A refusal raises exactly one warning, keeps the typed text in the edit part and hands
        // the focus back to the control.
        QCOMPARE(p.shown.size(), 1);
        QCOMPARE(p.shown.at(0).title, QString("提示"));
        QCOMPARE(p.shown.at(0).text, QString("您输入的数据不在列表内，请重新输入。"));
        QCOMPARE(p.shown.at(0).icon, QMessageBox::Warning);
        QTRY_VERIFY(f.box->hasFocus());
        QCOMPARE(f.box->currentText(), typed);
    } else {
        QVERIFY(p.shown.isEmpty());
        QVERIFY(f.other->hasFocus());
        QCOMPARE(f.box->currentIndex(), typed.isEmpty() ? -1 : 1); // a typed key chooses its line
    }

    // A list that takes any value, or a disabled one, checks nothing.
    p.clear();
    f.box->setAllowNotInList(true);
    f.typeAndLeave("P-999");
    QVERIFY(p.shown.isEmpty());
    QVERIFY(f.other->hasFocus());
}

void TestRColComboBox::targetColumnOneShowsAndChecksDescriptions()
{
    RecordingPresenter p;
    Form f;
    // With column 1 as target, items and the edit part show descriptions and the check compares
    // against them, so a key typed there is refused like any other text.
    f.box->setTargetColumn(1);
    QCOMPARE(f.box->itemText(0), QString("Pump"));
    QCOMPARE(f.box->itemText(3), QString()); // "X9" has no description
    f.typeAndLeave("Valve");
    QVERIFY(p.shown.isEmpty());
    QCOMPARE(f.box->currentIndex(), 1);
    f.typeAndLeave("P-001");
    QCOMPARE(p.shown.size(), 1);
    QTRY_VERIFY(f.box->hasFocus());
}

void TestRColComboBox::leavingPadsTheTypedKey_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<bool>("allowNotInList");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("messages");
    QTest::newRow("left, in list") << int(paLeft) << false << "12"
                                   << "00012" << 0;
    QTest::newRow("left, full length untouched") << int(paLeft) << false << "00012"
                                                 << "00012" << 0;
    QTest::newRow("right, not in list") << int(paRight) << false << "12"
                                        << "12000" << 1;
    QTest::newRow("right, allowed") << int(paRight) << true << "12"
                                    << "12000" << 0;
    QTest::newRow("none") << int(paNone) << true << "12"
                          << "12" << 0;
}

void TestRColComboBox::leavingPadsTheTypedKey()
{
    QFETCH(int, align);
    QFETCH(bool, allowNotInList);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, messages);
    RecordingPresenter p;
    Form f;
    f.box->setPattingAlign(TPattingAlign(align));
    // The padded length comes from the maximum length, here 5.
    f.box->setMaxLength(5);
    f.box->setAllowNotInList(allowNotInList);
    f.typeAndLeave(typed);
    QCOMPARE(f.box->currentText(), shown);
    QCOMPARE(p.shown.size(), messages);
    if (shown == "00012")
        QCOMPARE(f.box->currentIndex(), 2);
}

void TestRColComboBox::columnSearchSelectsOnTheFirstColumnAndRejectsUnknownColumns()
{
    TRColComboBox box;
    box.setColumnCount(2);
    box.addLine("A1.,.Pump");
    box.addLine("A2.,.Valve");
    box.addLine("A3.,.Valve");
    // A2 and A3 both read Valve; the search returns the first, row 1, and only a search in column
    // 0 moves the selection.
    QCOMPARE(box.ColumnsIndexOf(1, "Valve"), 1);
    QCOMPARE(box.currentIndex(), -1); // only the first column selects
    QCOMPARE(box.ColumnsIndexOf(0, "A3"), 2);
    QCOMPARE(box.currentIndex(), 2);
    QCOMPARE(box.ColumnsIndexOf(0, "A9"), -1);
    QCOMPARE(box.currentIndex(), 2);
    // This happens although the search is in column 1, which otherwise leaves the selection alone.
    QCOMPARE(box.ColumnsIndexOf(1, ""), -1);
    QCOMPARE(box.currentIndex(), -1); // an empty text clears the selection
    // With two columns, 2 is one past the last and -1 before the first; both throw
    // TRColComboBoxError with a fixed text instead of returning -1.
    for (int column : {2, -1}) {
        try {
            box.ColumnsIndexOf(column, "A1");
            QFAIL("no error for a missing column");
        } catch (const TRColComboBoxError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QString("(TRColComboBox.ColumnsIndexOf Error"));
        }
    }
}

void TestRColComboBox::companionShowsTheDescriptionOfTheKey()
{
    RecordingPresenter p;
    Form f;
    f.description->setText("stale");
    // setFocusControl ties the description edit to the control; from then on it shows column 1 of
    // the line whose key matches the edit text exactly.
    f.box->setFocusControl(f.description);
    QCOMPARE(f.description->text(), QString()); // emptied at once
    f.box->setCurrentIndex(1);
    QCOMPARE(f.description->text(), QString("Valve"));
    // A partial key matches no line, so the companion is emptied rather than showing the nearest
    // line.
    f.box->setEditText("P-00");
    QCOMPARE(f.description->text(), QString());
    f.box->setEditText("P-001");
    QCOMPARE(f.description->text(), QString("Pump"));
    f.box->setCurrentIndex(3); // a line without a description
    QCOMPARE(f.description->text(), QString());
}

void TestRColComboBox::sizingFitsTextsAndFillsTheControl()
{
    TRColComboBox box;
    box.resize(400, 24);
    box.setColumnCount(3);
    box.addLine("A1.,.A rather long description.,.");
    box.addLine("A22.,.Short");
    box.SizeColumnsToContent();
    const QFontMetrics fm(box.font());
    // Each column fits its widest text with the indent on both sides and a little slack.
    const int margin = 2 * box.Indent() + 4;
    // Worked: a column's width is the advance of its widest cell plus twice Indent plus 4; for
    // column 0 that widest cell is A22, not A1.
    QCOMPARE(box.Columns().at(0).Width, fm.horizontalAdvance("A22") + margin);
    QCOMPARE(box.Columns().at(1).Width, fm.horizontalAdvance("A rather long description") + margin);
    // The empty last column keeps its width and takes what is left of the control.
    QCOMPARE(box.popupWidth(), 400);
    QCOMPARE(box.Columns().at(2).Width, 400 - box.Columns().at(0).Width - box.Columns().at(1).Width);

    // A long list makes room for the scroll bar in the last column; box lines take a wider margin.
    TRColComboBox longList;
    // A 10-pixel control is narrower than the content, so nothing is left over for its only column
    // to take and the check sees the content width alone.
    longList.resize(10, 24);
    longList.setLineStyle(lsBox);
    // One line more than the open list shows at once, so it needs a scroll bar; the keys run K00,
    // K01 and so on, zero-padded to two digits.
    for (int i = 0; i < longList.maxVisibleItems() + 1; ++i)
        longList.addLine(QString("K%1").arg(i, 2, 10, QChar('0')));
    longList.SizeColumnsToContent();
    // Box lines add 8 instead of 4 to the two indents, then the scroll bar's extent and 2 more.
    QCOMPARE(longList.Columns().at(0).Width, fm.horizontalAdvance("K00") + 2 * longList.Indent() + 8 +
                                                 longList.style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                                                 2);

    // The open list is as wide as the columns together.
    box.show();
    box.showPopup();
    QTRY_VERIFY(box.view()->isVisible());
    QVERIFY(box.view()->width() >= box.popupWidth());
    box.hidePopup();
}

void TestRColComboBox::afterCloseUpIsPostedAndAutoExitMovesOn()
{
    RecordingPresenter p;
    Form f;
    QSignalSpy closed(f.box, &TRColComboBox::OnAfterCloseUp);
    f.box->showPopup();
    QTRY_VERIFY(f.box->view()->isVisible());
    f.box->hidePopup();
    // The signal is posted, so it has not fired when hidePopup returns and arrives once the event
    // loop runs.
    QCOMPARE(closed.count(), 0); // not while closing
    QTRY_COMPARE(closed.count(), 1);
    // Showing and closing the popup can change the active window, so the form's window is made
    // active again before the focus checks.
    f.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));

    f.box->setSelectAutoExit(true);
    f.box->setFocus();
    QTRY_VERIFY(f.box->hasFocus());
    // Emitting activated directly stands for a pick from the list; with SelectAutoExit set, the
    // focus is expected to move on to other.
    f.box->activated(0);
    QTRY_VERIFY(f.other->hasFocus());
}

void TestRColComboBox::editPartTakesDigitsOnlyAndCtrlASelectsAll()
{
    Form f;
    f.box->setInputType(itNumberOnly);
    f.box->setFocus();
    QTRY_VERIFY(f.box->hasFocus());
    // Keys sent to the control reach its edit part; under itNumberOnly the letter and the dash are
    // dropped, leaving 123.
    QTest::keyClicks(f.box, "12a3-");
    QCOMPARE(f.box->currentText(), QString("123"));
    QTest::keyClick(f.box, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(f.box->lineEdit()->selectedText(), QString("123"));
    // Typed text stays as typed: no line is completed into the edit part.
    f.box->setInputType(itNone);
    f.box->lineEdit()->clear();
    QTest::keyClicks(f.box, "P-");
    QCOMPARE(f.box->currentText(), QString("P-"));
}

void TestRColComboBox::fieldBindingFollowsTheRecordAndWritesTheChoice()
{
    QFETCH(QString, engine);
    RecordingPresenter p;
    QSqlDatabase db = TestDb::createDataModule(engine);
    TestDb::insert(db, "dict_department", {{"DepartmentNo", "D1"}, {"DepartmentDescription", "Mechanical"}});
    TestDb::insert(db, "dict_department", {{"DepartmentNo", "D2"}, {"DepartmentDescription", "Electrical"}});
    TestDb::insert(db, "base_employees", {{"EmployeeNO", "E1"}, {"DepartmentNo", "D2"}});
    TestDb::insert(db, "base_employees", {{"EmployeeNO", "E2"}});

    Form f;
    // Fills the list from the query, one line per row, with DepartmentNo as key and the
    // description in column 1.
    FillPickLists({f.box},
                  SqlStatement("SELECT DepartmentNo, DepartmentDescription FROM dict_department "
                               "ORDER BY DepartmentNo"),
                  false);
    f.box->setFocusControl(f.description);
    Dataset ado("adoEmployees", db);
    ado.setTable("base_employees");
    ado.setSelect(
        SqlStatement("SELECT * FROM base_employees WHERE EmployeeNO LIKE 'E%' ORDER BY EmployeeNO"));
    ado.open();
    // Binding shows the current record's field at once, before any navigation.
    f.box->setDataSource(&ado, "DepartmentNo");

    QCOMPARE(f.box->currentIndex(), 1); // E1 works in D2
    QCOMPARE(f.description->text(), QString("Electrical"));
    // Refilling replaces the lines; the control shows the bound field again without putting the
    // record into edit state.
    FillPickLists({f.box}, SqlStatement("SELECT DepartmentNo, DepartmentDescription FROM dict_department"),
                  false);
    QCOMPARE(f.box->currentIndex(), 1); // filled anew, the field is shown again
    QCOMPARE(ado.state(), Dataset::Browse);
    ado.next();
    QCOMPARE(f.box->currentIndex(), -1); // E2 has none
    QCOMPARE(f.box->currentText(), QString());
    QCOMPARE(f.description->text(), QString());
    QCOMPARE(ado.state(), Dataset::Browse);

    // The user's choice edits the record with the line's key.
    f.box->setCurrentIndex(0);
    // Only activated, the signal of a user's pick, writes to the record; the record moves above
    // changed the selection but left the dataset in browse state.
    emit f.box->activated(0);
    QCOMPARE(ado.state(), Dataset::Edit);
    QCOMPARE(ado.asString("DepartmentNo"), QString("D1"));
    // post saves the edit, so E2's row in the table now holds D1.
    QVERIFY(ado.post());
    QCOMPARE(TestDb::scalar(db, "SELECT DepartmentNo FROM base_employees WHERE EmployeeNO = 'E2'").toString(),
             QString("D1"));

    // Typing a key writes it; emptying the control empties the field.
    f.box->setFocus();
    QTRY_VERIFY(f.box->hasFocus());
    f.box->lineEdit()->selectAll();
    // The typed key reaches the field while typing, before the control loses the focus.
    QTest::keyClicks(f.box->lineEdit(), "D2");
    QCOMPARE(ado.asString("DepartmentNo"), QString("D2"));
    f.box->lineEdit()->selectAll();
    QTest::keyClick(f.box->lineEdit(), Qt::Key_Delete);
    // Emptying the edit part writes a null, not an empty string.
    QVERIFY(ado.field("DepartmentNo")->isNull());
    // cancel drops the typed changes, and the control follows the record back to the posted D1.
    ado.cancel();
    QCOMPARE(f.box->currentText(), QString("D1"));

    // In browse state a stored value missing from the list is still shown.
    f.box->clearLines();
    ado.first();
    // E1's stored D2 is shown as text although the list now has no lines.
    QCOMPARE(f.box->currentText(), QString("D2"));
}

QTEST_MAIN(TestRColComboBox)
#include "tst_rcolcombobox.moc"
