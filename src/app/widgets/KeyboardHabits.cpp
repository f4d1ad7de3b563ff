/*
 * Small event filters add keyboard behaviour to widgets: a flat button is drawn raised while it
 * has the focus, Return or Enter runs a callback, and Ctrl+Tab leaves a widget for the next
 * control of its window that takes the focus. Each filter is a QObject parented to the widget it
 * watches, so it is deleted with that widget. The free functions only create the filters and keep
 * no pointer to them.
 */
#include "app/widgets/KeyboardHabits.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace keldar::app {

namespace {

class FlatFocusMark : public QObject
{
public:
    explicit FlatFocusMark(QPushButton &button) : QObject(&button), m_button(button)
    {
        button.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_button) {
            if (event->type() == QEvent::FocusIn) {
                m_button.setFlat(false);
            } else if (event->type() == QEvent::FocusOut) {
                m_button.setFlat(true);
            }
        }
        // Returning false lets the focus events still reach the button.
        return false;
    }

private:
    QPushButton &m_button;
};

class EnterKey : public QObject
{
public:
    EnterKey(QWidget &widget, std::function<void()> action)
        : QObject(&widget), m_action(std::move(action))
    {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            return false;
        }
        m_action();
        // The key is consumed, so neither the widget nor a default button of the dialog sees it.
        return true;
    }

private:
    std::function<void()> m_action;
};

bool takesTabFocus(const QWidget &candidate)
{
    return (candidate.focusPolicy() & Qt::TabFocus) != 0 && candidate.isEnabled() &&
           candidate.isVisible();
}

class CtrlTab : public QObject
{
public:
    explicit CtrlTab(QWidget &widget) : QObject(&widget), m_widget(widget)
    {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Ctrl+Tab may be taken as a shortcut; accepting the ShortcutOverride makes Qt deliver it
        // as an ordinary key press, which the code below handles.
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) {
            return false;
        }
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!(key->modifiers() & Qt::ControlModifier) ||
            (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)) {
            return false;
        }
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // the key comes to this filter as a key press
            return true;
        }
        const bool forward =
            key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        QWidget *next = &m_widget;
        // Walks the focus chain, skipping the widget's own children, controls that take no tab
        // focus, and widgets of other windows. The chain is circular, so when nothing qualifies
        // the walk ends back at the widget.
        do {
            next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
        } while (next != &m_widget && (m_widget.isAncestorOf(next) || !takesTabFocus(*next) ||
                                       next->window() != m_widget.window()));
        // When no other control qualifies, the focus stays where it is, but the key is still
        // consumed.
        if (next != &m_widget) {
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        }
        return true;
    }

private:
    QWidget &m_widget;
};

} // namespace

void leaveWithCtrlTab(QWidget &widget)
{
    new CtrlTab(widget);
}

void showFocusWhenFlat(QPushButton &button)
{
    new FlatFocusMark(button);
}

void onEnterKey(QWidget &widget, std::function<void()> action)
{
    new EnterKey(widget, std::move(action));
}

} // namespace keldar::app
