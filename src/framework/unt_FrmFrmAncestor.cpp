#include "framework/unt_FrmFrmAncestor.h"

#include "data/TransactionGuard.h"
#include "framework/BlankDateEdit.h"
#include "framework/Presenter.h"
#include "framework/unt_ControlLanguage.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QTextEdit>

namespace
{

QString text(const char *key)
{
    return ShowMessage ? ShowMessage->MessageText(QLatin1String(key)) : QString();
}

QString title(const char *key)
{
    return ShowMessage ? ShowMessage->MessageTitle(QLatin1String(key)) : QString();
}

// A plain data grid moves its current cell on Enter; grids of their own class (the multi-featured
// data grid) keep their own keys.
QTableView *plainGridOf(QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (auto *view = qobject_cast<QTableView *>(w))
            return view->metaObject() == &QTableView::staticMetaObject ? view : nullptr;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

void focusOn(DatasetField *f)
{
    if (QWidget *w = DatasetBinder::widgetShowing(f))
        w->setFocus();
}

// The message of a failure that is no fault of the record: another seat held what it needed.
const char *heldByAnotherSeatKey(DbErrorKind kind)
{
    switch (kind) {
    case DbErrorKind::Busy:
        return "MESSAGE_DB_BUSY";
    case DbErrorKind::Conflict:
        return "MESSAGE_DB_CONFLICT";
    default:
        return nullptr;
    }
}

} // namespace

TFrmFrmAncestor::TFrmFrmAncestor(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // Each panel grows with its text (setStatusText); the program's line takes the rest.
    static const int widths[3] = {100, 100, 50};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(StatusBar1);
        m_panels[i]->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        m_panels[i]->setMinimumWidth(widths[i]);
        StatusBar1->addWidget(m_panels[i], i == 2 ? 1 : 0);
    }
    // The form sees keys before its controls.
    qApp->installEventFilter(this);
}

TFrmFrmAncestor::~TFrmFrmAncestor()
{
    qApp->removeEventFilter(this);
}

QLabel *TFrmFrmAncestor::statusPanel(int index) const
{
    return index >= 0 && index < 3 ? m_panels[index] : nullptr;
}

QString TFrmFrmAncestor::statusText(int index) const
{
    QLabel *p = statusPanel(index);
    return p ? p->text() : QString();
}

void TFrmFrmAncestor::setStatusText(int index, const QString &value)
{
    QLabel *p = statusPanel(index);
    if (!p)
        return;
    p->setText(value);
    // No panel is cut: a small form grows to show the program's line whole.
    p->setMinimumWidth(qMax(index < 2 ? 100 : 50, p->sizeHint().width()));
}

// ------------------------------------------------------------------ record operations

int TFrmFrmAncestor::CheckRequiredFields(Dataset *D)
{
    if (!D)
        return 0;
    for (const auto &f : D->fields()) {
        if (!f->required() || !f->asString().isEmpty())
            continue;
        presenter().message(this, f->displayLabel() + QLatin1Char(' ') + text("MESSAGE_NEEDDATA"),
                            title("MESSAGE_NEEDDATA"), QMessageBox::Critical);
        focusOn(f.get());
        return -1;
    }
    return 0;
}

int TFrmFrmAncestor::SaveRecord(Dataset *D, bool showDone)
{
    if (!D || !D->isEditing())
        return 0;
    if (CheckRequiredFields(D) != 0)
        return -1;
    try {
        if (!D->post())
            return -1;
    } catch (const DbError &e) {
        // A dataset without a post-error event is reported the same way.
        if (TransactionGuard::anyOpen(D->database()))
            throw;
        Dataset::PostAction action = Dataset::PostAction::Fail;
        HandlePostError(*D, e, action);
        return -1;
    }
    if (showDone)
        ShowSaved();
    return 0;
}

int TFrmFrmAncestor::AppendRecord(Dataset *D)
{
    if (!D || !D->isOpen())
        return 0;
    try {
        D->append();
    } catch (const DbError &) {
        D->cancel();
        return -1;
    }
    return 0;
}

int TFrmFrmAncestor::DeleteRecord(Dataset *D)
{
    if (!D || !D->isOpen() || D->isEmpty())
        return 0;
    if (!ShowMessage || !ShowMessage->ask(this, QStringLiteral("MESSAGE_DELETEDATA")))
        return 0;
    try {
        D->deleteRecord();
        // Pending rows live only on screen: reading the table again would lose them.
        if (!D->cachedUpdates())
            D->refresh();
    } catch (const DbError &e) {
        D->cancel();
        // The engine's words say little to a user when the record is still referenced or held: one
        // box says what it means, with the engine's words under its details.
        DbErrorKind kind = DbErrorKind::Other;
        if (dm && e.sqlError().type() != QSqlError::NoError)
            kind = dm->dialect().classify(e.sqlError(), true);
        const char *key =
            kind == DbErrorKind::ChildExists ? "MESSAGE_ERROR_HASBENNUSED" : heldByAnotherSeatKey(kind);
        if (key && ShowMessage)
            presenter().failure(this, text(key), title(key), e.text());
        else
            presenter().failure(this, userText(e), text("MESSAGE_HINT"), e.text());
        return -1;
    }
    return 0;
}

