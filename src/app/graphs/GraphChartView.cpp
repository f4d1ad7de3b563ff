#include "app/graphs/GraphChartView.h"

#include <QResizeEvent>

namespace keldar::app {

GraphChartView::GraphChartView(const graphs::ChartModel &model, ChartLook look, QWidget *parent)
    : QChartView(parent), m_model(model), m_look(std::move(look))
{
    setRenderHint(QPainter::Antialiasing);
    setMinimumSize(240, 180);
    m_resized.setSingleShot(true);
    m_resized.setInterval(60);
    connect(&m_resized, &QTimer::timeout, this, [this] {
        if (width() != m_boundWidth) {
            rebind();
        }
    });
    rebind();
}

void GraphChartView::rebind()
{
    m_look.pixelWidth = std::max(64, width());
    m_boundWidth = width();
    QChart *old = chart();
    setChart(buildChart(m_model, m_look).release()); // the view owns the new chart
    delete old;
}

void GraphChartView::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    m_resized.start();
}

} // namespace keldar::app
