/*
 * Offers the three kinds of new schedule as numbered lines. On OK or a double-click it opens the
 * matching add form through FormRegistry with the key "-1", which marks a new record. The order of
 * the line texts must match the lines that addFormOf maps.
 */
#include "pm/forms/unt_FrmPMScheduleType.h"

#include "ui_unt_FrmPMScheduleType.h"

#include "framework/FormRegistry.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"

TFrmPMScheduleType::TFrmPMScheduleType(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmPMScheduleType>())
{
    ui->setupUi(this);
    const char *keys[] = {"MESSAGE_PM_FIXEDTIMEINTERVAL", "MESSAGE_PM_FIXEDDAYANDWEEK",
                          "MESSAGE_PM_FIXEDDATEBYMONTH"};
    int n = 0;
    // Each line reads "1.", "2.", "3." followed by its message text. Without ShowMessage, only the
    // numbers show.
    for (const char *key : keys)
        ui->lstType->addItem(QStringLiteral("%1.").arg(++n) +
                             (ShowMessage ? ShowMessage->MessageText(QLatin1String(key)) : QString()));
    connect(ui->btnOK, &QPushButton::clicked, this, &TFrmPMScheduleType::btnOKClick);
    connect(ui->lstType, &QListWidget::itemDoubleClicked, this, &TFrmPMScheduleType::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmPMScheduleType::~TFrmPMScheduleType() = default;

QString TFrmPMScheduleType::addFormOf(int line)
{
    switch (line) {
    case 0:
        return QStringLiteral("TFrmNewPMScheduleForm_Add");
    case 1:
        return QStringLiteral("TFrmNewPMScheduleSpecialForm_Add");
    case 2:
        return QStringLiteral("TFrmNewPMScheduleByMonthForm_Add");
    default:
        return QString();
    }
}

void TFrmPMScheduleType::btnOKClick()
{
    const QListWidgetItem *item = ui->lstType->currentItem();
    // With nothing selected, OK does nothing. After an add form returns, this chooser stays open.
    if (!item || !item->isSelected())
        return;
    const QString form = addFormOf(ui->lstType->row(item));
    if (!form.isEmpty())
        FormRegistry::open(form, this, {{QStringLiteral("key"), QStringLiteral("-1")}});
}

static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmPMScheduleType"),
                      [](QWidget *parent, const QVariantMap &) { return new TFrmPMScheduleType(parent); });
