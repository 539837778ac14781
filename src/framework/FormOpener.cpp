/*
 * Hides the opener's window around a modal form run through the presenter, and frees the form
 * before the opener shows again, using two scope guards.
 */
#include "framework/FormOpener.h"

namespace FormOpener
{

OpenerHidden::OpenerHidden(QWidget *opener) : m_opener(opener ? opener->window() : nullptr)
{
    if (m_opener) {
        m_wasVisible = m_opener->isVisible();
        m_opener->hide();
    }
}

OpenerHidden::~OpenerHidden()
{
    if (m_opener && m_wasVisible) {
        m_opener->show();
        m_opener->raise();
        m_opener->activateWindow();
    }
}

int run(QWidget *opener, QDialog *form, const std::function<void(QDialog *)> &read)
{
    // Freed on every way out, before the opener shows again.
    QPointer<QDialog> guard(form);
    struct Free {
        QPointer<QDialog> &f;
        ~Free() { delete f.data(); }
    };
    OpenerHidden hidden(opener);
    // Declared after hidden, so it is destroyed first: the form is deleted before the opener
    // reappears.
    Free free{guard};
    const int result = presenter().execDialog(form);
    if (read && guard)
        read(guard);
    return result;
}

} // namespace FormOpener
