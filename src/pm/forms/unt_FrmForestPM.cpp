/*
 * Confirmation dialog that shows a message text followed by the count in brackets, for example
 * "…[5]" for a count of 5. Yes accepts and No rejects.
 */
#include "pm/forms/unt_FrmForestPM.h"

#include "ui_unt_FrmForestPM.h"

#include "framework/FormRegistry.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"

TFrmForestPM::TFrmForestPM(QWidget *parent, int count)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmForestPM>()), m_count(count)
{
    ui->setupUi(this);
    connect(ui->btnYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnNo, &QPushButton::clicked, this, &QDialog::reject);
    // Because No is the default button, Enter declines.
    ui->btnNo->setDefault(true);
}

TFrmForestPM::~TFrmForestPM() = default;

void TFrmForestPM::FormShow()
{
    TFrmFrmAncestor::FormShow();
    ui->lblMessage->setText(ShowMessage->MessageText(QStringLiteral("MESSAGE_SURETOGENERATEPM")) +
                            QStringLiteral("[") + QString::number(m_count) + QStringLiteral("]"));
}

static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmForestPM"), [](QWidget *parent, const QVariantMap &args) {
        // A missing "count" converts to 0.
        return new TFrmForestPM(parent, args.value(QStringLiteral("count")).toInt());
    });
