/*
 * Application-wide event filter that keeps typed values from being lost. Before a window closes,
 * and on Escape in a dialog, it commits the pending edits of the window's own FieldBinders. It
 * swallows the event when one is refused. When a dialog with bound controls is shown, it takes
 * away its default buttons and swallows the Enter keys that reach the dialog itself. A binder is a
 * window's own when its widget parent's top-level window is that window.
 */
#include "app/widgets/CloseGuard.h"

#include "app/widgets/FieldBinder.h"

#include <QApplication>
#include <algorithm>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace keldar::app {

bool commitPendingEdits(QWidget &window)
{
    const QList<FieldBinder *> binders = window.findChildren<FieldBinder *>();
    for (FieldBinder *binder : binders) {
        // Binders of other windows parented here (a child dialog) are theirs to commit.
        if (binder->parent() != nullptr && binder->parent()->isWidgetType() &&
            static_cast<QWidget *>(binder->parent())->window() != &window) {
            continue;
        }
        // The loop stops at the first refusal, so later binders stay uncommitted. A binder with no
        // widget parent is not skipped above, so it is committed too.
        if (binder->hasPendingEdit() && !binder->commit()) {
            return false;
        }
    }
    return true;
}

void disarmDefaultButtons(QWidget &window)
{
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        // Both flags are cleared: autoDefault alone would make a focused button default again.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

namespace {

/// A window whose own controls are bound to data (a child dialog's binders are the child's).
bool hasBoundControls(QWidget &window)
{
    const QList<FieldBinder *> binders = window.findChildren<FieldBinder *>();
    // Unlike the commit loop, a binder without a widget parent does not count here.
    return std::any_of(binders.begin(), binders.end(), [&window](const FieldBinder *binder) {
        return binder->parent() != nullptr && binder->parent()->isWidgetType() &&
               static_cast<QWidget *>(binder->parent())->window() == &window;
    });
}

} // namespace

void CloseGuard::ensureInstalled()
{
    // A QPointer turns null once the guard is destroyed with its application, so a later
    // QApplication gets a new guard. Nothing is installed while no application exists.
    static QPointer<CloseGuard> guard;
    if (guard.isNull() && qApp != nullptr) {
        guard = new CloseGuard(qApp);
        qApp->installEventFilter(guard);
    }
}

bool CloseGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType()) {
        return false;
    }
    auto *widget = static_cast<QWidget *>(watched);
    // Buttons are disarmed on each Show of such a dialog. Returning false lets the show go on.
    if (event->type() == QEvent::Show && widget->isWindow() && qobject_cast<QDialog *>(widget) &&
        hasBoundControls(*widget)) {
        disarmDefaultButtons(*widget);
        return false;
    }
    if (event->type() == QEvent::Close && widget->isWindow()) {
        if (!commitPendingEdits(*widget)) {
            // Ignoring the event and returning true keeps the window open; the window itself never
            // sees the close.
            event->ignore();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only keys delivered to the dialog itself are checked, which means no control inside took
        // them.
        auto *dialog = qobject_cast<QDialog *>(widget);
        if (dialog != nullptr && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            hasBoundControls(*dialog)) {
            // An Enter no control took reaches the window: it presses no button.
            return true;
        }
        // Escape with a modifier passes untouched. When every commit succeeds the key goes on and
        // the dialog handles it as usual.
        if (dialog != nullptr && key->key() == Qt::Key_Escape &&
            key->modifiers() == Qt::NoModifier && !commitPendingEdits(*dialog)) {
            return true;
        }
    }
    return false;
}

} // namespace keldar::app
