#pragma once

#include "data/Dataset.h"
#include "data/SqlStatement.h"
#include "framework/DatasetBinder.h"

#include <QDialog>

class QLabel;
class QStatusBar;

// The base of every business form: record editing on datasets, the database-error translator, the
// duplicate-key test, keyboard rules and the three-panel status bar.
//
// A form puts its design into the ancestor with its own ui->setupUi(this) in its constructor; the
// ancestor adds StatusBar1 at the bottom of the form's layout when the form is first shown (a form
// without a layout gets a vertical one around its contents). The form's objectName is its class name
// without the "T". Forms open each other with openForm<> (FormOpener.h), which frees them after use.
// Twin forms that share one design set setCaptionSibling("FrmX") to take the shared caption rows
// first; rows under their own name then override those.
class TFrmFrmAncestor : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmFrmAncestor(QWidget *parent = nullptr);
    ~TFrmFrmAncestor() override;

    // 0 when every required field of the dataset is filled; otherwise names the first empty one,
    // focuses its widget and returns -1.
    virtual int CheckRequiredFields(Dataset *D);
    // Posts an edited record after the required-field check: 0 when saved or nothing was edited,
    // -1 when the check failed or the post failed (the error is reported by the post-error event).
    virtual int SaveRecord(Dataset *D, bool showDone = true);
    // Starts a new record: 0, or -1 after cancelling when that failed.
    virtual int AppendRecord(Dataset *D);
    // Asks, then deletes the current record and re-reads the dataset: 0, or -1 on an error.
    virtual int DeleteRecord(Dataset *D);

    // The post-error event of editable datasets: one box with the meaning in the user's words and the
    // engine's text under its details; the record stays in edit state, unsaved.
    void HandlePostError(Dataset &D, const DbError &E, Dataset::PostAction &action);
    // Attaches HandlePostError as the dataset's post-error event.
    void attachPostError(Dataset *D);
    // Rolls back an open transaction, then shows the text as an error.
    void ShowErrorAndRollback(const QString &text);
    // The same for a failure, in the user's words where there are some: a database held by another
    // seat says so, not the engine's "database is locked" (kept under the box's details).
    void ShowErrorAndRollback(const DbError &error);
    // Empties date editors and edit boxes, unticks check lists.
    void ClearInputs();
    void ShowRecordCount(Dataset *D);
    void ShowRecordCount(int count);
    // 0 when the field has text; otherwise says so, focuses its widget and returns 1.
    int CheckFieldFilled(DatasetField *G);
    // True (after saying so) when SELECT fields FROM table WHERE condition finds a row. Table and
    // field names are program constants; the condition carries its values as bindings.
    bool KeyExists(const QString &table, const QString &fields, const SqlStatement &condition);
    void ShowSaved();

    QStatusBar *StatusBar1 = nullptr;
    QLabel *statusPanel(int index) const;
    QString statusText(int index) const;
    void setStatusText(int index, const QString &text);

    void setCaptionSibling(const QString &formName) { m_captionSibling = formName; }

protected:
    // Each time the form is shown: status panels, then captions in the current language.
    virtual void FormShow();
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeStatusBar();
    bool handleKey(QWidget *focus, class QKeyEvent *key);
    QLabel *m_panels[3] = {nullptr, nullptr, nullptr};
    bool m_statusPlaced = false;
    QString m_captionSibling;
};