void TFrmFrmAncestor::HandlePostError(Dataset &D, const DbError &E, Dataset::PostAction &action)
{
    // A foreign key that fails while a stored record's own key changes means other rows still refer
    // to it; otherwise the record refers to a parent that is not there.
    DbErrorKind kind = DbErrorKind::Other;
    if (dm)
        kind = dm->dialect().classify(E.sqlError(), D.state() == Dataset::Edit && D.isKeyChanged());
    const char *key = "MESSAGE_ERROR_DATALARGELEN";
    switch (kind) {
    case DbErrorKind::ChildExists:
        key = "MESSAGE_ERROR_HASBENNUSED";
        break;
    case DbErrorKind::Duplicate:
        key = "MESSAGE_ERROR_HASEXISTSDATA";
        break;
    case DbErrorKind::ParentMissing:
        key = "MESSAGE_ERROR_DATAHASMAIN";
        break;
    case DbErrorKind::Busy:
    case DbErrorKind::Conflict:
        key = heldByAnotherSeatKey(kind);
        break;
    case DbErrorKind::TooLong:
    case DbErrorKind::Other:
        break;
    }
    // One box: the meaning in the user's words, the engine's own text under its details.
    presenter().failure(this, text(key), title(key), E.text());
    action = Dataset::PostAction::Abort;
}

void TFrmFrmAncestor::attachPostError(Dataset *D)
{
    D->setPostErrorHandler(
        [this](Dataset &d, const DbError &e, Dataset::PostAction &action) { HandlePostError(d, e, action); });
}

namespace
{
// Normally the transaction guard has already rolled back; a caller still inside one is stopped here
// so no box waits while the database is held.
void rollbackOpen()
{
    if (dm && TransactionGuard::anyOpen(dm->adocon)) {
        try {
            TransactionGuard::rollbackInnermost(dm->adocon);
        } catch (const DbError &) {
            // Already ended by the engine: nothing is left to undo.
        }
    }
}
} // namespace

void TFrmFrmAncestor::ShowErrorAndRollback(const QString &message)
{
    rollbackOpen();
    presenter().message(this, message, title("MESSAGE_ALL"), QMessageBox::Critical);
}

void TFrmFrmAncestor::ShowErrorAndRollback(const DbError &error)
{
    rollbackOpen();
    const bool fromEngine = error.sqlError().type() != QSqlError::NoError;
    const char *held = nullptr;
    if (dm && fromEngine)
        held = heldByAnotherSeatKey(dm->dialect().classify(error.sqlError(), false));
    // The engine's own words stay at hand under the box's details.
    presenter().failure(this, held ? text(held) : userText(error), title("MESSAGE_ALL"),
                        fromEngine ? error.text() : QString());
}

void TFrmFrmAncestor::ClearInputs()
{
    for (QWidget *w : findChildren<QWidget *>()) {
        if (auto *date = qobject_cast<BlankDateEdit *>(w)) {
            date->setBlank();
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // The line inside a spin box, date editor or combo belongs to that control.
            QWidget *p = edit->parentWidget();
            if (!qobject_cast<QAbstractSpinBox *>(p) && !qobject_cast<QComboBox *>(p))
                edit->clear();
        } else if (auto *list = qobject_cast<QListWidget *>(w)) {
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->flags() & Qt::ItemIsUserCheckable)
                    list->item(i)->setCheckState(Qt::Unchecked);
        }
    }
}

void TFrmFrmAncestor::ShowRecordCount(Dataset *D)
{
    ShowRecordCount(D ? D->recordCount() : 0);
}

void TFrmFrmAncestor::ShowRecordCount(int count)
{
    setStatusText(1, (ShowMessage ? ShowMessage->RecordCountLabel : QString()) + QLatin1Char('[') +
                         QString::number(count) + QLatin1Char(']'));
}

int TFrmFrmAncestor::CheckFieldFilled(DatasetField *G)
{
    if (!G || !G->asString().isEmpty())
        return 0;
    presenter().message(this, G->displayLabel() + text("MESSAGE_NEEDDATA"), title("MESSAGE_NEEDDATA"),
                        QMessageBox::Critical);
    focusOn(G);
    return 1;
}

