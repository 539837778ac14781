/*
 * Builds the import window and drives a two-pass import of one record kind from a CSV or xlsx
 * file. Choosing a file reads it into m_file by its suffix, then runs Importer::run as a dry run;
 * showPreview spreads the refusals over a grid of the file's rows and a summary line, and enables
 * Import only when nothing was refused. btnImportClick runs the real import with a progress
 * callback that goes through step, which pumps events so that Cancel can set m_cancel. Meanwhile
 * m_running blocks Close and a second start. A written import stores its row count for importInto
 * to return once the modal run ends.
 */
#include "widgets/import/unt_FrmImport.h"

#include "data/DbError.h"
#include "framework/Presenter.h"
#include "framework/unt_ControlLanguage.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "import/CsvReader.h"
#include "import/ImportKinds.h"
#include "import/XlsxReader.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{

// Steps of the import between two looks at the window: small enough for Cancel to answer at once.
constexpr int kStep = 100;

// Creates a push button parented to the window and stamps it with an object name and a "tag"
// property, as the constructor also does for the window and the file label.
QPushButton *button(QWidget *parent, const char *name, int tag, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setProperty("tag", tag);
    return b;
}

} // namespace

// m_kind is looked up once here and may be null; loadFile and btnImportClick check for that and
// then do nothing beyond clearing the view.
TFrmImport::TFrmImport(QWidget *parent, const QString &kind)
    : TFrmFrmAncestor(parent), m_kind(ImportKinds::find(kind))
{
    setObjectName(QStringLiteral("FrmImport"));
    setProperty("tag", 1);
    setWindowTitle(QStringLiteral("Import"));
    resize(900, 560);
    auto *layout = new QVBoxLayout(this);
    auto *fileRow = new QHBoxLayout;
    auto *lblFile = new QLabel(QStringLiteral("File"), this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblFile->setProperty("tag", 2);
    edtFile = new QLineEdit(this);
    edtFile->setObjectName(QStringLiteral("edtFile"));
    // The path only ever comes from the file chooser, so the field just shows it.
    edtFile->setReadOnly(true);
    btnChooseFile = button(this, "btnChooseFile", 3, QStringLiteral("&Choose File..."));
    fileRow->addWidget(lblFile);
    fileRow->addWidget(edtFile, 1);
    fileRow->addWidget(btnChooseFile);
    layout->addLayout(fileRow);
    grdPreview = new QTableWidget(this);
    grdPreview->setObjectName(QStringLiteral("grdPreview"));
    // The preview is read-only; the import reads m_file, not the grid.
    grdPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPreview->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPreview->verticalHeader()->setVisible(false);
    layout->addWidget(grdPreview, 1);
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setWordWrap(true);
    layout->addWidget(lblSummary);
    auto *bottom = new QHBoxLayout;
    prgImport = new QProgressBar(this);
    prgImport->setObjectName(QStringLiteral("prgImport"));
    // The progress bar and Cancel stay hidden until an import runs, and Import stays disabled
    // until a preview has passed.
    prgImport->setVisible(false);
    btnImport = button(this, "btnImport", 4, QStringLiteral("&Import"));
    btnImport->setEnabled(false);
    btnCancelImport = button(this, "btnCancelImport", 5, QStringLiteral("Cancel"));
    btnCancelImport->setVisible(false);
    btnClose = button(this, "btnClose", 6, QStringLiteral("&Close"));
    bottom->addWidget(prgImport, 1);
    bottom->addStretch();
    bottom->addWidget(btnImport);
    bottom->addWidget(btnCancelImport);
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);
    connect(btnChooseFile, &QPushButton::clicked, this, &TFrmImport::btnChooseFileClick);
    connect(btnImport, &QPushButton::clicked, this, &TFrmImport::btnImportClick);
    connect(btnCancelImport, &QPushButton::clicked, this, &TFrmImport::btnCancelImportClick);
    // Close is ignored while an import runs, because step pumps events and the click can arrive in
    // the middle of Importer::run.
    connect(btnClose, &QPushButton::clicked, this, [this] {
        if (!m_running)
            accept();
    });
}

