#pragma once

#include "core/graphs/ChartOptions.h"
#include "core/shell/Prompter.h"

#include <QDialog>
#include <array>

class QLineEdit;
class QSpinBox;

namespace keldar::app {

/// "Chart options": range, title and ticks of the X and Y axis of one chart and the density and
/// size of its markers. OK applies the fields in order; the valid ones stay applied, and after a
/// message the dialog stays open with the focus on the field named.
class TFrmAxisOptions : public QDialog
{
    Q_OBJECT

public:
    /// `chart` is changed on OK; `shown` gives the ranges the chart shows now (X, then Y).
    /// `xNeedsNumbers`: the zoom window's X axis takes no default range. Messages go to
    /// `prompter`.
    TFrmAxisOptions(graphs::ChartModel &chart, std::array<std::pair<double, double>, 2> shown,
                    int percentage, int markerSize, bool xNeedsNumbers, Prompter &prompter,
                    QWidget *parent = nullptr);

    int percentage() const;
    int markerSize() const;
    /// The OK button.
    void okClick();

private:
    QLineEdit *field(bool y, graphs::OptionsField which) const;

    graphs::ChartModel &m_chart;
    std::array<std::pair<double, double>, 2> m_shown;
    bool m_xNeedsNumbers;
    Prompter &m_prompter;
    std::array<std::array<QLineEdit *, 5>, 2> m_fields{};
    QSpinBox *m_percentage = nullptr;
    QSpinBox *m_markerSize = nullptr;
};

/// Shows the options dialog for `chart` and takes the marker percentage and size over into
/// `percentage` and `markerSize` when it closes. True when OK closed it.
bool editChartOptions(graphs::ChartModel &chart, std::array<std::pair<double, double>, 2> shown,
                      int &percentage, int &markerSize, bool xNeedsNumbers, Prompter &prompter,
                      QWidget *parent);

} // namespace keldar::app