bool TFrmFrmAncestor::KeyExists(const QString &table, const QString &fields, const SqlStatement &condition)
{
    SqlStatement st(QStringLiteral("SELECT ") + fields + QStringLiteral(" FROM ") + table +
                    QStringLiteral(" WHERE ") + condition.sql);
    st.bindings = condition.bindings;
    dm->OpenQuery(dm->adoKeyField, st);
    const bool found = dm->adoKeyField.next();
    dm->adoKeyField.finish();
    if (found && ShowMessage)
        ShowMessage->show(this, QStringLiteral("MESSAGE_DATAHASEXISTS"), QMessageBox::Information);
    return found;
}

void TFrmFrmAncestor::ShowSaved()
{
    if (ShowMessage)
        ShowMessage->show(this, QStringLiteral("MESSAGE_SAVEOVER"));
}

// ------------------------------------------------------------------ showing

void TFrmFrmAncestor::FormShow()
{
    setStatusText(0, (ShowMessage ? ShowMessage->LoginLabel : QString()) + CurrentUser.FirstName);
    setStatusText(2, text("MESSAGE_BANQUAN"));
    if (ControlLanguage) {
        if (!m_captionSibling.isEmpty())
            ControlLanguage->ApplyToForm(this, m_captionSibling);
        ControlLanguage->ApplyToForm(this);
    }
}

void TFrmFrmAncestor::showEvent(QShowEvent *event)
{
    if (!m_statusPlaced) {
        placeStatusBar();
        if (QScreen *s = screen())
            move(s->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
    FormShow();
}

void TFrmFrmAncestor::placeStatusBar()
{
    m_statusPlaced = true;
    QLayout *l = layout();
    if (!l) {
        // A design without a layout: one vertical layout around its widgets keeps the bar at the bottom.
        auto *box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        auto *body = new QWidget(this);
        body->setObjectName(QStringLiteral("AncestorBody"));
        body->setMinimumSize(size());
        for (QObject *o : children()) {
            auto *w = qobject_cast<QWidget *>(o);
            if (w && w != body && w != StatusBar1 && !w->isWindow())
                w->setParent(body), w->show();
        }
        box->addWidget(body, 1);
        box->addWidget(StatusBar1);
        return;
    }
    if (auto *box = qobject_cast<QBoxLayout *>(l)) {
        box->addWidget(StatusBar1);
    } else if (auto *grid = qobject_cast<QGridLayout *>(l)) {
        grid->addWidget(StatusBar1, grid->rowCount(), 0, 1, qMax(1, grid->columnCount()));
    } else if (auto *form = qobject_cast<QFormLayout *>(l)) {
        form->addRow(StatusBar1);
    } else {
        l->addWidget(StatusBar1);
    }
}

// ------------------------------------------------------------------ keyboard

bool TFrmFrmAncestor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w->window() != this)
        return QDialog::eventFilter(watched, event);
    if (handleKey(w, static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool TFrmFrmAncestor::handleKey(QWidget *focus, QKeyEvent *key)
{
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Delete && (mods & Qt::ControlModifier)) {
        // A grid never deletes a record by itself; deletion goes through DeleteRecord.
        return qobject_cast<QAbstractItemView *>(focus) != nullptr;
    }
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if (mods & Qt::ControlModifier) {
        // Enter belongs to the form, so Ctrl+Enter gives a memo its new line.
        if (auto *memo = qobject_cast<QPlainTextEdit *>(focus)) {
            memo->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        if (auto *memo = qobject_cast<QTextEdit *>(focus)) {
            memo->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        return false;
    }
    const bool back = mods & Qt::ShiftModifier;
    if (QTableView *grid = plainGridOf(focus)) {
        QAbstractItemModel *model = grid->model();
        if (!model || model->rowCount() == 0 || model->columnCount() == 0)
            return true;
        QModelIndex cur = grid->currentIndex();
        int row = cur.isValid() ? cur.row() : 0;
        int col = cur.isValid() ? cur.column() : 0;
        auto visible = [grid](int c) { return !grid->isColumnHidden(c); };
        int firstCol = 0;
        while (firstCol < model->columnCount() - 1 && !visible(firstCol))
            ++firstCol;
        int lastCol = model->columnCount() - 1;
        while (lastCol > 0 && !visible(lastCol))
            --lastCol;
        if (!back) {
            int c = col + 1;
            while (c <= lastCol && !visible(c))
                ++c;
            if (c <= lastCol) {
                col = c;
            } else if (row + 1 < model->rowCount()) {
                ++row;
                col = firstCol;
            }
        } else {
            int c = col - 1;
            while (c >= firstCol && !visible(c))
                --c;
            if (c >= firstCol) {
                col = c;
            } else if (row > 0) {
                --row;
                col = firstCol;
            }
        }
        grid->setCurrentIndex(model->index(row, col));
        grid->setFocus();
        return true;
    }
    focusNextPrevChild(!back);
    return true;
}
