/*
 * Checks the bilingual text the program reads from its database: the message table, the
 * tab-separated message files bundled as resources, the TShowMessage lookup, status words, the
 * admin form rows, the form list and the report catalogue. Most tests run once for each engine row
 * given by TestDb::engineData and build their own database with TestDb::create, so no state is
 * shared between tests. kMessageKeys feeds expectedKeys, kReportPanels holds the expected panel of
 * each report, and the text helper reads one caption cell for several tests. The last test also
 * lowers the stored schema version and checks that Schema::ensureCurrent moves a report back to
 * its panel.
 */
#include "data/DbError.h"
#include "data/Dialect.h"
#include "data/schema/Schema.h"
#include "framework/unt_ShowMessage.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QtTest>

#include <map>

namespace
{

// Every key the program reads from sys_multiMessage.
const char *const kMessageKeys[] = {
    "CONSTLOGIN",
    "CONSTRECORDCOUNT",
    "FPMTYPEDESC1",
    "FPMTYPEDESC2",
    "MESSAGEINVALIDCURRENTREADING",
    "MESSAGE_ACTUALENDTIMESMALLERSTARTTIME",
    "MESSAGE_AHTORIZEAMOUNTLESS",
    "MESSAGE_ALL",
    "MESSAGE_ALLDATAWILLBEDELETEDMMETERS",
    "MESSAGE_AREYOUSURETOADDTHISSTOCK",
    "MESSAGE_AREYOUSURETOTRANSFER",
    "MESSAGE_ASSETSNOTEXISTS",
    "MESSAGE_BALANCECANTBELOWZEROR",
    "MESSAGE_BANLCEERROR",
    "MESSAGE_BANQUAN",
    "MESSAGE_BEGINDATEBIGGERNDDATE",
    "MESSAGE_BEGINDATESHOULDSMALLEREDNDATE",
    "MESSAGE_BEGINWORKORDERISNOTEXIST",
    "MESSAGE_CASSETSLOCDIFFPASSETSLOC",
    "MESSAGE_CHILDASSETSEXISTS",
    "MESSAGE_CHOOSESIBINGASSETS",
    "MESSAGE_CHOOSESTOCK",
    "MESSAGE_COMMON_EXCELCREATEERROR",
    "MESSAGE_CONSTCUST",
    "MESSAGE_CONSTEMP",
    "MESSAGE_CURRENTREADINGCANNOTBENULLORZERO",
    "MESSAGE_CURRENTREADINGCANNOTLESSERTHANPREVIOUSRE",
    "MESSAGE_CURRENTREADINGCANNOTLESSERTHANSTARTMETER",
    "MESSAGE_DATAEXISTS",
    "MESSAGE_DATAHASEXISTS",
    "MESSAGE_DATAISEXISTSINRECEIVEFORM",
    "MESSAGE_DATERANGE",
    "MESSAGE_DATESHOULDLARGER",
    "MESSAGE_DATESHOULDSMALLER",
    "MESSAGE_DATETIMEERROR",
    "MESSAGE_DB_BACKUPFAIL",
    "MESSAGE_DB_BACKUPOK",
    "MESSAGE_DELETEDATA",
    "MESSAGE_DOYOUWISHTOGENPMMETER",
    "MESSAGE_ENDATETIMELAGERBEGINDATETIME",
    "MESSAGE_ENDTIMEMUSTLARGERSTARTTIME",
    "MESSAGE_ENDWORKORDERISNOTEXIST",
    "MESSAGE_ERROR_DATAHASMAIN",
    "MESSAGE_ERROR_DATALARGELEN",
    "MESSAGE_ERROR_EXPDATESHOULDLARGERORDERD",
    "MESSAGE_ERROR_HASBENNUSED",
    "MESSAGE_ERROR_HASEXISTSDATA",
    "MESSAGE_EXCEL79_DATERANGE",
    "MESSAGE_EXCEL79_METER",
    "MESSAGE_EXCEL_BYLOCATION",
    "MESSAGE_EXCEL_FAILUREANYLYSIS",
    "MESSAGE_EXCEL_FORASSETCATEGORY",
    "MESSAGE_EXCEL_MTBF_DAYS",
    "MESSAGE_EXCEL_MTTR_MINS",
    "MESSAGE_EXCEL_WORKORDERDISFROM",
    "MESSAGE_EXCEL_WORKORDERMANHOURDISFROM",
    "MESSAGE_EXISTSACITVEWORKORDERS",
    "MESSAGE_EXISTSACTIVEASSETS",
    "MESSAGE_FULLDELIVERY",
    "MESSAGE_HINT",
    "MESSAGE_INPURTPASSWORD",
    "MESSAGE_INPURTUSER",
    "MESSAGE_INPUTACTUALENDDATETIME",
    "MESSAGE_INPUTACTUALSTARTDATETIME",
    "MESSAGE_INPUTCORRECTYEAR",
    "MESSAGE_INPUTDESCRIPTION",
    "MESSAGE_INPUTNEWPASS",
    "MESSAGE_INPUTNEWPASSDIFF",
    "MESSAGE_INPUTOLDPASS",
    "MESSAGE_INPUTREADINGDATE",
    "MESSAGE_INPUTRENEWPASS",
    "MESSAGE_INPUTRIGHTBEGINDATETIME",
    "MESSAGE_INPUTRIGHTENDDATETIME",
    "MESSAGE_INPUTWORKSTATUS",
    "MESSAGE_INVALIDPASSWORD",
    "MESSAGE_INVALIDTASKSEQUENCT",
    "MESSAGE_ISCHILDASSETS",
    "MESSAGE_ISPARENTASSETS",
    "MESSAGE_ITEMEXISTS",
    "MESSAGE_LOCATIONNOTEXISTS",
    "MESSAGE_MATERIAL",
    "MESSAGE_MATERIALDIRECTISSUE",
    "MESSAGE_METERNOISNOTEXISTS",
    "MESSAGE_METERREADINGMUSTBEHIGHER",
    "MESSAGE_MULTIPLEPMWILLBEDELETED",
    "MESSAGE_NEEDDATA",
    "MESSAGE_NEXTDATEISBELOW",
    "MESSAGE_NOAHTHORISE",
    "MESSAGE_NODELIVERY",
    "MESSAGE_NODETAILS",
    "MESSAGE_NOTAUTHORISED",
    "MESSAGE_PARTIALDELIVERY",
    "MESSAGE_PARTNOEXISTS",
    "MESSAGE_PARTNOTEXIST",
    "MESSAGE_PARTSCANNOTRETURNEDWITHTHISDEPT",
    "MESSAGE_PARTSCANNOTRETURNEDWITHTHISWONO",
    "MESSAGE_PASSCHANGED",
    "MESSAGE_PERSONNOTELIGABLETOAUTHORIZE",
    "MESSAGE_PLEAINPUTJOBDESC",
    "MESSAGE_PLEASEINPURTCORRECTMATERIALS",
    "MESSAGE_PLEASEINPURTEMPLOYEE",
    "MESSAGE_PLEASEINPUTASSETNO",
    "MESSAGE_PLEASEINPUTCORRECTPART",
    "MESSAGE_PLEASEINPUTDATE",
    "MESSAGE_PLEASEINPUTDATETIMSTARTEEND",
    "MESSAGE_PLEASEINPUTDESC",
    "MESSAGE_PLEASEINPUTDETAILPURCHASE",
    "MESSAGE_PLEASEINPUTINITIALDATE",
    "MESSAGE_PLEASEINPUTLOCATIONNO",
    "MESSAGE_PLEASEINPUTPART",
    "MESSAGE_PLEASEINPUTPONO",
    "MESSAGE_PLEASEINPUTPRICE",
    "MESSAGE_PLEASEINPUTQUALITY",
    "MESSAGE_PLEASEINPUTSEQ",
    "MESSAGE_PLEASEINPUTTASKNO",
    "MESSAGE_PLEASEINPUTTASKSEQ",
    "MESSAGE_PLEASEINPUTTASKSEQLARGERZERO",
    "MESSAGE_PLEASEINPUTVENDOR",
    "MESSAGE_PLEASEINPUTWONO",
    "MESSAGE_PLEASESELECTAREPORT",
    "MESSAGE_PLEASESELECTLABOUREMPLOYEE",
    "MESSAGE_PMGEN_ALLNOTEXISTS",
    "MESSAGE_PMGEN_ASSETNOTEXISTS",
    "MESSAGE_PMGEN_ENDDATEMUSTLARGERHENBEGINDATE",
    "MESSAGE_PMGEN_LOCATIONNOTEXISTS",
    "MESSAGE_PMGEN_PLEASEINPUTDATE",
    "MESSAGE_PMGEN_WONOISEMPTY",
    "MESSAGE_PM_FIXEDDATEBYMONTH",
    "MESSAGE_PM_FIXEDDAYANDWEEK",
    "MESSAGE_PM_FIXEDTIMEINTERVAL",
    "MESSAGE_POCAN_CANDATE",
    "MESSAGE_POCAN_CANDATELARGER",
    "MESSAGE_POCAN_ENTERQTY",
    "MESSAGE_POCAN_HASBEENUPDATE",
    "MESSAGE_POCAN_LARGERTHANQTY",
    "MESSAGE_POREC_ALL_COMPLETED",
    "MESSAGE_POREC_ALL_ENTERDATE",
    "MESSAGE_POREC_ALL_HASBEENOK",
    "MESSAGE_POREC_ALL_SUPPDATELARGER",
    "MESSAGE_POREC_ALL_SUPPDATELARGERTHENREC",
    "MESSAGE_POREC_ALL_SURETOREC",
    "MESSAGE_POREC_ENTERPRICE",
    "MESSAGE_POREC_ENTERRECDATE",
    "MESSAGE_POREC_ENTERRECITEMQTY",
    "MESSAGE_POREC_FORTHISSTATUS",
    "MESSAGE_POREC_ITEMHASBEENUPDATED",
    "MESSAGE_POREC_RECDATELARGER",
    "MESSAGE_POREC_SELECTYESNO",
    "MESSAGE_POREC_SUPPDATESMALLERTHENRECDATE",
    "MESSAGE_POREC_SUPPLIERDATE",
    "MESSAGE_POREC_WONO",
    "MESSAGE_PROEC_QTYLARGERTHANBALANCE",
    "MESSAGE_PURCHAR_ADJUSTMENT",
    "MESSAGE_PURCHAR_ISSUE",
    "MESSAGE_PURCHAR_RECEIVE",
    "MESSAGE_PURCHAR_RETURN",
    "MESSAGE_PURCHASE_ACTIVE",
    "MESSAGE_PURCHASE_AUTHORIZE",
    "MESSAGE_PURCHASE_CANCELLED",
    "MESSAGE_PURCHASE_COMPLETED",
    "MESSAGE_PURCHASE_RECEIVED",
    "MESSAGE_QTYINPUT",
    "MESSAGE_QTYMUSTLARGERTHANZERO",
    "MESSAGE_READINGDATECANNOTLARGERTHANCURRENTDATE",
    "MESSAGE_REINPUTOLDPASS",
    "MESSAGE_REPOPENWORKORDER",
    "MESSAGE_REPORT",
    "MESSAGE_REPORTAGINGDAYS",
    "MESSAGE_REPORTASSETCATEGORY",
    "MESSAGE_REPORTASSETNO",
    "MESSAGE_REPORTCWORKSREPORTS",
    "MESSAGE_REPORTEXCELMODULEERROR",
    "MESSAGE_REPORTPMREPORTTITILE",
    "MESSAGE_REPORTWORKORDERSTATUSCHART",
    "MESSAGE_REPORTWORKTRADE",
    "MESSAGE_REPORTWORKTYPE",
    "MESSAGE_REPORT_WORKTRADE",
    "MESSAGE_RETURNQTYCANNOTMOREISSUED",
    "MESSAGE_SAVEOVER",
    "MESSAGE_SELECTCORRECTASSETS",
    "MESSAGE_SELECTEDDATEISNOTVALID",
    "MESSAGE_SELECTEMPLOYEE",
    "MESSAGE_SELECTEMPLOYEETOVIEW",
    "MESSAGE_SELECTNEWLOCATION",
    "MESSAGE_SELECTRECORD",
    "MESSAGE_SEQHASEXISTS",
    "MESSAGE_SHOULDSAVEASSET",
    "MESSAGE_SURECOPYJOBPLAN",
    "MESSAGE_SURETOCANCELREQUEST",
    "MESSAGE_SURETOCLOSEWORKORDER",
    "MESSAGE_SURETOCOPYSAFETYINSTRUCTION",
    "MESSAGE_SURETODELETERECORD",
    "MESSAGE_SURETOGENERATEPM",
    "MESSAGE_SURETOPROCED",
    "MESSAGE_SURETOSAVERECORD",
    "MESSAGE_TARGETSTARTDATEISBELOW",
    "MESSAGE_TARGETSTARTDATESHOULDBELARGERTHANCURRENT",
    "MESSAGE_THEREARENODATACANNOTPREVIEW",
    "MESSAGE_THEREARENOPMTOGEN",
    "MESSAGE_THISPARTHASBEENSELECTED",
    "MESSAGE_THISREPORTONLYINEXCEL",
    "MESSAGE_THRESHOLDMETERSCANONLYBEACTUALTYPE",
    "MESSAGE_TOTALHOURSENOTBETWEENSTARTANDEND",
    "MESSAGE_TOTALHOURSINPUTERROR",
    "MESSAGE_TRANSCHILDASSETSLOCTION",
    "MESSAGE_UNABLETOUNREGISTERED",
    "MESSAGE_UPPERLIMITMUSTLARGERLOWERLIMIT",
    "MESSAGE_USERRIGHT_AUTHORIZE",
    "MESSAGE_USERRIGHT_OK",
    "MESSAGE_WONOORDEPTNOINPUT",
    "MESSAGE_WOREQUEST_OPENINFOR",
    "MESSAGE_WORKPERIODDAYSCANCNOTLARGERDAYS",
    "MESSAGE_WORKSTATUSHASACUTALSCHEDULE",
    "MESSAGE_WO_REQUEST_REQUIREDDATEMUSTLARGERTHENRECEIVED",
    "METERTYPEDESC1",
    "METERTYPEDESC2",
};

// Report number -> parameter panel of the report centre.
const std::map<int, int> kReportPanels = {
    {1, 1},   {2, 1},   {3, 1},   {4, 1},   {5, 1},   {6, 4},   {7, 10},  {8, 10},  {9, 10},  {10, 10},
    {11, 2},  {12, 2},  {13, 2},  {14, 2},  {15, 2},  {16, 2},  {17, 2},  {18, 2},  {19, 2},  {20, 2},
    {21, 2},  {22, 2},  {23, 2},  {24, 10}, {25, 5},  {26, 10}, {27, 5},  {28, 10}, {29, 5},  {30, 10},
    {31, 5},  {32, 2},  {33, 2},  {34, 3},  {35, 3},  {36, 3},  {37, 3},  {38, 3},  {39, 3},  {40, 3},
    {41, 3},  {42, 3},  {43, 3},  {44, 3},  {45, 3},  {46, 3},  {47, 3},  {48, 11}, {49, 11}, {50, 6},
    {51, 6},  {52, 6},  {53, 6},  {54, 6},  {55, 6},  {56, 6},  {57, 6},  {58, 10}, {59, 7},  {60, 10},
    {61, 8},  {62, 7},  {65, 10}, {66, 10}, {67, 9},  {68, 10}, {69, 10}, {71, 12}, {72, 1},  {73, 12},
    {74, 12}, {75, 13}, {76, 13}, {77, 18}, {78, 6},  {79, 14}, {80, 15}, {81, 16}, {82, 17}, {83, 2},
    {84, 16}, {85, 16}, {86, 16}, {87, 14}, {88, 14}, {89, 18}, {90, 18}, {91, 18}, {92, 18}, {93, 18},
    {94, 1},  {95, 19},
};

QStringList expectedKeys()
{
    // Each array entry is converted from Latin-1. Duplicates are removed so a key listed twice is
    // reported only once, and sorting makes the failure lists come out in alphabetical order.
    QStringList out;
    for (const char *k : kMessageKeys)
        out << QString::fromLatin1(k);
    out.removeDuplicates();
    out.sort();
    return out;
}

// Reads one caption column of the sys_multiMessage row whose MsgNO equals key. The column name is
// spliced into the statement text because placeholders can bind only values, not identifiers, so
// callers pass only the fixed column names used in this file. The key itself is bound as :k.
QString text(QSqlDatabase db, const QString &column, const QString &key)
{
    return TestDb::scalar(db, QStringLiteral("SELECT %1 FROM sys_multiMessage WHERE MsgNO = :k").arg(column),
                          {{QStringLiteral(":k"), key}})
        .toString();
}

} // namespace

