#include "work/rules/WorkOrderRules.h"
#include "work/rules/WorkOrderScreen.h"

#include <QtTest>

using namespace WorkOrderRules;

namespace
{

// The flags that are on, by name, so a failing row shows which differ.
QString flagsOn(const ScreenState &s)
{
    const std::pair<const char *, bool> flags[] = {
        {"locked", s.locked},
        {"header", s.headerEditable},
        {"status", s.statusEditable},
        {"actualDates", s.actualDatesEditable},
        {"calcActual", s.calcActualEnabled},
        {"pmFields", s.pmFieldsEditable},
        {"save", s.saveVisible},
        {"saveEnabled", s.saveEnabled},
        {"close", s.closeVisible},
        {"reopen", s.reopenVisible},
        {"newWO", s.addOrderVisible},
        {"printWO2", s.printWO2Visible},
        {"meterButton", s.meterReadingVisible},
        {"readingAtGen", s.readingAtGenerationVisible},
        {"readingAfter", s.readingAfterWorkVisible},
        {"closingTab", s.closingTabShown},
    };
    QStringList on;
    for (const auto &[name, value] : flags)
        if (value)
            on << QLatin1String(name);
    return on.join(QLatin1Char(' '));
}

} // namespace

class TestWorkOrderScreen : public QObject
{
    Q_OBJECT
private slots:
    void stateFollowsStatusTypeAndRights_data();
    void stateFollowsStatusTypeAndRights();
};

void TestWorkOrderScreen::stateFollowsStatusTypeAndRights_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("editingTwin");
    QTest::addColumn<bool>("awro");
    QTest::addColumn<bool>("meter"); // a PM-type-1 incremental meter
    QTest::addColumn<QString>("on");

    const int New = StatusNew, Closed = StatusClosed, Cancelled = StatusCancelled, Started = StatusInProgress;
    const int Corrective = TypeCorrective, Preventive = TypePreventive, Editable = TypePreventiveEditable;

    // A new order: everything open; nothing that needs a stored order, whatever the user may do.
    QTest::newRow("new order") << false << 0 << 0 << false << true << false
                               << "header status actualDates calcActual pmFields save saveEnabled";
    // Stored and open: "New WO" only on the screen that is not the editing twin.
    QTest::newRow("open corrective") << true << New << Corrective << false << false << false
                                     << "header status save saveEnabled newWO printWO2 closingTab";
    QTest::newRow("open corrective, editing twin") << true << New << Corrective << true << false << false
                                                   << "header status save saveEnabled printWO2 closingTab";
    // Actual dates only while the work is in progress.
    QTest::newRow("started corrective")
        << true << Started << Corrective << false << false << false
        << "header status actualDates calcActual save saveEnabled newWO printWO2 closingTab";
    // A preventive order keeps what its schedule gave it; only type 7 changes its PM fields.
    QTest::newRow("open preventive") << true << New << Preventive << false << false << false
                                     << "status save saveEnabled newWO printWO2 closingTab";
    QTest::newRow("open editable preventive")
        << true << New << Editable << false << false << false
        << "header status pmFields save saveEnabled newWO printWO2 closingTab";
    QTest::newRow("started editable preventive")
        << true << Started << Editable << false << false << false
        << "header status actualDates calcActual pmFields save saveEnabled newWO printWO2 closingTab";
    // Closed or cancelled: locked, Save shown but disabled, the meter reading after the work shown,
    // re-open only with AWRO.
    QTest::newRow("closed, no AWRO") << true << Closed << Corrective << false << false << false
                                     << "locked save newWO printWO2 meterButton readingAfter closingTab";
    QTest::newRow("closed, AWRO") << true << Closed << Corrective << false << true << false
                                  << "locked save reopen newWO printWO2 meterButton readingAfter closingTab";
    QTest::newRow("cancelled editable preventive, AWRO")
        << true << Cancelled << Editable << true << true << false
        << "locked save reopen printWO2 meterButton readingAfter closingTab";
    // An incremental meter shows its reading at generation; the one after the work once finished.
    QTest::newRow("open meter order") << true << New << Preventive << false << false << true
                                      << "status save saveEnabled newWO printWO2 readingAtGen closingTab";
    QTest::newRow("closed meter order")
        << true << Closed << Preventive << false << false << true
        << "locked save newWO printWO2 meterButton readingAtGen readingAfter closingTab";
}

void TestWorkOrderScreen::stateFollowsStatusTypeAndRights()
{
    QFETCH(bool, stored);
    QFETCH(int, status);
    QFETCH(int, type);
    QFETCH(bool, editingTwin);
    QFETCH(bool, awro);
    QFETCH(bool, meter);
    QFETCH(QString, on);
    ScreenFacts facts;
    facts.stored = stored;
    facts.status = status;
    facts.type = type;
    facts.editingTwin = editingTwin;
    facts.mayReopen = awro;
    facts.meterReadings = meter;
    QCOMPARE(flagsOn(workOrderScreen(facts)), on);
}

QTEST_GUILESS_MAIN(TestWorkOrderScreen)
#include "tst_workorderscreen.moc"
