#pragma once

#include <functional>

class QPushButton;
class QWidget;

namespace keldar::app {

/// A flat button raises while it has the keyboard focus, so that the focus can be seen (the
/// style draws no focus mark on a flat button).
void showFocusWhenFlat(QPushButton &button);

/// Ctrl+Tab and Ctrl+Shift+Tab move the focus out of `widget` (a grid whose Tab moves between
/// its cells) to the next or previous control of its window.
void leaveWithCtrlTab(QWidget &widget);

/// Return and Enter pressed in `widget` run `action` (and go no further).
void onEnterKey(QWidget &widget, std::function<void()> action);

} // namespace keldar::app
