// karv-screenshots FOLDER [FORM…]: pictures of the screens for the manual. Every registered form (or
// those named) and the login and main windows, over a fresh demo plant, in Chinese and in English,
// drawn offscreen into FOLDER/<form>-cn.png and FOLDER/<form>-en.png, scaled down to a page's width.
#include "core/forms/unt_FrmLogin.h"
#include "core/forms/unt_FrmMain.h"
#include "data/Settings.h"
#include "data/schema/NewDatabase.h"
#include "demo/DemoData.h"
#include "framework/FormRegistry.h"
#include "framework/Presenter.h"
#include "framework/SeatLanguage.h"
#include "framework/unt_DataModule.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <functional>

namespace
{

// Nobody answers while the pictures are taken: every question is declined, no child form opens.
class QuietPresenter : public Presenter
{
public:
    QMessageBox::StandardButton message(QWidget *, const QString &, const QString &, QMessageBox::Icon,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton) override
    {
        return buttons & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok;
    }
    void failure(QWidget *, const QString &, const QString &, const QString &) override {}
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    bool inputText(QWidget *, const QString &, const QString &, bool, QString *) override { return false; }
    bool openUrl(const QUrl &) override { return false; }
    int execDialog(QDialog *) override { return QDialog::Rejected; }
};

constexpr int kMaxWidth = 760; // a page of the manual

bool shoot(QWidget *form, const QString &file)
{
    form->show();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (form->layout())
            form->layout()->activate();
    }
    QCoreApplication::processEvents();
    QPixmap picture = form->grab();
    if (picture.width() > kMaxWidth)
        picture = picture.scaledToWidth(kMaxWidth, Qt::SmoothTransformation);
    return picture.save(file, "PNG", 9);
}

} // namespace

int main(int argc, char *argv[])
{
    // Drawn without a display, the same on every machine.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("karv"));
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fputs("Usage: karv-screenshots FOLDER [FORM…]\n", stderr);
        return 2;
    }
    const QDir out(args.takeFirst());
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "karv-screenshots: cannot make %s\n", qPrintable(out.path()));
        return 1;
    }
    SeatLanguage::useCjkScreenFont();

    // The settings and the demo plant live in a folder of their own, gone when done.
    QTemporaryDir home;
    qputenv("KARV_HOME", home.path().toUtf8());
    const QString path = home.filePath(QStringLiteral("demo.db"));
    QuietPresenter quiet;
    setPresenter(&quiet);
    try {
        NewDatabase::createSqlite(path, QStringLiteral("screenshots"), DemoData::fill);
        ConnectionOptions options;
        options.driver = QStringLiteral("sqlite");
        options.database = path;
        dm = new Tdm;
        dm->connectTo(options);
        CurrentUser = dm->LoadUserInfo(QStringLiteral("admin"));
    } catch (const DbError &e) {
        std::fprintf(stderr, "karv-screenshots: %s\n", qPrintable(e.text()));
        return 1;
    }

    using Make = std::function<QWidget *()>;
    QList<QPair<QString, Make>> screens = {
        {QStringLiteral("TFrmLogin"), Make([] { return new TFrmLogin; })},
        {QStringLiteral("TFrmMain"), Make([] { return new TFrmMain; })},
    };
    for (const QString &name : FormRegistry::names())
        screens.append({name, Make([name] { return FormRegistry::create(name, nullptr); })});

    int written = 0, failed = 0;
    for (const int language : {1, 2}) {
        for (const auto &screen : screens) {
            if (!args.isEmpty() && !args.contains(screen.first) && !args.contains(screen.first.mid(1)))
                continue;
            SeatLanguage::apply(language);
            QWidget *form = screen.second();
            // The file takes the form's name as the program knows it ("FrmMain").
            const QString file =
                out.filePath(screen.first.mid(1) +
                             (language == 1 ? QStringLiteral("-cn.png") : QStringLiteral("-en.png")));
            if (shoot(form, file)) {
                ++written;
            } else {
                ++failed;
                std::fprintf(stderr, "karv-screenshots: cannot write %s\n", qPrintable(file));
            }
            delete form;
        }
    }
    std::printf("karv-screenshots: %d pictures in %s\n", written, qPrintable(out.path()));
    setPresenter(nullptr);
    delete dm;
    dm = nullptr;
    return failed ? 1 : 0;
}
