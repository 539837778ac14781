#pragma once

#include "framework/Presenter.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>

// The one way a form opens another: the opener hides, the new form runs modally and is freed,
// and the opener shows again, in its state, also when the form throws. The presenter runs every
// form in a modal loop of its own (not QDialog::exec(), whose loop ends when its dialog hides), so a
// hidden opener keeps waiting for its own form at any depth.
namespace FormOpener
{

// Hides the opener for its lifetime and shows it again at the end.
class OpenerHidden
{
public:
    explicit OpenerHidden(QWidget *opener);
    ~OpenerHidden();
    OpenerHidden(const OpenerHidden &) = delete;
    OpenerHidden &operator=(const OpenerHidden &) = delete;

private:
    QPointer<QWidget> m_opener;
    bool m_wasVisible = false;
};

// Runs an already made form: hide the opener, run it through the presenter, let `read` take its
// results, free it, show the opener. Returns the dialog result.
int run(QWidget *opener, QDialog *form, const std::function<void(QDialog *)> &read = {});

} // namespace FormOpener

// openForm<TFrmX>(this, key): makes TFrmX from the arguments and runs it; returns the dialog result.
template <class Form, class... Args> int openForm(QWidget *opener, Args &&...args)
{
    return FormOpener::run(opener, new Form(std::forward<Args>(args)...));
}

// The same, with `read(form)` called after the form closed and before it is freed, to take results.
template <class Form, class Read, class... Args>
int openFormThen(QWidget *opener, Read &&read, Args &&...args)
{
    return FormOpener::run(opener, new Form(std::forward<Args>(args)...),
                           [&read](QDialog *d) { read(*static_cast<Form *>(d)); });
}
