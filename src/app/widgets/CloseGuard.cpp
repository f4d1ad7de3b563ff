#include "app/widgets/CloseGuard.h"

#include "app/widgets/FieldBinder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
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
        if (binder->hasPendingEdit() && !binder->commit()) {
            return false;
        }
    }
    return true;
}

void CloseGuard::ensureInstalled()
{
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
    if (event->type() == QEvent::Close && widget->isWindow()) {
        if (!commitPendingEdits(*widget)) {
            event->ignore();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        auto *dialog = qobject_cast<QDialog *>(widget);
        if (dialog != nullptr && key->key() == Qt::Key_Escape &&
            key->modifiers() == Qt::NoModifier && !commitPendingEdits(*dialog)) {
            return true;
        }
    }
    return false;
}

} // namespace keldar::app