QString TFrmImport::message(const QString &key) const
{
    // Uses the shared message texts when ShowMessage exists, and otherwise asks Importer for the
    // text over the data module's connection.
    return ShowMessage ? ShowMessage->MessageText(key) : Importer::messageText(dm->adocon, key);
}

void TFrmImport::btnChooseFileClick()
{
    const QString path = presenter().openFileName(
        this, windowTitle(), QString(),
        QStringLiteral("Import files (*.xlsx *.csv *.txt);;Workbooks (*.xlsx);;CSV files (*.csv *.txt)"));
    // An empty path means the chooser was cancelled, so the current file and preview stay as they
    // were.
    if (!path.isEmpty())
        loadFile(path);
}

void TFrmImport::loadFile(const QString &path)
{
    // Everything is reset before the read, so a failed read or check leaves no stale preview and
    // no enabled Import.
    m_path = path;
    edtFile->setText(QDir::toNativeSeparators(path));
    btnImport->setEnabled(false);
    grdPreview->clear();
    grdPreview->setRowCount(0);
    lblSummary->clear();
    if (!m_kind)
        return;
    try {
        // The suffix is compared case-insensitively, so "Data.XLSX" goes to XlsxReader. Any other
        // suffix, ".txt" included, is read as CSV.
        m_file = QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0
                     ? XlsxReader::read(path)
                     : CsvReader::read(path);
    } catch (const TableFileError &e) {
        // A file that cannot be read is reported, and the method returns with Import still
        // disabled.
        presenter().message(this, e.text, windowTitle(), QMessageBox::Critical);
        return;
    }
    // The trial: every check of the import, the rows written and rolled back.
    ImportOptions trial;
    // dryRun makes the run check and write every row and then roll it back, so the refusals match
    // what a real import would meet.
    trial.dryRun = true;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const ImportOutcome checked = Importer::run(dm->adocon, *m_kind, m_file, trial);
        QApplication::restoreOverrideCursor();
        showPreview(checked);
    } catch (const DbError &e) {
        // The throw skips the restore above, so the cursor has to be restored here as well.
        QApplication::restoreOverrideCursor();
        ShowErrorAndRollback(e);
    }
}

void TFrmImport::showPreview(const ImportOutcome &checked)
{
    // The language value "1" selects the Chinese texts for the fixed columns and the summary; any
    // other value selects English.
    const bool chinese = ControlLanguage && ControlLanguage->language() == QLatin1String("1");
    QMap<int, QStringList> refusedRows; // row number in the file → what is wrong with it
    QStringList fileWide;
    // Each refusal becomes "column: text (detail)", with either part left out when it is empty,
    // e.g. "Code: <text>" when there is no detail.
    for (const ImportRefusal &r : checked.refusals) {
        QString line = message(r.key);
        if (!r.column.isEmpty())
            line = r.column + QStringLiteral(": ") + line;
        if (!r.detail.isEmpty())
            line += QStringLiteral(" (") + r.detail + QLatin1Char(')');
        // Refusals on the header row concern the whole file, so they go into the summary instead
        // of against a data row.
        if (r.row == m_file.headerRow)
            fileWide << line;
        else
            refusedRows[r.row] << line;
    }
    // Two fixed columns come first, so file column c lands in grid column c + 2.
    QStringList headers{chinese ? QStringLiteral("行") : QStringLiteral("Row"),
                        chinese ? QStringLiteral("结果") : QStringLiteral("Status")};
    headers += m_file.header;
    grdPreview->setColumnCount(int(headers.size()));
    grdPreview->setHorizontalHeaderLabels(headers);
    grdPreview->setRowCount(int(m_file.rows.size()));
    const QString toAdd = chinese ? QStringLiteral("将添加") : QStringLiteral("to add");
    const QString refused = chinese ? QStringLiteral("拒绝：") : QStringLiteral("refused: ");
    for (int r = 0; r < m_file.rows.size(); ++r) {
        // Refusals carry file row numbers, so each grid row is matched through rowNumbers and not
        // through its grid index.
        const int number = m_file.rowNumbers.value(r);
        grdPreview->setItem(r, 0, new QTableWidgetItem(QString::number(number)));
        const auto it = refusedRows.constFind(number);
        auto *status = new QTableWidgetItem(
            it == refusedRows.constEnd() ? toAdd : refused + it->join(QStringLiteral("; ")));
        if (it != refusedRows.constEnd())
            status->setForeground(Qt::red);
        grdPreview->setItem(r, 1, status);
        for (int c = 0; c < m_file.header.size(); ++c)
            grdPreview->setItem(r, c + 2, new QTableWidgetItem(m_file.cell(r, c)));
    }
    grdPreview->resizeColumnToContents(0);
    // Rows are counted, not refusals: with 10 rows and 3 refusals on 2 rows the summary reads "10
    // rows: 8 to add, 2 refused."
    const int refusedCount = int(refusedRows.size());
    QString summary = chinese ? QStringLiteral("%1 行，%2 行将添加，%3 行被拒绝。")
                                    .arg(m_file.rows.size())
                                    .arg(m_file.rows.size() - refusedCount)
                                    .arg(refusedCount)
                              : QStringLiteral("%1 rows: %2 to add, %3 refused.")
                                    .arg(m_file.rows.size())
                                    .arg(m_file.rows.size() - refusedCount)
                                    .arg(refusedCount);
    if (!fileWide.isEmpty())
        summary += QLatin1Char(' ') + fileWide.join(QStringLiteral("; "));
    lblSummary->setText(summary);
    // Any refusal, file-wide ones included, keeps Import disabled, and so does a file with no
    // rows.
    btnImport->setEnabled(checked.refusals.isEmpty() && !m_file.rows.isEmpty());
}

