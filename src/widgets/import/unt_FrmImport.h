#pragma once

#include "framework/unt_FrmFrmAncestor.h"
#include "import/Importer.h"
#include "import/TableFile.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

// "Import": records of one kind from a CSV or workbook file, as the list that opens it keeps them. The
// file is checked first by a trial import that keeps nothing, and every row is shown with what the
// import would do with it (add it, or refuse it and why); "Import" is open only while nothing is
// refused. The import then runs in this window's thread in steps, with a progress bar whose Cancel
// rolls everything back.
class TFrmImport : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    // `kind`: the name of the kind of record (ImportKinds), fixed by the list that opens the window.
    explicit TFrmImport(QWidget *parent, const QString &kind);
    // Runs the window modally over `owner` (through the presenter); returns the rows imported, 0 when
    // nothing was.
    static int importInto(QWidget *owner, const QString &kind);

    // Reads the file and fills the preview (btnChooseFile asks for the file, then calls this).
    void loadFile(const QString &path);
    void btnChooseFileClick();
    void btnImportClick();
    void btnCancelImportClick();
    // Rows written by the last import; 0 before one succeeded.
    int imported() const { return m_imported; }

private:
    QString message(const QString &key) const;
    void showPreview(const ImportOutcome &checked);
    bool step(int done, int total);

    const ImportKind *m_kind = nullptr;
    TableFile m_file;
    QString m_path;
    bool m_cancel = false;
    bool m_running = false;
    int m_imported = 0;
    QLineEdit *edtFile = nullptr;
    QPushButton *btnChooseFile = nullptr, *btnImport = nullptr, *btnCancelImport = nullptr,
                *btnClose = nullptr;
    QTableWidget *grdPreview = nullptr;
    QLabel *lblSummary = nullptr;
    QProgressBar *prgImport = nullptr;
};
