#pragma once

#include "app/graphs/ChartBinder.h"

#include <QChartView>
#include <QTimer>

namespace keldar::app {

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

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    const graphs::ChartModel &m_model;
    ChartLook m_look;
    QTimer m_resized;
    int m_boundWidth = 0;
};

} // namespace keldar::app