// Each test with a matching _data slot runs once per engine row. Each of those tests reads a fresh
// database from TestDb::create.
class TestMessages : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this before the test of the same name, and the rows it adds give the "engine"
    // column that QFETCH reads.
    void everyKeyHasTextAndTitleInBothLanguages_data() { TestDb::engineData(); }
    void everyKeyHasTextAndTitleInBothLanguages();
    void bundledMessageFilesHoldEachKeyOnce();
    void showMessagePicksTheLanguageAndTrims_data() { TestDb::engineData(); }
    void showMessagePicksTheLanguageAndTrims();
    void statusWordsAreTheWordsStatementsCompare_data() { TestDb::engineData(); }
    void statusWordsAreTheWordsStatementsCompare();
    void adminFormsAreTheTwelveCaptionedMainFormFunctions_data() { TestDb::engineData(); }
    void adminFormsAreTheTwelveCaptionedMainFormFunctions();
    void formListOffersCaptionedForms_data() { TestDb::engineData(); }
    void formListOffersCaptionedForms();
    void reportCatalogueHoldsEveryReportWithItsPanel_data() { TestDb::engineData(); }
    void reportCatalogueHoldsEveryReportWithItsPanel();
};

// Every expected key must have a row, and all four captions (Chinese and English text and hint)
// must be non-blank after trimming. Offenders are gathered first so a single failure lists every
// bad key instead of stopping at the first one.
void TestMessages::everyKeyHasTextAndTitleInBothLanguages()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    QHash<QString, QStringList> rows;
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral(
        "SELECT MsgNO, chnCaption, engCaption, chnCaption_hint, engCaption_hint FROM sys_multiMessage")));
    // Rows are keyed by the exact MsgNO text, so lookups here are case-sensitive. If MsgNO
    // repeats, the later row replaces the earlier one in the hash.
    while (q.next())
        rows.insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toString(),
                                            q.value(3).toString(), q.value(4).toString()});
    QStringList missing, incomplete;
    // A key is either missing or incomplete, never both. For example, a row whose engCaption_hint
    // is only spaces lands in the incomplete list.
    for (const QString &key : expectedKeys()) {
        const auto it = rows.constFind(key);
        if (it == rows.constEnd())
            missing << key;
        else if (std::any_of(it->cbegin(), it->cend(),
                             [](const QString &s) { return s.trimmed().isEmpty(); }))
            incomplete << key;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("missing: ") + missing.join(QLatin1Char(' '))));
    QVERIFY2(incomplete.isEmpty(),
             qPrintable(QStringLiteral("empty cells: ") + incomplete.join(QLatin1Char(' '))));
}

