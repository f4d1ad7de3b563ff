#pragma once

#include <QObject>

class QWidget;

namespace keldar::app {

/// Hands every value typed into a bound control of `window` (a FieldBinder's control) but not
/// yet committed to its data set, as leaving the control would. False when the data set refused
/// one (the user has been told; the control shows the stored value again).
bool commitPendingEdits(QWidget &window);

/// Makes no push button of `window` a default button, nor one that becomes default when it has
/// the focus.
void disarmDefaultButtons(QWidget &window);

/// Closing a window never loses what the user typed. A line edit commits when editing finishes
/// and a memo when it loses the focus, but the close box and Escape close a window before either
/// happens. This filter, installed once on the application (the first FieldBinder does it), sees
/// every window close first and commits the window's pending values, so that the window's own
/// closing code finds them in its data sets and posts them (asking the save question); a refused
/// value keeps the window open. Escape in a dialog with bound controls commits them as well
/// before the dialog reacts to it.
///
/// Enter in a window with bound controls finishes the typing and nothing more: when such a
/// window is shown, none of its push buttons is a default button (Enter never copies, deletes or
/// closes through a button the user did not press; Space presses the focused button).
class CloseGuard : public QObject
{
    Q_OBJECT

public:
    /// Installs the guard on the application unless it is there already.
    static void ensureInstalled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace keldar::app
