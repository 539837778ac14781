/*
 * Keeps a process-wide map from form class name to factory, filled by add() and used by create()
 * and by open(), which runs the made form through FormOpener::run.
 */
#include "framework/FormRegistry.h"

#include "framework/FormOpener.h"
#include "framework/Presenter.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"

#include <QHash>

namespace
{
QHash<QString, FormRegistry::Factory> &factories()
{
    // A function-local static is built on first use, so registrations from other files' static
    // initialisers find it ready whatever their order.
    static QHash<QString, FormRegistry::Factory> map;
    return map;
}
} // namespace

namespace FormRegistry
{

bool add(const QString &className, Factory factory)
{
    // Registering a name again replaces its earlier factory.
    factories().insert(className, std::move(factory));
    return true;
}

bool has(const QString &className)
{
    return factories().contains(className);
}

QStringList names()
{
    QStringList list = factories().keys();
    list.sort();
    return list;
}

QDialog *create(const QString &className, QWidget *parent, const QVariantMap &args)
{
    const auto it = factories().constFind(className);
    return it == factories().constEnd() ? nullptr : (*it)(parent, args);
}

int open(const QString &className, QWidget *opener, const QVariantMap &args,
         const std::function<void(QDialog *)> &read)
{
    const auto it = factories().constFind(className);
    if (it == factories().constEnd()) {
        // The notice text follows the message service's language setting; with no service the
        // English text is used.
        const bool chinese = ShowMessage && ShowMessage->language() == 1;
        presenter().message(opener,
                            chinese ? QStringLiteral("此功能尚未提供。")
                                    : QStringLiteral("This function is not available yet."),
                            chinese ? QStringLiteral("提示") : QStringLiteral("Hint"),
                            QMessageBox::Information);
        return QDialog::Rejected;
    }
    // The factory receives the opener as parent; run frees the form and shows the opener again on
    // every way out.
    return FormOpener::run(opener, (*it)(opener, args), read);
}

} // namespace FormRegistry
