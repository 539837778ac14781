/*
 * Checks that the language service replaces a form's window title, captions, hints, tab texts,
 * grid and list column titles and dataset field labels with texts from two language tables. It
 * picks the Chinese or English column by the language the data module was created with.
 * CaptionForm builds a dialog whose widgets carry a "tag" property. Each test inserts rows keyed
 * by form name and control name, builds the form, calls ApplyToForm on the global ControlLanguage,
 * and compares each widget with either the row text or its designed text. Tests run once per
 * engine, and cleanup tears the data module down after each test function.
 */
#include "data/Dataset.h"
#include "framework/DatasetModel.h"
#include "framework/unt_ControlLanguage.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_FrmFrmAncestor.h"
#include "support/RecordingPresenter.h"
#include "support/TestDb.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace
{

// A form with one component of every captioned kind, designed with English texts.
struct CaptionForm {
    // Its object name is matched against FromName; the row whose ControlName equals the form name
    // sets the window title (see the first test).
    QDialog form;
    // lblMissing has no row until the end of the first test; lblUntagged has a row but tag 0, so
    // its designed text must survive.
    QLabel *lblName, *lblMissing, *lblUntagged;
    QPushButton *btnSave;
    QLineEdit *edtName;
    QGroupBox *grpMain;
    QTabWidget *tabs;
    QWidget *tabFirst;
    QTableView *gridOwn, *gridNoRow;
    // Both models have no rows, only header labels (three and two columns). They are members, not
    // children of the form, and give each view a model to read titles from.
    QStandardItemModel ownModel{0, 3}, noRowModel{0, 2};
    // Its column titles live on the tree's header item, not on a separate model, so title() reads
    // them differently.
    QTreeWidget *lvItems;
    // Only adoThings gets a field tag, so only its fields should take display labels from rows
    // named after the dataset plus the field.
    Dataset *adoThings, *adoUntagged;

    // Builds every widget with a tag of 10 except lblUntagged and the tab widget; the designed
    // English texts are what the assertions fall back to.
    explicit CaptionForm(const QString &name)
    {
        form.setObjectName(name);
        form.setWindowTitle(QStringLiteral("Designed form"));
        auto *l = new QVBoxLayout(&form);
        // Each widget is named, tagged and added to the layout, which reparents it to the form so
        // the form owns and can find it.
        auto make = [&](QWidget *w, const char *objectName, int tag) {
            w->setObjectName(QLatin1String(objectName));
            w->setProperty("tag", tag);
            l->addWidget(w);
        };
        make(lblName = new QLabel(QStringLiteral("Name")), "lblName", 10);
        make(lblMissing = new QLabel(QStringLiteral("Designed")), "lblMissing", 10);
        make(lblUntagged = new QLabel(QStringLiteral("Untagged")), "lblUntagged", 0);
        make(btnSave = new QPushButton(QStringLiteral("Save")), "btnSave", 10);
        make(edtName = new QLineEdit(QStringLiteral("typed")), "edtName", 10);
        make(grpMain = new QGroupBox(QStringLiteral("Main")), "grpMain", 10);
        make(tabs = new QTabWidget, "tabs", 0);
        // The page is not made with make: it goes into the tab widget, so its caption is the tab
        // text at index 0 rather than a widget text.
        tabFirst = new QWidget;
        tabFirst->setObjectName(QStringLiteral("tabFirst"));
        tabFirst->setProperty("tag", 10);
        tabs->addTab(tabFirst, QStringLiteral("First"));
        make(gridOwn = new QTableView, "gridOwn", 10);
        ownModel.setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        gridOwn->setModel(&ownModel);
        make(gridNoRow = new QTableView, "gridNoRow", 10);
        noRowModel.setHorizontalHeaderLabels({QStringLiteral("P"), QStringLiteral("Q")});
        gridNoRow->setModel(&noRowModel);
        make(lvItems = new QTreeWidget, "lvItems", 10);
        lvItems->setHeaderLabels({QStringLiteral("L0"), QStringLiteral("L1")});

        // The datasets are parented to the form and opened on dict_department, so the DepartmentNo
        // field exists before captions are applied.
        adoThings = new Dataset(QStringLiteral("adoThings"), &form);
        adoThings->setTable(QStringLiteral("dict_department"));
        adoThings->open();
        adoThings->setFieldTag(10);
        adoUntagged = new Dataset(QStringLiteral("adoUntagged"), &form);
        adoUntagged->setTable(QStringLiteral("dict_department"));
        adoUntagged->open();
    }

    // Reads one column title. For example, title(gridOwn, 1) returns "B" from the model's
    // horizontal header, because no column row exists for index 1.
    QString title(QAbstractItemView *v, int i) const
    {
        if (auto *t = qobject_cast<QTreeWidget *>(v))
            return t->headerItem()->text(i);
        return v->model()->headerData(i, Qt::Horizontal).toString();
    }
};

// Inserts one caption row for a form/control pair with index 0; hints default to a null QString.
// The column name "index" is quoted because it is an SQL keyword.
void control(QSqlDatabase db, const QString &form, const QString &control, const QString &cn,
             const QString &en, const QString &cnHint = QString(), const QString &enHint = QString())
{
    TestDb::insert(db, QStringLiteral("sys_NormalControlLanguage"),
                   {{"FromName", form},
                    {"ControlName", control},
                    {"\"index\"", 0},
                    {"CN_Caption", cn},
                    {"EN_Caption", en},
                    {"CN_Hint", cnHint},
                    {"EN_Hint", enHint}});
}

// Inserts one column title row; index is the zero-based column position, so index 2 on gridOwn
// renames column "C".
void column(QSqlDatabase db, const QString &form, const QString &control, int index, const QString &cn,
            const QString &en)
{
    TestDb::insert(db, QStringLiteral("sys_NormalControlLanguage_GridDetail"),
                   {{"FromName", form},
                    {"ControlName", control},
                    {"\"index\"", index},
                    {"CN_Caption", cn},
                    {"EN_Caption", en}});
}

} // namespace

