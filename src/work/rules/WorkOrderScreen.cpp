#include "work/rules/WorkOrderScreen.h"

#include "work/rules/WorkOrderRules.h"

namespace WorkOrderRules
{

ScreenState workOrderScreen(const ScreenFacts &facts)
{
    ScreenState s;
    s.saveVisible = true;
    if (!facts.stored) {
        // A new order: everything open, nothing that needs a stored order.
        s.headerEditable = true;
        s.statusEditable = true;
        s.actualDatesEditable = true;
        s.calcActualEnabled = true;
        s.pmFieldsEditable = true;
        s.saveEnabled = true;
        return s;
    }
    const bool finished = facts.status == StatusClosed || facts.status == StatusCancelled;
    s.locked = finished;
    s.headerEditable = !finished && facts.type != TypePreventive;
    s.statusEditable = !finished;
    // The actual dates are entered while the work is in progress (and when closing).
    s.actualDatesEditable = !finished && facts.status == StatusInProgress;
    s.calcActualEnabled = s.actualDatesEditable;
    s.pmFieldsEditable = !finished && facts.type == TypePreventiveEditable;

    s.saveEnabled = !finished;
    s.reopenVisible = finished && facts.mayReopen;
    s.addOrderVisible = !facts.editingTwin;
    s.printWO2Visible = true;
    s.meterReadingVisible = finished;
    s.readingAtGenerationVisible = facts.meterReadings;
    s.readingAfterWorkVisible = finished;
    s.closingTabShown = true;
    return s;
}

} // namespace WorkOrderRules
