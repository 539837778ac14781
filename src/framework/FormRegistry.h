#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

// Forms open forms of other subsystems by class name ("TFrmAssetsList"), so no subsystem library
// depends on a later one. Each form registers itself
// where it is defined; programs link the subsystem libraries whole so every form is there.
namespace FormRegistry
{

// Makes the form from its opener and arguments (a key such as "-1", a mode, a pick flag).
using Factory = std::function<QDialog *(QWidget *parent, const QVariantMap &args)>;

// Returns true, so a form's source can register it from a static initialiser:
//   static const bool registered = FormRegistry::add("TFrmX", [](QWidget *p, const QVariantMap &a) {…});
bool add(const QString &className, Factory factory);
bool has(const QString &className);
// Every registered class name, sorted (tests and the screenshot tool walk them all).
QStringList names();
// Makes the form without running it (nullptr when not registered); the caller owns it.
QDialog *create(const QString &className, QWidget *parent, const QVariantMap &args = {});

// Opens the form modally the one way forms open (opener hidden, form freed, opener shown again).
// `read` sees the form after it closed, before it is freed (picked values, saved keys).
// A form that is not part of this build shows a short "not available yet" box and returns Rejected.
int open(const QString &className, QWidget *opener, const QVariantMap &args = {},
         const std::function<void(QDialog *)> &read = {});

} // namespace FormRegistry
