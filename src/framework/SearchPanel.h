#pragma once

#include "data/SqlStatement.h"

#include <QObject>
#include <QVector>
#include <utility>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QWidget;

// The search panel of a list form. A multi-choice condition is a field with a check list of
// (key, description) rows under it: the list stays hidden until the field is double-clicked, and the
// field shows the descriptions ticked. Reset empties every condition of the panel.
class SearchPanel : public QObject
{
    Q_OBJECT
public:
    // Lives as long as the panel.
    explicit SearchPanel(QWidget *panel);

    // Fills the list from a statement of (key, description) rows and ties it to its field. A failed
    // statement has shown its error already; the list then stays empty.
    void addChoiceList(QLineEdit *field, QListWidget *list, const SqlStatement &choices);
    // Empties the text fields, blanks the dates and unticks the check lists of the panel.
    void reset();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ticked(QLineEdit *field, QListWidget *list, QListWidgetItem *item);

    QWidget *m_panel;
    QVector<std::pair<QLineEdit *, QListWidget *>> m_lists;
    bool m_ticking = false;
};
