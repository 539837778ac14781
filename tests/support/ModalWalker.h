#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QVector>
#include <QWindow>
#include <QtTest>
#include <functional>

// Walks chains of real modal forms as a user does: each step waits until the named window is the
// one the user can type into (the top modal form, or the main window when no form is open), then
// acts on it. The actions run from timers, so every form runs its own real modal loop and the
// walker goes on inside them.
//
//   ModalWalker w;
//   w.step("FrmMain", [](QWidget *m) { ModalWalker::clickAsUser(m, "btnAssets"); });
//   w.step("FrmAssetsList", [](QWidget *f) { QTest::keyClick(f, Qt::Key_Escape); });
//   QVERIFY2(w.run(), qPrintable(w.failure()));
class ModalWalker
{
public:
    using Act = std::function<void(QWidget *)>;

    void step(const QString &window, Act act) { m_steps.append({window, std::move(act)}); }
    // Waits for a message box and presses its button.
    void answer(QMessageBox::StandardButton button)
    {
        step(messageBox(), [button](QWidget *w) { static_cast<QMessageBox *>(w)->button(button)->click(); });
    }
    static QString messageBox() { return QStringLiteral("<message box>"); }

    // The window the user can reach now: the top modal window, else the visible main window.
    static QWidget *reachable()
    {
        if (QWidget *modal = QApplication::activeModalWidget())
            return modal->isVisible() ? modal : nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow *>(w) && w->isVisible())
                return w;
        return nullptr;
    }

    // A click delivered to the window as the window system delivers it, so a window that another
    // modal window blocks does not take it. A button on a tab page behind others has its tab brought
    // to the front first, as the user does.
    static void clickAsUser(QWidget *form, const char *button)
    {
        auto *b = form->findChild<QAbstractButton *>(QLatin1String(button));
        if (!b)
            qFatal("no button %s on %s", button, qPrintable(form->objectName()));
        bringForward(b);
        if (!b->isVisible() || !b->isEnabled())
            qFatal("button %s on %s cannot be clicked (%s)", button, qPrintable(form->objectName()),
                   b->isVisible() ? "disabled" : "hidden");
        QWidget *window = b->window();
        QWindow *handle = window->windowHandle();
        if (!handle)
            qFatal("%s has no window", qPrintable(window->objectName()));
        QTest::mouseClick(handle, Qt::LeftButton, {}, b->mapTo(window, b->rect().center()));
    }

    // Brings the tab pages holding the widget to the front, as the user clicks their tabs.
    static void bringForward(QWidget *widget)
    {
        for (QWidget *page = widget; page && !page->isWindow(); page = page->parentWidget()) {
            QWidget *stack = page->parentWidget();
            if (auto *tabs = qobject_cast<QTabWidget *>(stack ? stack->parentWidget() : nullptr))
                if (tabs->indexOf(page) >= 0)
                    tabs->setCurrentWidget(page);
        }
    }

    // Runs the steps; false when a step's window did not come within the time, after closing
    // whatever was left open. failure() then names the step and what was reachable instead.
    bool run(int stepTimeoutMs = 15000)
    {
        QEventLoop loop;
        QTimer poll;
        QElapsedTimer waited;
        waited.start();
        int next = 0;
        bool acting = false;
        m_failure.clear();
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!m_failure.isEmpty()) {
                unwind();
                if (!QApplication::activeModalWidget())
                    loop.quit();
                return;
            }
            if (next == m_steps.size()) {
                loop.quit();
                return;
            }
            if (acting)
                return;
            QWidget *top = reachable();
            const Step &s = m_steps.at(next);
            if (top && matches(nameOf(top), s.window)) {
                // Acted on from a fresh timer: a form opened here runs its loop inside it, and this
                // poll must keep running meanwhile.
                acting = true;
                QPointer<QWidget> target(top);
                const int index = next;
                QTimer::singleShot(0, [&, target, index] {
                    ++next;
                    acting = false;
                    waited.restart();
                    if (target)
                        m_steps.at(index).act(target);
                });
                return;
            }
            if (waited.elapsed() > stepTimeoutMs)
                m_failure = QStringLiteral("step %1: waited for %2, reachable: %3")
                                .arg(next + 1)
                                .arg(s.window, top ? nameOf(top) : QStringLiteral("nothing"));
        });
        poll.start(20);
        loop.exec();
        return m_failure.isEmpty();
    }

    QString failure() const { return m_failure; }

private:
    struct Step {
        QString window;
        Act act;
    };

    // A window name, or a prefix ending in "*" for forms of several kinds (schedule editors).
    static bool matches(const QString &name, const QString &pattern)
    {
        return pattern.endsWith(QLatin1Char('*')) ? name.startsWith(pattern.chopped(1)) : name == pattern;
    }

    static QString nameOf(QWidget *w)
    {
        if (qobject_cast<QMessageBox *>(w))
            return w->objectName().isEmpty() ? messageBox() : w->objectName();
        return w->objectName();
    }

    // Closes every form still open, shown or not, so a failed walk ends instead of hanging.
    static void unwind()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
    }

    QVector<Step> m_steps;
    QString m_failure;
};
