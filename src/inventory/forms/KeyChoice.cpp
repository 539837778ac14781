/*
 * Helpers for a key combo box. offer() loads the matches for what was typed and reopens the list,
 * startOnAll() resets the box to the all-entry alone, and chosen() turns the box's text into the
 * all-entry, a stored key or nothing. chosen() compares the typed text with the same message text
 * that startOnAll() puts in the box.
 */
#include "inventory/forms/KeyChoice.h"

#include "data/DbError.h"
#include "data/SqlExec.h"
#include "framework/RColComboBox.h"
#include "framework/unt_CustomFunction.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"

#include <QLineEdit>

namespace KeyChoice
{

namespace
{
QString allText()
{
    // Without ShowMessage, the all-entry text is empty.
    return ShowMessage ? ShowMessage->MessageText(QStringLiteral("MESSAGE_ALL")) : QString();
}
} // namespace

void offer(TRColComboBox *box, const SqlStatement &matches, bool withAll)
{
    // Saved first, because filling the lists replaces the box's contents and its edit text.
    const QString typed = box->currentText();
    try {
        FillPickLists({box}, matches, withAll);
    } catch (const DbError &) {
        return;
    }
    box->setColumnWidth(1, 250);
    // No line is selected and the typed text is put back, so the first match does not replace what
    // the user typed.
    box->setCurrentIndex(-1);
    box->setEditText(typed);
    if (box->count() > 0)
        box->showPopup();
}

void startOnAll(TRColComboBox *box)
{
    box->clearLines();
    const QString all = allText();
    // One line whose two columns both hold the all-entry text.
    box->addLine(all + TRColComboBox::Separator + all);
    box->setCurrentIndex(0);
}

Chosen chosen(TRColComboBox *box, const std::function<SqlStatement(const QString &)> &lookup, bool withAll,
              QString *key)
{
    key->clear();
    const QString typed = box->currentText().trimmed();
    if (typed.isEmpty())
        return Chosen::None;
    // An exact match after trimming. In a box without withAll, the same text is looked up like any
    // key.
    if (withAll && typed == allText())
        return Chosen::All;
    *key = firstValue(dm->adocon, lookup(typed)).toString();
    // A lookup with no row gives an empty key, which is reported as None.
    return key->isEmpty() ? Chosen::None : Chosen::Key;
}

} // namespace KeyChoice
