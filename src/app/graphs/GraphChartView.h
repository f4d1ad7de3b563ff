#pragma once

#include "app/graphs/ChartBinder.h"

#include <QChartView>
#include <QTimer>
#include <array>
#include <optional>

class QHBoxLayout;
class QPushButton;

namespace keldar::app {

/// A push button of the graph windows' button rows: named `name`, never the default button,
/// added to `row`.
QPushButton *addGraphButton(QHBoxLayout *row, const QString &name, const QString &text,
                            QWidget *parent);

/// Shows one chart model. The Qt chart is rebuilt from the model on `rebind()` and when the
/// width changes, so long series are always thinned to the pixels actually shown.
class GraphChartView : public QChartView
{
    Q_OBJECT

public:
    GraphChartView(const graphs::ChartModel &model, ChartLook look, QWidget *parent = nullptr);

    /// Rebuilds the chart from the model (after the model changed).
    void rebind();
    void setBlackAndWhite(bool on) { m_look.blackAndWhite = on; }
    ChartLook &look() { return m_look; }

    /// The X range (bottom axis, or top when the bottom is hidden) and Y range (left axis) the
    /// chart shows now.
    std::array<std::pair<double, double>, 2> shownRanges() const;

    /// Lets the user zoom with the mouse: a rectangle drawn with the left button becomes the
    /// axes' range of `model` (the model the view shows) and the series are thinned again for
    /// it; the right button returns to the ranges of the moment this was called.
    void enableMouseZoom(graphs::ChartModel &model);
    /// Forgets the ranges the right button returns to and takes the current ones.
    void keepRangesForZoomOut();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    const graphs::ChartModel &m_model;
    ChartLook m_look;
    QTimer m_resized;
    int m_boundWidth = 0;
    graphs::ChartModel *m_zoomModel = nullptr;
    std::optional<std::array<graphs::Axis, 3>> m_unzoomed; // left, bottom, top
};

} // namespace keldar::app
