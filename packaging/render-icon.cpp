// render-icon SVG OUTDIR SIZE…: the program's icon as OUTDIR/SIZE.png for each size, for the icon
// theme's fixed-size folders. Runs at build time, without a display.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char *argv[])
{
    // Forced to offscreen, with no choice left to the caller, so it runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Needs the SVG, the folder and at least one size.
    if (args.size() < 4) {
        std::fprintf(stderr, "Usage: render-icon SVG OUTDIR SIZE...\n");
        return 2;
    }
    QSvgRenderer svg(args.at(1));
    if (!svg.isValid()) {
        std::fprintf(stderr, "render-icon: cannot read %s\n", qUtf8Printable(args.at(1)));
        return 1;
    }
    const QDir out(args.at(2));
    // Makes any missing parents; succeeds if the folder already exists.
    if (!QDir().mkpath(out.path()))
        return 1;
    for (int i = 3; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        // Sizes from 1 to 1024 only. A bad size stops with exit code 2, and pictures already
        // written stay.
        if (!ok || size <= 0 || size > 1024) {
            std::fprintf(stderr, "render-icon: not a size: %s\n", qUtf8Printable(args.at(i)));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // Starts fully transparent so that only the icon's own shapes are opaque.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter, QRectF(0, 0, size, size));
        // The painter is ended before saving, so the drawing is finished in the image.
        painter.end();
        // A size of 48 gives OUTDIR/48.png.
        const QString file = out.filePath(QStringLiteral("%1.png").arg(size));
        if (!image.save(file)) {
            std::fprintf(stderr, "render-icon: cannot write %s\n", qUtf8Printable(file));
            return 1;
        }
    }
    return 0;
}