class TestCaptions : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test function, so the next one creates a fresh data module and empty
    // language tables.
    void cleanup() { TestDb::destroyDataModule(); }

    void applyToFormCaptionsEachKindInTheLanguage_data();
    void applyToFormCaptionsEachKindInTheLanguage();
    void twinFormTakesSharedRowsThenItsOwn_data() { TestDb::engineData(); }
    void twinFormTakesSharedRowsThenItsOwn();
    void ancestorCaptionsOnEveryShow_data() { TestDb::engineData(); }
    void ancestorCaptionsOnEveryShow();
};

void TestCaptions::applyToFormCaptionsEachKindInTheLanguage_data()
{
    // TestDb::engineData repeats these rows for every engine and supplies the engine column
    // fetched in the test. Language 1 is Chinese and 2 is English.
    TestDb::engineData([] { QTest::addColumn<int>("language"); },
                       [](const TestDb::EngineRow &row) {
                           row("chinese") << 1;
                           row("english") << 2;
                       });
}

void TestCaptions::applyToFormCaptionsEachKindInTheLanguage()
{
    QFETCH(QString, engine);
    QFETCH(int, language);
    QSqlDatabase db = TestDb::createDataModule(engine, language);
    // Chooses which expected text each comparison below uses.
    const bool cn = language == 1;
    const QString F = QStringLiteral("FrmCap");
    control(db, F, F, QStringLiteral("窗体"), QStringLiteral("The form"));
    control(db, F, QStringLiteral("lblName"), QStringLiteral("名称"), QStringLiteral("Full name"),
            QStringLiteral("提示"), QStringLiteral("Hint"));
    control(db, F, QStringLiteral("lblUntagged"), QStringLiteral("不"), QStringLiteral("Never"));
    // The English caption is empty: the control gets an empty caption.
    control(db, F, QStringLiteral("btnSave"), QStringLiteral("保存"), QString(), QStringLiteral("保存记录"),
            QStringLiteral("Save the record"));
    // The caption "Unused" must never replace the text typed into the edit box.
    control(db, F, QStringLiteral("edtName"), QStringLiteral("不用"), QStringLiteral("Unused"),
            QStringLiteral("输入名称"), QStringLiteral("Type the name"));
    control(db, F, QStringLiteral("grpMain"), QStringLiteral("主要"), QStringLiteral("Main part"));
    control(db, F, QStringLiteral("tabFirst"), QStringLiteral("第一"), QStringLiteral("First page"));
    control(db, F, QStringLiteral("gridOwn"), QStringLiteral("表"), QStringLiteral("Grid"),
            QStringLiteral("表格"), QStringLiteral("The grid"));
    column(db, F, QStringLiteral("gridOwn"), 0, QStringLiteral("甲"), QStringLiteral("First"));
    column(db, F, QStringLiteral("gridOwn"), 2, QStringLiteral("丙"), QStringLiteral("Third"));
    // gridNoRow has a column row but no row of its own, which the check at the gridNoRow assertion
    // relies on.
    column(db, F, QStringLiteral("gridNoRow"), 0, QStringLiteral("戊"), QStringLiteral("Never"));
    control(db, F, QStringLiteral("lvItems"), QStringLiteral("列表"), QStringLiteral("List"));
    column(db, F, QStringLiteral("lvItems"), 1, QStringLiteral("乙"), QStringLiteral("Second"));
    // Field rows use the dataset object name joined directly with the field name as ControlName.
    control(db, F, QStringLiteral("adoThingsDepartmentNo"), QStringLiteral("部门"),
            QStringLiteral("Department"));
    control(db, F, QStringLiteral("adoUntaggedDepartmentNo"), QStringLiteral("部门"),
            QStringLiteral("Department"));

    CaptionForm c(F);
    // With one argument the rows are looked up by the form's own object name.
    ControlLanguage->ApplyToForm(&c.form);

    QCOMPARE(c.form.windowTitle(), cn ? QStringLiteral("窗体") : QStringLiteral("The form"));
    QCOMPARE(c.lblName->text(), cn ? QStringLiteral("名称") : QStringLiteral("Full name"));
    QCOMPARE(c.lblName->toolTip(), cn ? QStringLiteral("提示") : QStringLiteral("Hint"));
    QCOMPARE(c.lblMissing->text(), QStringLiteral("Designed"));  // no row
    QCOMPARE(c.lblUntagged->text(), QStringLiteral("Untagged")); // tag 0
    // In English the row's empty caption replaces the designed "Save".
    QCOMPARE(c.btnSave->text(), cn ? QStringLiteral("保存") : QString());
    QCOMPARE(c.btnSave->toolTip(), cn ? QStringLiteral("保存记录") : QStringLiteral("Save the record"));
    QCOMPARE(c.edtName->text(), QStringLiteral("typed")); // an edit box takes the hint only
    QCOMPARE(c.edtName->toolTip(), cn ? QStringLiteral("输入名称") : QStringLiteral("Type the name"));
    QCOMPARE(c.grpMain->title(), cn ? QStringLiteral("主要") : QStringLiteral("Main part"));
    // The tab caption comes from the tabFirst row, even though tabs itself has tag 0.
    QCOMPARE(c.tabs->tabText(0), cn ? QStringLiteral("第一") : QStringLiteral("First page"));

    QCOMPARE(c.gridOwn->toolTip(), cn ? QStringLiteral("表格") : QStringLiteral("The grid"));
    QCOMPARE(c.title(c.gridOwn, 0), cn ? QStringLiteral("甲") : QStringLiteral("First"));
    // No column row exists for index 1, so the designed "B" stays between two renamed columns.
    QCOMPARE(c.title(c.gridOwn, 1), QStringLiteral("B"));
    QCOMPARE(c.title(c.gridOwn, 2), cn ? QStringLiteral("丙") : QStringLiteral("Third"));
    // Without its own row a grid keeps every designed title, even with column rows.
    QCOMPARE(c.title(c.gridNoRow, 0), QStringLiteral("P"));
    // lvItems has a column row only for index 1, so column 0 keeps "L0".
    QCOMPARE(c.title(c.lvItems, 0), QStringLiteral("L0"));
    QCOMPARE(c.title(c.lvItems, 1), cn ? QStringLiteral("乙") : QStringLiteral("Second"));

    // Field display labels, for fields that take part.
    QCOMPARE(c.adoThings->field(QStringLiteral("DepartmentNo"))->displayLabel(),
             cn ? QStringLiteral("部门") : QStringLiteral("Department"));
    // adoUntagged has no field tag, so its label stays the field name despite its row.
    QCOMPARE(c.adoUntagged->field(QStringLiteral("DepartmentNo"))->displayLabel(),
             QStringLiteral("DepartmentNo"));

    // Rows are read again each time: an edit made while running shows at the next apply.
    control(db, F, QStringLiteral("lblMissing"), QStringLiteral("新"), QStringLiteral("New"));
    // lblMissing now has a row, so this second apply changes it.
    ControlLanguage->ApplyToForm(&c.form);
    QCOMPARE(c.lblMissing->text(), cn ? QStringLiteral("新") : QStringLiteral("New"));
}

