#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QTextLayout>
#include <QtMath>

// The height of one line of text in the font, Latin and Chinese alike. A face's own metrics leave out
// the taller Chinese face that stands in for the characters it lacks, and rows sized by them cut
// Chinese text at the bottom.
inline int lineHeight(const QFont &font)
{
    QTextLayout layout(QStringLiteral("Ag工单"), font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return qMax(QFontMetrics(font).height(), qCeil(line.height()));
}
