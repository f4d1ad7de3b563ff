/*
 * A row of tool buttons that move through a data set's records, insert and delete records, and
 * post or cancel an edit. Each button's enabled state comes from isNavButtonEnabled. It is
 * recomputed whenever the data set signals a move, a state change, a reset or an inserted or
 * removed row, and again after every press. press checks that the button is enabled, then runs
 * either a handler registered for it or the data set's own operation inside runGuarded, so errors
 * reach the prompter. It emits clicked only when the action ran to its end.
 */
#include "app/widgets/NavigatorBar.h"

#include "app/widgets/ErrorDisplay.h"

#include <QHBoxLayout>
#include <QStyle>

namespace keldar::app {

using db::DataSet;

namespace {

// The order of this array is the left-to-right order of the buttons in the bar.
constexpr NavButton allButtons[] = {NavButton::First, NavButton::Prior,  NavButton::Next,
                                    NavButton::Last,  NavButton::Insert, NavButton::Delete,
                                    NavButton::Post,  NavButton::Cancel};

QString buttonGlyph(NavButton button)
{
    switch (button) {
    case NavButton::First:
        return QStringLiteral("|\u25c0");
    case NavButton::Prior:
        return QStringLiteral("\u25c0");
    case NavButton::Next:
        return QStringLiteral("\u25b6");
    case NavButton::Last:
        return QStringLiteral("\u25b6|");
    case NavButton::Insert:
        return QStringLiteral("+");
    case NavButton::Delete:
        return QStringLiteral("\u2212");
    case NavButton::Post:
        return QStringLiteral("\u2713");
    case NavButton::Cancel:
        return QStringLiteral("\u2717");
    }
    return {};
}

} // namespace

// Used as each button's object name, so a button can be found by "First", "Post" and so on.
QString navButtonName(NavButton button)
{
    switch (button) {
    case NavButton::First:
        return QStringLiteral("First");
    case NavButton::Prior:
        return QStringLiteral("Prior");
    case NavButton::Next:
        return QStringLiteral("Next");
    case NavButton::Last:
        return QStringLiteral("Last");
    case NavButton::Insert:
        return QStringLiteral("Insert");
    case NavButton::Delete:
        return QStringLiteral("Delete");
    case NavButton::Post:
        return QStringLiteral("Post");
    case NavButton::Cancel:
        return QStringLiteral("Cancel");
    }
    return {};
}

QString navButtonHint(NavButton button)
{
    switch (button) {
    case NavButton::First:
        return QStringLiteral("First record");
    case NavButton::Prior:
        return QStringLiteral("Prior record");
    case NavButton::Next:
        return QStringLiteral("Next record");
    case NavButton::Last:
        return QStringLiteral("Last record");
    case NavButton::Insert:
        return QStringLiteral("Insert record");
    case NavButton::Delete:
        return QStringLiteral("Delete record");
    case NavButton::Post:
        return QStringLiteral("Post edit");
    case NavButton::Cancel:
        return QStringLiteral("Cancel edit");
    }
    return {};
}

bool isNavButtonEnabled(NavButton button, const DataSet &dataSet)
{
    if (!dataSet.isOpen()) {
        return false;
    }
    const bool hasRows = !dataSet.isEmpty();
    const int current = dataSet.currentIndex();
    switch (button) {
    case NavButton::First:
    case NavButton::Prior:
        // First and Prior need a row before the current one: with the current index at 0, both are
        // disabled.
        return hasRows && current > 0;
    case NavButton::Next:
    case NavButton::Last:
        // Next and Last need a row after the current one: with 5 records and the current index at
        // 4, 4 < 4 is false, so both are disabled.
        return hasRows && current < dataSet.recordCount() - 1;
    case NavButton::Insert:
        // Insert is offered on any open data set, even an empty one.
        return true;
    case NavButton::Delete:
        return hasRows && current >= 0;
    case NavButton::Post:
    case NavButton::Cancel:
        // Post and Cancel are offered only while the data set reports editing.
        return dataSet.isEditing();
    }
    return false;
}

NavigatorBar::NavigatorBar(DataSet &dataSet, Prompter &prompter, QWidget *parent)
    : QWidget(parent), m_dataSet(dataSet), m_prompter(prompter)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const NavButton kind : allButtons) {
        auto *button = new QToolButton(this);
        button->setObjectName(navButtonName(kind));
        button->setText(buttonGlyph(kind));
        button->setToolTip(navButtonHint(kind));
        button->setAccessibleName(navButtonHint(kind));
        button->setMinimumWidth(23);
        layout->addWidget(button);
        // The button kind is captured by value, so each lambda presses its own button.
        connect(button, &QToolButton::clicked, this, [this, kind] { press(kind); });
        m_buttons[kind] = button;
        // Every button starts out visible.
        m_visible.insert(kind);
    }
    connect(&m_dataSet, &DataSet::currentChanged, this, &NavigatorBar::updateButtons);
    connect(&m_dataSet, &DataSet::stateChanged, this, &NavigatorBar::updateButtons);
    connect(&m_dataSet, &DataSet::reset, this, &NavigatorBar::updateButtons);
    connect(&m_dataSet, &DataSet::rowInserted, this, &NavigatorBar::updateButtons);
    connect(&m_dataSet, &DataSet::rowRemoved, this, &NavigatorBar::updateButtons);
    updateButtons();
}