// The form is named FrmCap_Add. The first apply reads FrmCap rows and sets the title to "Maintain"
// and lblName to "Full name". The second reads FrmCap_Add rows, which override only the title to
// "Add". Swapping the two calls would leave the title at "Maintain".
void TestCaptions::twinFormTakesSharedRowsThenItsOwn()
{
    QFETCH(QString, engine);
    // Language 2 selects the English columns.
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    control(db, QStringLiteral("FrmCap"), QStringLiteral("FrmCap"), QStringLiteral("维护"),
            QStringLiteral("Maintain"));
    control(db, QStringLiteral("FrmCap"), QStringLiteral("lblName"), QStringLiteral("名称"),
            QStringLiteral("Full name"));
    control(db, QStringLiteral("FrmCap_Add"), QStringLiteral("FrmCap_Add"), QStringLiteral("新增"),
            QStringLiteral("Add"));

    CaptionForm c(QStringLiteral("FrmCap_Add"));
    ControlLanguage->ApplyToForm(&c.form, QStringLiteral("FrmCap"));
    ControlLanguage->ApplyToForm(&c.form);
    QCOMPARE(c.form.windowTitle(), QStringLiteral("Add"));
    QCOMPARE(c.lblName->text(), QStringLiteral("Full name"));
}

// The ancestor form applies captions whenever it is shown: first the caption sibling's rows, then
// its own. After hide, a language switch, and show again, it must reapply in Chinese.
void TestCaptions::ancestorCaptionsOnEveryShow()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::createDataModule(engine, 2);
    // Records any message the framework presents while the test runs.
    RecordingPresenter rec;
    control(db, QStringLiteral("FrmShared"), QStringLiteral("lblName"), QStringLiteral("名称"),
            QStringLiteral("Shared"));
    control(db, QStringLiteral("FrmTwin"), QStringLiteral("FrmTwin"), QStringLiteral("孪生"),
            QStringLiteral("Twin form"));
    TFrmFrmAncestor form;
    form.setObjectName(QStringLiteral("FrmTwin"));
    form.setCaptionSibling(QStringLiteral("FrmShared"));
    // The label is a child of the form with tag 10 and has a row only under FrmShared, so its text
    // comes from the sibling.
    auto *label = new QLabel(QStringLiteral("designed"), &form);
    label->setObjectName(QStringLiteral("lblName"));
    label->setProperty("tag", 10);
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("Twin form"));
    QCOMPARE(label->text(), QStringLiteral("Shared"));
    form.hide();
    // Language "1" is Chinese, matching the language number used elsewhere in this file.
    ControlLanguage->SetLanguage(QStringLiteral("1"));
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("孪生"));
    QCOMPARE(label->text(), QStringLiteral("名称"));
}

QTEST_MAIN(TestCaptions)
#include "tst_captions.moc"
