#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>

class QWidget;

// Re-captions a form and its components from sys_NormalControlLanguage and
// sys_NormalControlLanguage_GridDetail in the current language.
class TControlLanguage
{
public:
    explicit TControlLanguage(QSqlDatabase db);

    void SetLanguage(const QString &language); // "1" Chinese, "2" English
    QString language() const { return m_language; }

    // Form caption, then every component with a dynamic property "tag" above 0, by its kind.
    // The form's key is its objectName. Missing rows leave the designed captions.
    void ApplyToForm(QWidget *form);
    // The same for a form whose rows are stored under another name (a twin form).
    void ApplyToForm(QWidget *form, const QString &formName);

    // The caption of one control in the current language; found = false when no row exists.
    QString caption(const QString &formName, const QString &controlName, bool *found = nullptr);

private:
    struct Row {
        QString cnCaption, enCaption, cnHint, enHint;
    };
    void reload(const QString &formName);
    const Row *row(const QString &control, int index) const;
    const Row *gridRow(const QString &control, int index) const;
    QString pick(const QString &cn, const QString &en) const
    {
        return m_language == QLatin1String("1") ? cn : en;
    }

    QSqlDatabase m_db;
    QString m_language = QStringLiteral("1");
    QString m_loadedForm;
    QHash<QString, Row> m_rows;     // "CONTROL|index"
    QHash<QString, Row> m_gridRows; // "CONTROL|index"
};