// Reads every *.tsv file under the resource directory. Each file must start with the exact
// five-column header, and each data line must have five non-blank cells. No key may appear twice
// across all the files, and keys are compared in upper case.
void TestMessages::bundledMessageFilesHoldEachKeyOnce()
{
    const QDir dir(QStringLiteral(":/schema/messages"));
    // Sorting by name fixes the reading order, so when a key repeats, the "of" part of the message
    // names the file that comes first alphabetically.
    const QStringList files = dir.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name);
    QVERIFY(files.contains(QStringLiteral("core.tsv")));
    QHash<QString, QString> fileOfKey;
    for (const QString &name : files) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Splitting on a bare LF keeps any CR at the end of each line, so a file saved with CRLF
        // endings fails the header comparison below. A final newline leaves an empty last entry,
        // which the loop skips.
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        QCOMPARE(lines.first(),
                 QStringLiteral("MsgNO\tchnCaption\tengCaption\tchnCaption_hint\tengCaption_hint"));
        for (int i = 1; i < lines.size(); ++i) {
            if (lines.at(i).isEmpty())
                continue;
            const QStringList cells = lines.at(i).split(QLatin1Char('\t'));
            const QString where = name + QLatin1Char(':') + QString::number(i + 1);
            // A tab inside a caption adds a cell and fails this check, as does a missing column.
            QVERIFY2(cells.size() == 5, qPrintable(where));
            for (const QString &c : cells)
                QVERIFY2(!c.trimmed().isEmpty(), qPrintable(where));
            // Upper-casing makes "Message_Hint" in one file and "MESSAGE_HINT" in another count as
            // a repeat.
            QVERIFY2(!fileOfKey.contains(cells.first().toUpper()),
                     qPrintable(where + QStringLiteral(" repeats ") + cells.first() + QStringLiteral(" of ") +
                                fileOfKey.value(cells.first().toUpper())));
            fileOfKey.insert(cells.first().toUpper(), name);
        }
    }
}

