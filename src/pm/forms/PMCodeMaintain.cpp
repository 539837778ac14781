/*
 * Shared base for master forms that hold a number, a name and a description. setup copies the
 * Design, creates the dataset on its table and wires the four buttons. Load reopens the dataset on
 * one key. On its first call it also sets labels, marks the key and name fields required and binds
 * the editors. Saving checks the required fields, refuses a new number that already exists, stores
 * the record, then reloads it by its number so the number becomes fixed.
 */
#include "pm/forms/PMCodeMaintain.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

TFrmPMCodeMaintain::TFrmPMCodeMaintain(QWidget *parent) : TFrmFrmAncestor(parent) {}

void TFrmPMCodeMaintain::setup(const Design &design)
{
    // Kept for later use, because Load and the save and delete handlers read the table, field
    // names and editors from it.
    m_design = design;
    adoData = new Dataset(design.datasetName, this);
    adoData->setTable(design.table);
    adoData->setFieldTag(10);
    attachPostError(adoData);
    // In debug builds this asserts that the form's ui has a button with that object name, so setup
    // must come after setupUi.
    const auto button = [this](const char *name) {
        auto *b = findChild<QPushButton *>(QLatin1String(name));
        Q_ASSERT(b);
        return b;
    };
    connect(button("btnAdd"), &QPushButton::clicked, this, &TFrmPMCodeMaintain::btnAddClick);
    connect(button("btnSave"), &QPushButton::clicked, this, &TFrmPMCodeMaintain::btnSaveClick);
    connect(button("btnDelete"), &QPushButton::clicked, this, &TFrmPMCodeMaintain::btnDeleteClick);
    connect(button("btnClose"), &QPushButton::clicked, this, &QDialog::close);
}

void TFrmPMCodeMaintain::Load(const QString &no)
{
    m_new = no == QLatin1String("-1");
    // Before the first open the dataset has no fields. The labels, required fields and editor
    // bindings below are therefore set up once, not on every Load.
    const bool first = adoData->fields().empty();
    adoData->close();
    // The table and key-field names are spliced into the text. Only the key value is bound.
    adoData->setSelect(
        SqlStatement(QStringLiteral("SELECT * FROM %1 WHERE %2 = :no").arg(m_design.table, m_design.keyField))
            .bind(QStringLiteral(":no"), no));
    adoData->open();
    if (first) {
        adoData->field(m_design.keyField)->setDisplayLabel(m_design.keyLabel);
        adoData->field(m_design.nameField)->setDisplayLabel(m_design.nameLabel);
        adoData->field(m_design.descField)->setDisplayLabel(m_design.descLabel);
        adoData->setRequired({m_design.keyField, m_design.nameField});
        DatasetBinder::of(adoData).bind(m_design.edtNo, m_design.keyField);
        DatasetBinder::of(adoData).bind(m_design.edtName, m_design.nameField);
        DatasetBinder::of(adoData).bind(m_design.memDesc, m_design.descField);
    }
    // The number can be edited only for "-1". Focus goes to the number for a new record and to the
    // name otherwise.
    m_design.edtNo->setReadOnly(!m_new);
    (m_new ? m_design.edtNo : m_design.edtName)->setFocus();
}

void TFrmPMCodeMaintain::btnAddClick()
{
    Load(QStringLiteral("-1"));
}

void TFrmPMCodeMaintain::btnSaveClick()
{
    // A non-zero result stops the save.
    if (CheckRequiredFields(adoData) != 0)
        return;
    const QString no = adoData->asString(m_design.keyField);
    // The duplicate check runs only for a form loaded as new whose dataset is still inserting. If
    // the number is found, focus returns to it and nothing is stored.
    if (m_new && adoData->state() == Dataset::Insert &&
        KeyExists(
            m_design.table, m_design.keyField,
            SqlStatement(m_design.keyField + QStringLiteral(" = :no")).bind(QStringLiteral(":no"), no))) {
        m_design.edtNo->setFocus();
        return;
    }
    if (SaveRecord(adoData, true) != 0)
        return;
    // Reloading by the stored number resets m_new. For example, saving a new "JP01" reloads "JP01"
    // with isNew() false and the number locked.
    m_savedNo = no;
    Load(no);
}

void TFrmPMCodeMaintain::btnDeleteClick()
{
    // A non-zero result leaves the form as it is.
    if (DeleteRecord(adoData) != 0)
        return;
    // Once the shown record is gone the screen is ready for a new one.
    if (adoData->isEmpty() && !m_new)
        Load(QStringLiteral("-1"));
}
