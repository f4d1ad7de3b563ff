#pragma once

#include "core/graphs/ModelTime.h"

#include <QDialog>
#include <optional>
#include <vector>

class QTableView;

namespace keldar::app {

/// "Select timestep": the output times with their day numbers; OK or a double click confirms
/// the current row. A time comes back only when there are at least two output times.
class TfrmSelectTimestep : public QDialog
{
    Q_OBJECT

public:
    TfrmSelectTimestep(std::vector<graphs::ModelTime> times, QWidget *parent = nullptr);
    /// The confirmed time, if any.
    std::optional<graphs::ModelTime> chosenTime() const;

private:
    std::vector<graphs::ModelTime> m_times;
    QTableView *m_grid = nullptr;
};

/// Shows the dialog with `caption`; the confirmed time, or nothing.
std::optional<graphs::ModelTime> selectTimestep(const std::vector<graphs::ModelTime> &times,
                                                const QString &caption, QWidget *parent);

} // namespace keldar::app