// Inserts a row whose captions are padded with spaces, tabs, CR and LF. It then checks that
// TShowMessage returns nothing until a language is set, picks Chinese for 1 and English for 2, and
// trims the padding from both text and title.
void TestMessages::showMessagePicksTheLanguageAndTrims()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    TestDb::insert(db, QStringLiteral("sys_multiMessage"),
                   {{QStringLiteral("MsgNO"), QStringLiteral("TEST_PADDED")},
                    {QStringLiteral("chnCaption"), QStringLiteral(" \t已保存\r\n")},
                    {QStringLiteral("engCaption"), QStringLiteral("  Saved  ")},
                    {QStringLiteral("chnCaption_hint"), QStringLiteral("\t提示 ")},
                    {QStringLiteral("engCaption_hint"), QStringLiteral(" Hint\n")}});
    TShowMessage messages(db);

    // Before SetLanguage is called, the lookup yields an empty string even for a key that exists.
    QCOMPARE(messages.MessageText(QStringLiteral("TEST_PADDED")), QString()); // no language yet

    messages.SetLanguage(1);
    QCOMPARE(messages.MessageText(QStringLiteral("TEST_PADDED")), QStringLiteral("已保存"));
    QCOMPARE(messages.MessageTitle(QStringLiteral("TEST_PADDED")), QStringLiteral("提示"));
    // Seeded rows are looked up as well as the inserted one; this key's Chinese text is also fixed
    // by the next test.
    QCOMPARE(messages.MessageText(QStringLiteral("MESSAGE_PURCHASE_RECEIVED")), QStringLiteral("已收货"));
    // The label is compared with the raw stored cell, untrimmed, so this passes only if the seeded
    // CONSTLOGIN text carries no padding.
    QCOMPARE(messages.LoginLabel, text(db, QStringLiteral("chnCaption"), QStringLiteral("CONSTLOGIN")));

    messages.SetLanguage(2);
    QCOMPARE(messages.MessageText(QStringLiteral("TEST_PADDED")), QStringLiteral("Saved"));
    QCOMPARE(messages.MessageTitle(QStringLiteral("TEST_PADDED")), QStringLiteral("Hint"));
    QCOMPARE(messages.RecordCountLabel,
             text(db, QStringLiteral("engCaption"), QStringLiteral("CONSTRECORDCOUNT")));
    // After switching to English the login label is still filled, so switching languages does not
    // clear it.
    QVERIFY(!messages.LoginLabel.isEmpty());

    // An unknown key gives an empty text and title in place of an error.
    QCOMPARE(messages.MessageText(QStringLiteral("MESSAGE_NO_SUCH_KEY")), QString());
    QCOMPARE(messages.MessageTitle(QStringLiteral("MESSAGE_NO_SUCH_KEY")), QString());
}

