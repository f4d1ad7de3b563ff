#pragma once

#include "core/database/DataSet.h"
#include "core/shell/Prompter.h"

#include <QToolButton>
#include <QWidget>
#include <functional>
#include <map>
#include <set>
#include <utility>

namespace keldar::app {

/// The buttons of a navigator, in their order on the bar.
enum class NavButton { First, Prior, Next, Last, Insert, Delete, Post, Cancel };

/// The objectName and hint of a navigator button ("First", "First record").
QString navButtonName(NavButton button);
QString navButtonHint(NavButton button);

/// Which buttons can be used on a data set in its present state: moves need rows (and not to be
/// at that end), post and cancel an edit, delete a current row, insert an open data set.
bool isNavButtonEnabled(NavButton button, const db::DataSet &dataSet);

/// A bar of buttons that moves through a data set and edits it: First, Prior, Next, Last,
/// Insert, Delete, Post, Cancel. Each button runs the data-set operation, so the editing rules
/// run (a refusal is silent; errors are shown through the prompter), then emits `clicked`.
class NavigatorBar : public QWidget
{
    Q_OBJECT

public:
    NavigatorBar(db::DataSet &dataSet, Prompter &prompter, QWidget *parent = nullptr);

    db::DataSet &dataSet() const { return m_dataSet; }

    /// Shows only these buttons (all by default).
    void setVisibleButtons(const std::set<NavButton> &buttons);
    bool isButtonVisible(NavButton button) const;
    QToolButton *button(NavButton button) const;

    /// Runs `handler` for a button in place of its data-set operation (an editor that asks for a
    /// code and a name before inserting, or deletes a record with its links); an empty handler
    /// restores the plain operation. The handler runs guarded, as the operations do.
    void setButtonHandler(NavButton button, std::function<void()> handler)
    {
        m_handlers[button] = std::move(handler);
    }
    void setInsertHandler(std::function<void()> handler)
    {
        setButtonHandler(NavButton::Insert, std::move(handler));
    }

    /// Whether Delete first asks "Delete record ?" (off: the rules ask their own question).
    void setConfirmDelete(bool confirm) { m_confirmDelete = confirm; }

    /// Runs the button's operation as a click does; false when it was refused or failed.
    bool press(NavButton button);

    /// Brings the enabled states up to date (done on every change of the data set).
    void updateButtons();

signals:
    /// The operation of a button has run to its end.
    void clicked(keldar::app::NavButton button);

private:
    db::DataSet &m_dataSet;
    Prompter &m_prompter;
    std::map<NavButton, QToolButton *> m_buttons;
    std::set<NavButton> m_visible;
    bool m_confirmDelete = false;
    std::map<NavButton, std::function<void()>> m_handlers;
};

} // namespace keldar::app
