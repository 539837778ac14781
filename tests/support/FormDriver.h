#pragma once

#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QtTest>

// Driving a form offscreen as a user does, finding its widgets by objectName.
namespace FormDriver
{

// A message's text in the language of the run.
inline QString msg(const char *key)
{
    return ShowMessage->MessageText(QLatin1String(key));
}

// The named widget of a form; a missing one stops the run (the form no longer has it).
template <class T = QWidget> T *child(QWidget *form, const char *name)
{
    T *w = form->findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no widget %s on %s", name, qPrintable(form->objectName()));
    return w;
}
template <class T = QWidget> T *child(QWidget &form, const char *name)
{
    return child<T>(&form, name);
}

inline void click(QWidget *form, const char *button)
{
    child<QAbstractButton>(form, button)->click();
}
inline void click(QWidget &form, const char *button)
{
    click(&form, button);
}

// Types into a line edit as the user does, so a bound dataset hears it.
inline void type(QWidget *form, const char *edit, const QString &text)
{
    auto *e = child<QLineEdit>(form, edit);
    e->selectAll();
    if (!e->text().isEmpty())
        QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
}

} // namespace FormDriver
