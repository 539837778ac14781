/*
 * Builds the preventive maintenance menu: the constructor walks areas() and, for each button name,
 * finds that tool button, gives it an icon and connects it to openArea with the form class to
 * open. openArea opens the class through FormRegistry and catches its failures so the menu stays
 * usable.
 */
#include "pm/forms/unt_FrmPreventiveMaintenance.h"

#include "data/DbError.h"
#include "framework/FormRegistry.h"
#include "framework/Presenter.h"
#include "ui_unt_FrmPreventiveMaintenance.h"

#include <QStyle>

const QVector<std::pair<const char *, const char *>> &TFrmPreventiveMaintenance::areas()
{
    static const QVector<std::pair<const char *, const char *>> list = {
        {"BitBtn1", "TFrmPMScheduleListByTime"}, {"BitBtn4", "TFrmPMMeterList"},
        {"BitBtn2", "TFrmPMTaskList"},           {"BitBtn5", "TFrmPMGeneration"},
        {"BitBtn3", "TFrmPMManHours"},
    };
    return list;
}

TFrmPreventiveMaintenance::TFrmPreventiveMaintenance(QWidget *parent)
    : TFrmFrmAncestor(parent), ui(std::make_unique<Ui::TFrmPreventiveMaintenance>())
{
    ui->setupUi(this);
    // Icons are matched by position in areas(), so this array must have at least as many entries
    // as areas(); both have five.
    const QStyle::StandardPixmap icons[] = {QStyle::SP_FileDialogDetailedView, QStyle::SP_FileDialogInfoView,
                                            QStyle::SP_FileDialogListView, QStyle::SP_MediaPlay,
                                            QStyle::SP_FileDialogContentsView};
    int i = 0;
    for (const auto &[button, formClass] : areas()) {
        auto *b = findChild<QToolButton *>(QLatin1String(button));
        b->setIcon(style()->standardIcon(icons[i++]));
        const QString cls = QLatin1String(formClass);
        // cls is captured by value, so each button keeps its own form class.
        connect(b, &QToolButton::clicked, this, [this, cls] { openArea(cls); });
    }
    ui->btnClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connect(ui->btnClose, &QToolButton::clicked, this, &QDialog::reject);
}

TFrmPreventiveMaintenance::~TFrmPreventiveMaintenance() = default;

void TFrmPreventiveMaintenance::openArea(const QString &formClass)
{
    try {
        FormRegistry::open(formClass, this);
    } catch (const DbError &) {
        // OpenQuery has shown the engine's text; the menu is back and usable.
    } catch (const std::exception &e) {
        // Other standard exceptions show their what() text in a critical message.
        presenter().message(this, QString::fromUtf8(e.what()), QStringLiteral("Hint"), QMessageBox::Critical);
    }
}

static const bool registered =
    FormRegistry::add(QStringLiteral("TFrmPreventiveMaintenance"), [](QWidget *parent, const QVariantMap &) {
        return new TFrmPreventiveMaintenance(parent);
    });
