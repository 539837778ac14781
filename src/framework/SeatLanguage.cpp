/*
 * Switches the seat's language. apply passes the code to the message and caption tables and sets
 * the default QLocale. When Chinese is chosen, it also installs Qt's own Chinese translation.
 * useCjkScreenFont adds a CJK face behind the application font. One translator is created lazily
 * and reused, so repeated apply calls replace the translation instead of stacking it.
 */
#include "framework/SeatLanguage.h"

#include "framework/unt_ControlLanguage.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace
{
QTranslator *qtTexts()
{
    // Created on the first call with the application as parent, so it lives as long as the
    // application does.
    static QTranslator *translator = nullptr;
    if (!translator)
        translator = new QTranslator(QCoreApplication::instance());
    return translator;
}
} // namespace

namespace SeatLanguage
{

void apply(int language)
{
    // Each table is updated only when it has been created.
    if (ShowMessage)
        ShowMessage->SetLanguage(language);
    if (ControlLanguage)
        ControlLanguage->SetLanguage(QString::number(language));

    // Any code other than 1 is treated as English, for example 2 or 0.
    const bool chinese = language == 1;
    QLocale::setDefault(chinese ? QLocale(QLocale::Chinese, QLocale::China)
                                : QLocale(QLocale::English, QLocale::UnitedStates));
    // With no application there is nothing to install into, and qtTexts would create a translator
    // with no parent.
    if (!QCoreApplication::instance())
        return;
    QTranslator *translator = qtTexts();
    // Removed first so that a switch to English leaves Qt's texts untranslated and a second
    // Chinese call does not install the translator twice.
    QCoreApplication::removeTranslator(translator);
    // Without Qt's translation files installed Qt's texts stay English; the seat still works.
    if (chinese && translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                                    QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

void useCjkScreenFont()
{
    const QString cjk = QStringLiteral("Noto Sans CJK SC");
    // QFontDatabase needs a GUI application; a console-only instance or a system without the face
    // leaves the font as it is.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) ||
        !QFontDatabase::families().contains(cjk))
        return;
    QFont font = QApplication::font();
    // A second call finds the face already listed and does not add it again.
    if (font.families().contains(cjk))
        return;
    // The current family stays first so other text looks as before; Qt uses the second family only
    // for characters the first lacks.
    font.setFamilies({font.family(), cjk});
    QApplication::setFont(font);
}

} // namespace SeatLanguage
