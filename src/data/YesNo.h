#pragma once

#include <QVariant>

// Yes/no columns hold -1 (yes) and 0 (no), as the stored statements compare them.
// A bound C++ bool would store 1, so every flag goes through these two.
inline int yesNoValue(bool yes)
{
    return yes ? -1 : 0;
}
inline bool isYes(const QVariant &value)
{
    if (value.isNull())
        return false;
    bool ok = false;
    const int n = value.toInt(&ok);
    if (ok)
        return n != 0;
    return value.toBool();
}
