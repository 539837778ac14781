#pragma once

#include <QString>
#include <QStringList>

// Something on a form that is captioned by key but is not a widget: a dataset's fields (their
// display labels) or a report's labels. The caption service finds these among a form's children.
class CaptionTarget
{
public:
    virtual ~CaptionTarget() = default;
    // Component names whose captions this object takes, e.g. "adoWorkOrdersWorkorderNo": only the parts
    // whose tag is above 0, like controls.
    virtual QStringList captionKeys() const = 0;
    virtual void setCaptionFor(const QString &key, const QString &caption) = 0;
};
