/*
 * Wires a panel's multi-choice fields to check lists that stay hidden until asked for, and clears
 * every input on the panel. addChoiceList fills a list through FillFilterLists, hides it, watches
 * its field for double-clicks in eventFilter, and sends each item change to ticked. ticked hands
 * the change to FilterListClicked, which rewrites the field's text from the ticked descriptions.
 * The m_ticking flag is shared by ticked and reset: while it is set, item changes are ignored, so
 * changes made by code are not handled as user ticks.
 */
#include "framework/SearchPanel.h"

#include "data/DbError.h"
#include "framework/BlankDateEdit.h"
#include "framework/unt_CustomFunction.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>

SearchPanel::SearchPanel(QWidget *panel) : QObject(panel), m_panel(panel) {}

void SearchPanel::addChoiceList(QLineEdit *field, QListWidget *list, const SqlStatement &choices)
{
    // A DbError is caught here, so the list is still hidden and tied to its field after a failed
    // statement.
    try {
        FillFilterLists({list}, choices);
    } catch (const DbError &) {
        // The query has said what went wrong.
    }
    list->setVisible(false);
    field->installEventFilter(this);
    m_lists.append({field, list});
    // The lambda captures the field and list so that one slot serves every list; Qt drops the
    // connection when either the list or this object is destroyed.
    connect(list, &QListWidget::itemChanged, this,
            [this, field, list](QListWidgetItem *item) { ticked(field, list, item); });
}

bool SearchPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (const auto &l : std::as_const(m_lists)) {
            if (l.first != watched)
                continue;
            QListWidget *list = l.second;
            // Toggles the list: a hidden list is shown and a shown list is hidden.
            list->setVisible(list->isHidden());
            if (!list->isHidden())
                list->setFocus();
            // The double-click is consumed so the line edit does not also act on it.
            return true;
        }
    }
    // Other events, and objects that are not choice fields, pass on unchanged.
    return QObject::eventFilter(watched, event);
}

void SearchPanel::ticked(QLineEdit *field, QListWidget *list, QListWidgetItem *item)
{
    // Ticking the "all" entry ticks the others, which report their own changes: handle the first only.
    if (m_ticking)
        return;
    m_ticking = true;
    // FilterListClicked treats the tick as one on the "all" entry only when row 0 is current, so
    // the changed item must be made current first.
    list->setCurrentItem(item);
    FilterListClicked(field, list);
    m_ticking = false;
}

void SearchPanel::reset()
{
    // Unticking the items below emits itemChanged once per item; with the flag set, ticked ignores
    // them and the cleared fields stay empty.
    m_ticking = true;
    for (BlankDateEdit *date : m_panel->findChildren<BlankDateEdit *>())
        date->setBlank();
    // A date editor's own line edit is left to the editor.
    for (QLineEdit *edit : m_panel->findChildren<QLineEdit *>())
        if (!qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
            edit->clear();
    for (QListWidget *list : m_panel->findChildren<QListWidget *>())
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(Qt::Unchecked);
    m_ticking = false;
}
