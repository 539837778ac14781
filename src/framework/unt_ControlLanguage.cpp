/*
 * Re-captions a form's window title and child controls from two database tables in the chosen
 * language. reload caches one form's rows at a time in two hashes keyed "CONTROL|index": control
 * rows with captions and hints, and grid column titles. row and gridRow look up those caches, and
 * pick chooses the Chinese or English text according to m_language. ApplyToForm always reloads,
 * then walks every named child by kind: caption targets, tagged item views, then tagged buttons,
 * labels, group boxes, line edits and tab pages. caption reloads only when it is asked about a
 * form other than the one cached.
 */
#include "framework/unt_ControlLanguage.h"

#include "data/CaptionTarget.h"
#include "data/DbError.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

namespace
{
QString rowKey(const QString &control, int index)
{
    // Upper-casing makes lookups ignore the case of the control name. For example, ("btnOk", 2)
    // and ("BTNOK", 2) both give "BTNOK|2".
    return control.toUpper() + QLatin1Char('|') + QString::number(index);
}

bool tagged(const QObject *o)
{
    // An object without a "tag" property converts to 0, so it is skipped just like a tag of 0 or
    // below.
    return o->property("tag").toInt() > 0;
}
} // namespace

TControlLanguage::TControlLanguage(QSqlDatabase db) : m_db(std::move(db)) {}

void TControlLanguage::SetLanguage(const QString &language)
{
    m_language = language;
}

void TControlLanguage::reload(const QString &formName)
{
    // Both caches are emptied first, so a form with no rows does not keep the previous form's
    // captions.
    m_rows.clear();
    m_gridRows.clear();
    m_loadedForm = formName;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // "index" is quoted because it is an SQL keyword.
    q.prepare(QStringLiteral("SELECT ControlName, \"index\", CN_Caption, EN_Caption, CN_Hint, EN_Hint "
                             "FROM sys_NormalControlLanguage WHERE FromName = :f"));
    q.bindValue(QStringLiteral(":f"), formName);
    if (!q.exec())
        throw DbError(q.lastError());
    // QHash::insert replaces an existing key, so when two rows share a control and index, the last
    // one read wins.
    while (q.next())
        m_rows.insert(
            rowKey(q.value(0).toString(), q.value(1).toInt()),
            Row{q.value(2).toString(), q.value(3).toString(), q.value(4).toString(), q.value(5).toString()});
    q.prepare(
        QStringLiteral("SELECT ControlName, \"index\", CN_Caption, EN_Caption "
                       "FROM sys_NormalControlLanguage_GridDetail WHERE FromName = :f ORDER BY \"index\""));
    q.bindValue(QStringLiteral(":f"), formName);
    if (!q.exec())
        throw DbError(q.lastError());
    // Grid rows carry captions only; their hint fields stay empty.
    while (q.next())
        m_gridRows.insert(rowKey(q.value(0).toString(), q.value(1).toInt()),
                          Row{q.value(2).toString(), q.value(3).toString(), {}, {}});
}

const TControlLanguage::Row *TControlLanguage::row(const QString &control, int index) const
{
    const auto it = m_rows.constFind(rowKey(control, index));
    // The pointer points into the hash and is valid only until the next reload clears it.
    return it == m_rows.constEnd() ? nullptr : &*it;
}

const TControlLanguage::Row *TControlLanguage::gridRow(const QString &control, int index) const
{
    const auto it = m_gridRows.constFind(rowKey(control, index));
    return it == m_gridRows.constEnd() ? nullptr : &*it;
}

QString TControlLanguage::caption(const QString &formName, const QString &controlName, bool *found)
{
    // The cache holds both languages, so a change of language needs no new query; only a different
    // form does.
    if (m_loadedForm != formName)
        reload(formName);
    // Index 0 is a control's own caption. Column titles live under their column index in the grid
    // table.
    const Row *r = row(controlName, 0);
    if (found)
        *found = r != nullptr;
    return r ? pick(r->cnCaption, r->enCaption) : QString();
}

