#pragma once

#include <QProcess>
#include <QString>

// The text of a PDF as pdftotext lays it out (-layout, UTF-8); empty when the tool fails or hangs.
inline QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {"-layout", "-enc", "UTF-8", file, "-"});
    if (!p.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}