// Pins the exact received and cancelled words in both languages. It also checks that the eleven
// status words are short, unpadded and distinct, and that the notice text has a colon with text on
// both sides.
void TestMessages::statusWordsAreTheWordsStatementsCompare()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    // Receipt reports accept these two words in either language.
    QCOMPARE(text(db, QStringLiteral("engCaption"), QStringLiteral("MESSAGE_PURCHASE_RECEIVED")),
             QStringLiteral("Received"));
    QCOMPARE(text(db, QStringLiteral("chnCaption"), QStringLiteral("MESSAGE_PURCHASE_RECEIVED")),
             QStringLiteral("已收货"));
    QCOMPARE(text(db, QStringLiteral("engCaption"), QStringLiteral("MESSAGE_PURCHASE_CANCELLED")),
             QStringLiteral("Cancelled"));
    QCOMPARE(text(db, QStringLiteral("chnCaption"), QStringLiteral("MESSAGE_PURCHASE_CANCELLED")),
             QStringLiteral("已取消"));

    // The eleven words are stored in status columns and told apart by comparison (without regard
    // to case), so each must be distinct and fit a text(50) column.
    const QStringList statusKeys{
        QStringLiteral("MESSAGE_MATERIAL"),           QStringLiteral("MESSAGE_MATERIALDIRECTISSUE"),
        QStringLiteral("MESSAGE_PURCHASE_COMPLETED"), QStringLiteral("MESSAGE_PURCHASE_RECEIVED"),
        QStringLiteral("MESSAGE_PURCHASE_CANCELLED"), QStringLiteral("MESSAGE_PURCHASE_ACTIVE"),
        QStringLiteral("MESSAGE_PURCHASE_AUTHORIZE"), QStringLiteral("MESSAGE_NOTAUTHORISED"),
        QStringLiteral("MESSAGE_NODELIVERY"),         QStringLiteral("MESSAGE_FULLDELIVERY"),
        QStringLiteral("MESSAGE_PARTIALDELIVERY")};
    // Each language is checked on its own, since only words of one language are compared against
    // each other.
    for (const QString &column : {QStringLiteral("chnCaption"), QStringLiteral("engCaption")}) {
        QSet<QString> words;
        for (const QString &key : statusKeys) {
            const QString word = text(db, column, key);
            // The size check counts UTF-16 code units, and word == word.trimmed() rejects leading
            // or trailing whitespace.
            QVERIFY2(!word.isEmpty() && word.size() <= 50 && word == word.trimmed(), qPrintable(key));
            words.insert(word.toLower());
        }
        // Lower-casing before inserting means two words that differ only in case collapse into one
        // entry. The set would then hold 10 words against 11 keys and the comparison fails.
        QCOMPARE(words.size(), statusKeys.size());
    }

    // The main form splits the notice line at its first ":".
    for (const QString &column : {QStringLiteral("chnCaption"), QStringLiteral("engCaption")}) {
        const QString notice = text(db, column, QStringLiteral("MESSAGE_BANQUAN"));
        const int colon = notice.indexOf(QLatin1Char(':'));
        // Only an ASCII ':' counts. "A:B" (colon at 1, size 3) passes; ":B" fails with nothing
        // before the colon, and "A:" fails because the colon is the last character.
        QVERIFY2(colon > 0 && colon < notice.size() - 1, qPrintable(notice));
    }
}