void TControlLanguage::ApplyToForm(QWidget *form)
{
    ApplyToForm(form, form->objectName());
}

void TControlLanguage::ApplyToForm(QWidget *form, const QString &formName)
{
    // Unlike caption, this always queries again, so rows changed in the database appear on each
    // application.
    reload(formName);
    // The form's own caption is stored under the form name as its control name, at index 0.
    if (const Row *r = row(formName, 0))
        form->setWindowTitle(pick(r->cnCaption, r->enCaption));

    const QList<QObject *> components = form->findChildren<QObject *>();
    for (QObject *o : components) {
        const QString name = o->objectName();
        // An object without a name cannot match any row.
        if (name.isEmpty())
            continue;
        // Caption targets are handled before the tag test, so they are re-captioned whatever their
        // tag.
        if (auto *target = dynamic_cast<CaptionTarget *>(o)) {
            // Field display labels and report labels: the caption only.
            for (const QString &key : target->captionKeys())
                if (const Row *r = row(key, 0))
                    target->setCaptionFor(key, pick(r->cnCaption, r->enCaption));
            continue;
        }
        if (!tagged(o))
            continue;
        auto *w = qobject_cast<QWidget *>(o);
        if (!w)
            continue;
        // Views are handled before the other kinds because only the hint of their row is used; the
        // titles come from gridRow.
        if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
            const Row *r = row(name, 0);
            if (!r)
                continue; // the grid keeps every designed title
            view->setToolTip(pick(r->cnHint, r->enHint));
            QAbstractItemModel *model = view->model();
            auto *tree = qobject_cast<QTreeWidget *>(view);
            auto *table = qobject_cast<QTableWidget *>(view);
            // Tree and table widgets keep their own header items; any other view goes through its
            // model's header data, and a view without a model has no columns to rename.
            const int columns = tree    ? tree->columnCount()
                                : table ? table->columnCount()
                                : model ? model->columnCount()
                                        : 0;
            for (int i = 0; i < columns; ++i) {
                const Row *g = gridRow(name, i);
                if (!g)
                    continue;
                const QString title = pick(g->cnCaption, g->enCaption);
                if (tree)
                    tree->headerItem()->setText(i, title);
                else if (table && table->horizontalHeaderItem(i))
                    table->horizontalHeaderItem(i)->setText(title);
                else if (table)
                    table->setHorizontalHeaderItem(i, new QTableWidgetItem(title));
                else if (model)
                    model->setHeaderData(i, Qt::Horizontal, title);
            }
            // A title in the other language may be longer than the width designed for the first.
            if (auto *tableView = qobject_cast<QTableView *>(view)) {
                QHeaderView *header = tableView->horizontalHeader();
                // Sections only ever grow here. Hidden and zero-width sections keep their designed
                // size.
                for (int i = 0; i < header->count(); ++i)
                    if (!header->isSectionHidden(i) && header->sectionSize(i) > 0 &&
                        header->sectionSize(i) < header->sectionSizeHint(i))
                        header->resizeSection(i, header->sectionSizeHint(i));
            }
            continue;
        }
        const Row *r = row(name, 0);
        if (!r)
            continue;
        const QString text = pick(r->cnCaption, r->enCaption);
        const QString hint = pick(r->cnHint, r->enHint);
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            button->setText(text);
            button->setToolTip(hint);
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            label->setText(text);
            label->setToolTip(hint);
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            group->setTitle(text);
            group->setToolTip(hint);
        } else if (qobject_cast<QLineEdit *>(w)) {
            // A line edit's text is user data, so only its hint changes.
            w->setToolTip(hint);
        } else if (w->parentWidget() && qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget())) {
            // A tab page: its caption is the tab's text.
            auto *tabs = qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget());
            const int i = tabs->indexOf(w);
            if (i >= 0) {
                tabs->setTabText(i, text);
                tabs->setTabToolTip(i, hint);
            }
        }
    }
    form->update();
}
