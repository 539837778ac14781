#pragma once

// What the work-order screen shows of an order when it opens it: which parts are editable, which
// buttons, readings and tabs are there. A pure decision on what the screen knows; the screen applies
// it to its widgets. Choosing another status afterwards is statusChangeEffect (WorkOrderRules.h).
namespace WorkOrderRules
{

struct ScreenFacts {
    bool stored = false;        // false: a new order, not saved yet
    int status = 0;             // as stored
    int type = 0;               // as stored
    bool editingTwin = false;   // the screen opened from the lists to edit orders (no "New WO")
    bool mayReopen = false;     // the user's right AWRO
    bool meterReadings = false; // the order's meter shows both readings (meterShowsReadings)
};

struct ScreenState {
    // Every editing control of every tab read-only: a closed or cancelled order.
    bool locked = false;
    // Problem, work type, trade, location, asset and the buttons that pick or add them: a preventive
    // order keeps what its schedule gave it.
    bool headerEditable = false;
    bool statusEditable = false;
    bool actualDatesEditable = false;
    bool calcActualEnabled = false;
    // PM schedule, task and PM target dates: only an editable preventive order (type 7) changes them.
    bool pmFieldsEditable = false;

    bool saveVisible = false;
    bool saveEnabled = false;
    bool closeVisible = false;
    bool reopenVisible = false;
    bool addOrderVisible = false; // "New WO"
    bool printWO2Visible = false;
    bool meterReadingVisible = false;
    bool readingAtGenerationVisible = false;
    bool readingAfterWorkVisible = false;
    bool closingTabShown = false;
};

ScreenState workOrderScreen(const ScreenFacts &facts);

} // namespace WorkOrderRules
