#pragma once

#include <QApplication>
#include <QCursor>

namespace keldar::app {

/// Shows the busy cursor for the life of the scope (also when it ends by an error).
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace keldar::app