void NavigatorBar::setVisibleButtons(const std::set<NavButton> &buttons)
{
    // Hiding only changes visibility: hidden buttons still get updated, and press does not check
    // visibility.
    m_visible = buttons;
    for (const auto &[kind, button] : m_buttons) {
        button->setVisible(m_visible.count(kind) > 0);
    }
}

bool NavigatorBar::isButtonVisible(NavButton button) const
{
    return m_visible.count(button) > 0;
}

QToolButton *NavigatorBar::button(NavButton button) const
{
    // at throws for a kind that is not in the map; the constructor inserts every kind listed in
    // allButtons.
    return m_buttons.at(button);
}

void NavigatorBar::updateButtons()
{
    for (const auto &[kind, button] : m_buttons) {
        button->setEnabled(isNavButtonEnabled(kind, m_dataSet));
    }
}

bool NavigatorBar::press(NavButton button)
{
    // A disabled button does nothing and returns false, including when press is called from code.
    if (!isNavButtonEnabled(button, m_dataSet)) {
        return false;
    }
    const bool done = runGuarded(m_prompter, [this, button] {
        // A registered, non-empty handler replaces the built-in action completely, including the
        // delete confirmation.
        if (const auto handler = m_handlers.find(button);
            handler != m_handlers.end() && handler->second) {
            handler->second();
            return;
        }
        switch (button) {
        case NavButton::First:
            m_dataSet.first();
            break;
        case NavButton::Prior:
            m_dataSet.prior();
            break;
        case NavButton::Next:
            m_dataSet.next();
            break;
        case NavButton::Last:
            m_dataSet.last();
            break;
        case NavButton::Insert:
            m_dataSet.insert();
            break;
        case NavButton::Delete:
            // Any answer other than OK, such as Cancel or a closed box, ends the press through a
            // silent Aborted without deleting.
            if (m_confirmDelete &&
                m_prompter.ask(MessageKind::Confirmation, QStringLiteral("Delete record ?"),
                               {Button::Ok, Button::Cancel}, Button::Ok) != Button::Ok) {
                throw Aborted();
            }
            m_dataSet.remove();
            break;
        case NavButton::Post:
            m_dataSet.post();
            break;
        case NavButton::Cancel:
            m_dataSet.cancel();
            break;
        }
    });
    // Buttons are refreshed even after a failed press, because a refused action may still have
    // changed the data set's state.
    updateButtons();
    if (done) {
        // clicked is emitted only after the action ran to its end.
        emit clicked(button);
    }
    return done;
}

} // namespace keldar::app
