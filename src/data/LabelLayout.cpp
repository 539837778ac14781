/*
 * Builds the three fixed sheet layouts by name and keeps the chosen one in an INI file.
 * fromSettings passes the stored name and the single-label size to byName, which normalises the
 * name and falls back to defaults for bad values.
 */
#include "data/LabelLayout.h"

#include "data/Settings.h"

#include <QSettings>

namespace
{
// A4 portrait, in millimetres.
const QSizeF kA4(210, 297);
const QString kLayoutKey = QStringLiteral("labels/layout");
const QString kWidthKey = QStringLiteral("labels/singleWidth");
const QString kHeightKey = QStringLiteral("labels/singleHeight");
} // namespace

QStringList LabelLayout::names()
{
    return {QStringLiteral("3x8"), QStringLiteral("2x7"), QStringLiteral("single")};
}

LabelLayout LabelLayout::byName(const QString &name, const QSizeF &singleLabel, bool *ok)
{
    // Trimmed and lower-cased, so " 2X7 " picks the 2x7 sheet; ok is checked against the same key.
    const QString key = name.trimmed().toLower();
    if (ok)
        *ok = names().contains(key);
    LabelLayout l;
    // Fields in declaration order: name, paper, columns, rows, label, top, left, pitchX, pitchY.
    // Check: 4.65 + 2 × 99.1 + 2.5 = 204.35, which leaves 4.65 on the right of 210.
    if (key == QLatin1String("2x7")) {
        // 99.1 × 38.1 mm labels, two columns 2.5 mm apart, centred on the sheet.
        l = {QStringLiteral("2x7"), kA4, 2, 7, QSizeF(99.1, 38.1), 15.15, 4.65, 101.6, 38.1};
    } else if (key == QLatin1String("single")) {
        QSizeF size = singleLabel;
        // Missing keys read as 0 × 0, which falls back to 62 × 29.
        if (size.width() < 15 || size.height() < 15)
            size = defaultSingleLabel();
        // The paper is the label itself, with no margins.
        l = {QStringLiteral("single"), size, 1, 1, size, 0, 0, size.width(), size.height()};
    } else {
        // 63.5 × 33.9 mm labels, three columns 2.5 mm apart, centred on the sheet.
        l = {QStringLiteral("3x8"), kA4, 3, 8, QSizeF(63.5, 33.9), 12.9, 7.2, 66.0, 33.9};
    }
    return l;
}

QString LabelLayout::settingsPath()
{
    return Settings::folder() + QStringLiteral("labels.ini");
}

LabelLayout LabelLayout::fromSettings()
{
    QSettings ini(settingsPath(), QSettings::IniFormat);
    const QSizeF single(ini.value(kWidthKey).toDouble(), ini.value(kHeightKey).toDouble());
    return byName(ini.value(kLayoutKey, QStringLiteral("3x8")).toString(), single);
}

void LabelLayout::remember(const QString &name)
{
    QSettings ini(settingsPath(), QSettings::IniFormat);
    // Stored through byName, so an unknown name is saved as "3x8".
    ini.setValue(kLayoutKey, byName(name).name);
    ini.sync();
}
