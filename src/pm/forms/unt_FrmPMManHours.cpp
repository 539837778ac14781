/*
 * Shows the estimated labour hours of one year's preventive work as a single grid row, one column
 * per week, from PmForecast::manHours. The year box starts at the server's current year, and the
 * first showing of the form works that year out once. After that the numbers are recomputed only
 * on View or Enter in the year box.
 */
#include "pm/forms/unt_FrmPMManHours.h"

#include "ui_unt_FrmPMManHours.h"

#include "data/DbError.h"
#include "framework/FormRegistry.h"
#include "framework/WaitCursor.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"

#include <QRegularExpressionValidator>

TFrmPMManHours::TFrmPMManHours(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmPMManHours>())
{
    ui->setupUi(this);
    // Up to four digits, empty included, are accepted while typing; whether the year is usable is
    // decided in btnViewClick.
    ui->edtYear->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), ui->edtYear));
    ui->edtYear->setText(QString::number(dm->ServerDate().year()));
    connect(ui->btnView, &QPushButton::clicked, this, &TFrmPMManHours::btnViewClick);
    connect(ui->edtYear, &QLineEdit::returnPressed, this, &TFrmPMManHours::btnViewClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
}

TFrmPMManHours::~TFrmPMManHours() = default;

DataGrid *TFrmPMManHours::grid() const
{
    return ui->DBGridEh1;
}

void TFrmPMManHours::FormShow()
{
    TFrmFrmAncestor::FormShow();
    // m_viewed makes only the first showing compute; showing the form again keeps what the user
    // last viewed.
    if (!m_viewed) {
        m_viewed = true;
        btnViewClick();
    }
}

void TFrmPMManHours::btnViewClick()
{
    bool ok = false;
    const int year = ui->edtYear->text().trimmed().toInt(&ok);
    // A non-number or a year that yearAccepted refuses leaves the previous result and grid in
    // place.
    if (!ok || !PmForecast::yearAccepted(year, dm->ServerDate().year())) {
        ShowMessage->show(this, QStringLiteral("MESSAGE_INPUTCORRECTYEAR"), QMessageBox::Information);
        ui->edtYear->setFocus();
        ui->edtYear->selectAll();
        return;
    }
    try {
        WaitCursor wait;
        // m_shown is replaced only when the query succeeds.
        m_shown = PmForecast::manHours(dm->adocon, year);
    } catch (const DbError &e) {
        ShowErrorAndRollback(e);
        return;
    }
    QVector<DataGridColumn> columns;
    QStringList fields;
    QVector<QVariant> hours;
    // Columns follow the number of values returned, with weeks counted from 1 and read at index
    // week - 1: 52 values give Week1 to Week52.
    for (int week = 1; week <= m_shown.hours.size(); ++week) {
        const QString field = QStringLiteral("Week%1").arg(week);
        DataGridColumn column;
        column.field = field;
        column.title = PmForecast::weekTitle(year, week);
        columns.append(column);
        fields << field;
        hours << m_shown.hours.at(week - 1);
    }
    ui->DBGridEh1->setColumns(columns);
    // The whole year is one row whose values line up with the fields.
    ui->DBGridEh1->openRows(fields, {hours});
}

// Registered by name so FormRegistry can create the form; the parameter map is ignored.
static const bool registeredPMManHours = FormRegistry::add(
    QStringLiteral("TFrmPMManHours"),
    [](QWidget *parent, const QVariantMap &) -> QDialog * { return new TFrmPMManHours(parent); });