// sys_adminform must hold exactly twelve rows with formid 1 to 12 in order, all on FrmMain, naming
// these controls in this order. Each row must also have non-blank Chinese and English captions in
// its index-0 caption row.
void TestMessages::adminFormsAreTheTwelveCaptionedMainFormFunctions()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    const QStringList controls{
        QStringLiteral("btnWorkOrders"),  QStringLiteral("btnAssets"),     QStringLiteral("btnLocations"),
        QStringLiteral("btnPreventive"),  QStringLiteral("sbtnEmployee"),  QStringLiteral("btnMaterial"),
        QStringLiteral("btnWorkRequest"), QStringLiteral("sbtnMasters"),   QStringLiteral("SpeedButton10"),
        QStringLiteral("btnReports"),     QStringLiteral("SpeedButton12"), QStringLiteral("sbBackup")};
    // The rights list shows these rows captioned from the main form's caption rows.
    QSqlQuery q(db);
    // LEFT JOIN keeps an admin row that has no caption row, so its captions come back null, read
    // as empty, and fail with the control's name. "index" is quoted because INDEX is an SQL
    // keyword.
    QVERIFY(q.exec(QStringLiteral(
        "SELECT a.formid, a.formname, a.controlname, c.CN_Caption, c.EN_Caption FROM sys_adminform a "
        "LEFT JOIN sys_NormalControlLanguage c ON c.FromName = a.formname AND c.ControlName = a.controlname "
        "AND c.\"index\" = 0 ORDER BY a.formid")));
    int position = 0;
    while (q.next()) {
        // Comparing formid with position + 1 requires the ids to run 1, 2, 3 with no gaps or
        // repeats.
        QCOMPARE(q.value(0).toInt(), position + 1);
        QCOMPARE(q.value(1).toString(), QStringLiteral("FrmMain"));
        // QStringList::value returns an empty string past the twelfth entry, so a thirteenth row
        // fails here before the count check.
        QCOMPARE(q.value(2).toString(), controls.value(position));
        QVERIFY2(!q.value(3).toString().trimmed().isEmpty() && !q.value(4).toString().trimmed().isEmpty(),
                 qPrintable(controls.value(position)));
        ++position;
    }
    QCOMPARE(position, 12);
    // Also checks the English caption of the main form itself.
    QCOMPARE(TestDb::scalar(db, QStringLiteral("SELECT EN_Caption FROM sys_NormalControlLanguage WHERE "
                                               "FromName = 'FrmMain' AND ControlName = 'FrmMain'"))
                 .toString(),
             QStringLiteral("Main Form"));
}

