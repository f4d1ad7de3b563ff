#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QWidget;

namespace manual {

/// Which page of the manual belongs to a window: matched by the window's objectName or by the name
/// of its class (or a base class).
struct PageOfWindow
{
    const char *window;
    const char *page;
};

/// F1 for the whole program: one filter on the application finds the window in use (the widget
/// with the keyboard focus and its parents, nearest first) and opens its page of the manual.
class ContextHelp : public QObject
{
    Q_OBJECT

public:
    /// Installs itself on the application; `table` must outlive it.
    ContextHelp(QList<PageOfWindow> table, QObject *parent = nullptr);
    ~ContextHelp() override;

    /// The page of a widget's window; the index page when none matches.
    QString pageFor(const QWidget *widget) const;

    /// Opens the page of the window that holds `widget` (the window in use when null); shows a
    /// message when the manual is missing.
    void helpOnWindow(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<PageOfWindow> m_table;
};

/// Opens a page of the manual for a help command; an empty text, or the message to show when the
/// manual cannot be found.
QString openManualPage(const QString &page);

} // namespace manual