// This is the importer's progress callback: it updates the bar, lets queued clicks run, and
// returns false once Cancel has set m_cancel, which asks the import to stop.
bool TFrmImport::step(int done, int total)
{
    prgImport->setMaximum(total);
    prgImport->setValue(done);
    QApplication::processEvents();
    return !m_cancel;
}

void TFrmImport::btnImportClick()
{
    // step pumps events, so this guard stops a click that lands during a run from starting a
    // second import.
    if (!m_kind || m_running)
        return;
    ImportOptions options;
    options.progressStep = kStep;
    // The phase is ignored; the bar just restarts from each callback's done and total.
    options.progress = [this](ImportOptions::Phase, int done, int total) { return step(done, total); };
    m_cancel = false;
    m_running = true;
    prgImport->setValue(0);
    prgImport->setVisible(true);
    btnCancelImport->setVisible(true);
    btnImport->setEnabled(false);
    // Choosing another file is blocked so m_file cannot change while the import reads it.
    btnChooseFile->setEnabled(false);
    ImportOutcome out;
    bool failed = false;
    try {
        out = Importer::run(dm->adocon, *m_kind, m_file, options);
    } catch (const DbError &e) {
        failed = true;
        ShowErrorAndRollback(e);
    }
    // The controls are restored whatever the outcome, before the result is shown.
    m_running = false;
    prgImport->setVisible(false);
    btnCancelImport->setVisible(false);
    btnChooseFile->setEnabled(true);
    if (failed)
        return;
    // Only a written import sets imported(), shows the count and closes the window with accept.
    if (out.written) {
        m_imported = out.rows;
        presenter().message(
            this, message(QStringLiteral("MESSAGE_IMPORT_DONE")) + QStringLiteral(" (%1)").arg(out.rows),
            windowTitle(), QMessageBox::Information);
        accept();
        return;
    }
    if (out.cancelled) {
        // After a cancel the rollback leaves the file as checked, so Import is offered again
        // without a new preview.
        btnImport->setEnabled(true);
        return;
    }
    // Refused now though the trial passed (another seat added a record meanwhile): shown as in the preview.
    showPreview(out);
}

void TFrmImport::btnCancelImportClick()
{
    // Only sets the flag; the running import sees it at its next step call.
    m_cancel = true;
}

int TFrmImport::importInto(QWidget *owner, const QString &kind)
{
    // The form lives on the stack, so imported() is read after the modal run has ended and before
    // the form is destroyed.
    TFrmImport form(owner, kind);
    presenter().execDialog(&form);
    return form.imported();
}