// Every formlist row must name a form starting with "Frm", carry both captions and have show equal
// to "1" or "2". At least one row must have "2" and at least one must not.
void TestMessages::formListOffersCaptionedForms()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT formname, fromcaption_cn, fromcaption_en, show FROM formlist")));
    int selectable = 0, rows = 0;
    while (q.next()) {
        ++rows;
        const QString name = q.value(0).toString();
        QVERIFY2(!name.startsWith(QLatin1Char('T')) && name.startsWith(QStringLiteral("Frm")),
                 qPrintable(name));
        QVERIFY2(!q.value(1).toString().isEmpty() && !q.value(2).toString().isEmpty(), qPrintable(name));
        const QString show = q.value(3).toString();
        QVERIFY2(show == QLatin1String("1") || show == QLatin1String("2"), qPrintable(name));
        // A bool converts to 1 or 0, so this counts the rows whose show value is "2".
        selectable += show == QLatin1String("2");
    }
    // The strict bounds need both kinds of rows, so an empty table fails too, since 0 > 0 is
    // false.
    QVERIFY(selectable > 0 && selectable < rows);
}

// Every report must have non-blank group and name text in both languages and sit on the panel
// listed in kReportPanels, with no extra reports. Group names must pair one to one across
// languages, and the version upgrade must restore report 74's panel.
void TestMessages::reportCatalogueHoldsEveryReportWithItsPanel()
{
    QFETCH(QString, engine);
    QSqlDatabase db = TestDb::create(engine);
    QSqlQuery q(db);
    QVERIFY(q.exec(
        QStringLiteral("SELECT ReportNo, ReportDesc, ReportName, ReportDesc_cn, ReportName_cn, repvalue "
                       "FROM ReportDB ORDER BY ReportNo")));
    std::map<int, int> found;
    while (q.next()) {
        const int number = q.value(0).toInt();
        for (int column = 1; column <= 4; ++column)
            QVERIFY2(!q.value(column).toString().trimmed().isEmpty(), qPrintable(QString::number(number)));
        // A repeated ReportNo overwrites its earlier panel here, and found counts distinct numbers
        // only.
        found[number] = q.value(5).toInt();
    }
    // The expected map has 92 entries and skips numbers 63, 64 and 70. Every listed number must
    // exist with exactly its panel; for example report 74 must have repvalue 12.
    for (const auto &[number, panel] : kReportPanels) {
        QVERIFY2(found.count(number), qPrintable(QStringLiteral("report %1 missing").arg(number)));
        QVERIFY2(found.at(number) == panel, qPrintable(QStringLiteral("report %1 on panel %2, expected %3")
                                                           .arg(number)
                                                           .arg(found.at(number))
                                                           .arg(panel)));
    }
    // Equal sizes after the loop above mean the table has no report numbers beyond those expected.
    QCOMPARE(found.size(), kReportPanels.size());
    // Every group reads the same in both languages: one Chinese group per English group.
    QCOMPARE(
        TestDb::scalar(db, QStringLiteral("SELECT COUNT(DISTINCT ReportDesc) FROM ReportDB")).toInt(),
        TestDb::scalar(db, QStringLiteral("SELECT COUNT(DISTINCT ReportDesc_cn) FROM ReportDB")).toInt());
    // Together with the previous check, this makes the pairing one to one. Two English groups
    // sharing one Chinese name lower the Chinese count, and one English group with two Chinese
    // names raises the pair count above the English count.
    QCOMPARE(
        TestDb::scalar(db, QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT ReportDesc, ReportDesc_cn "
                                          "FROM ReportDB) g"))
            .toInt(),
        TestDb::scalar(db, QStringLiteral("SELECT COUNT(DISTINCT ReportDesc) FROM ReportDB")).toInt());
    // A database of an older version gets the panel moves on opening.
    QVERIFY(q.exec(QStringLiteral("UPDATE ReportDB SET repvalue = 10 WHERE ReportNo = 74")));
    // Lowering the stored version to 3, after moving report 74 to panel 10, makes ensureCurrent
    // treat the database as older and apply its later steps.
    QVERIFY(q.exec(QStringLiteral("UPDATE karv_schema SET version = 3")));
    // A DbError is turned into a test failure carrying the error's text, so the report shows the
    // database message.
    try {
        Schema::ensureCurrent(db, *Dialect::forDatabase(db));
    } catch (const DbError &e) {
        QFAIL(qPrintable(e.text()));
    }
    // The upgrade must have put report 74 back on panel 12, its value in kReportPanels.
    QCOMPARE(TestDb::scalar(db, QStringLiteral("SELECT repvalue FROM ReportDB WHERE ReportNo = 74")).toInt(),
             kReportPanels.at(74));
}

// QTEST_MAIN supplies main() for this test class. The .moc include is needed because a Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
