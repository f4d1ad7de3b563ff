/*
 * Opens the manual page of the window in use when F1 is pressed. One filter, installed on the
 * application for this object's lifetime, catches unmodified F1 presses. helpOnWindow settles on a
 * widget, pageFor matches it and its parents against the table, and openManualPage hands the page
 * to the help window. Any message that comes back is shown in a warning box.
 */
#include "manual/ContextHelp.h"

#include "manual/HelpWindow.h"
#include "manual/ManualPages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMetaObject>
#include <QWidget>

#include <utility>

namespace manual {

ContextHelp::ContextHelp(QList<PageOfWindow> table, QObject *parent)
    : QObject(parent), m_table(std::move(table))
{
    // An application-wide filter sees key presses meant for every widget, so no window needs its
    // own F1 handling.
    qApp->installEventFilter(this);
}

ContextHelp::~ContextHelp()
{
    qApp->removeEventFilter(this);
}

QString ContextHelp::pageFor(const QWidget *widget) const
{
    // Nearest widget first: at each level the objectName is tried before the class names, so a
    // named child wins over a matching class of its parent.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QString name = w->objectName();
        for (const PageOfWindow &entry : m_table) {
            if (!name.isEmpty() && name == QLatin1String(entry.window)) {
                return QString::fromLatin1(entry.page);
            }
        }
        // Walks from the widget's own class up through its bases, so one entry for a base class
        // serves every subclass that has no entry of its own.
        for (const QMetaObject *meta = w->metaObject(); meta; meta = meta->superClass()) {
            const QLatin1String className(meta->className());
            for (const PageOfWindow &entry : m_table) {
                if (className == QLatin1String(entry.window)) {
                    return QString::fromLatin1(entry.page);
                }
            }
        }
    }
    return QString::fromLatin1(indexPage);
}

void ContextHelp::helpOnWindow(QWidget *widget)
{
    QWidget *inUse = widget;
    // With no widget given, the keyboard focus, then the active modal window, then the active
    // window is used; all three may be null, and pageFor then yields the index page.
    if (!inUse) {
        inUse = QApplication::focusWidget();
    }
    if (!inUse) {
        inUse = QApplication::activeModalWidget();
    }
    if (!inUse) {
        inUse = QApplication::activeWindow();
    }
    const QString message = openManualPage(pageFor(inUse));
    if (!message.isEmpty()) {
        QMessageBox::warning(inUse ? inUse->window() : nullptr, QStringLiteral("Help"), message);
    }
}

bool ContextHelp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            helpOnWindow(static_cast<QWidget *>(watched));
            // Returning true consumes the F1, so the focused widget does not handle it as well.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

QString openManualPage(const QString &page)
{
    return HelpWindow::open(page);
}

} // namespace manual
