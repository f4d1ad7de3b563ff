/*
 * Wraps a chart model in a Qt chart view that rebuilds its chart from the model whenever it is
 * rebound, so that series are thinned to the current pixel width. A single-shot timer restarts on
 * every resize and rebinds once resizing pauses, but only if the width changed. Mouse zoom is off
 * until enableMouseZoom is called. After that, a left-button rectangle writes the chart's new axis
 * ranges back into the model and rebinds. The right button restores the axes that
 * keepRangesForZoomOut saved.
 */
#include "app/graphs/GraphChartView.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QValueAxis>

namespace keldar::app {

QPushButton *addGraphButton(QHBoxLayout *row, const QString &name, const QString &text,
                            QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Auto-default is off, so the button never becomes the dialog's default when it gets focus.
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

GraphChartView::GraphChartView(const graphs::ChartModel &model, ChartLook look, QWidget *parent)
    : QChartView(parent), m_model(model), m_look(std::move(look))
{
    setRenderHint(QPainter::Antialiasing);
    setMinimumSize(240, 180);
    // Each resize event restarts this 60 ms single-shot timer, so it fires once after the last
    // resize. A change of height alone does not rebind, because thinning depends only on width.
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
    // Thinning never targets fewer than 64 pixels; a view 20 pixels wide is still bound for 64.
    m_look.pixelWidth = std::max(64, width());
    m_boundWidth = width();
    // The old chart is deleted only after setChart has installed its replacement, so the view
    // never holds a freed chart.
    QChart *old = chart();
    setChart(buildChart(m_model, m_look).release()); // the view owns the new chart
    delete old;
}

namespace {

QValueAxis *axisAt(const QChart *chart, Qt::Alignment alignment)
{
    for (QAbstractAxis *axis : chart->axes()) {
        if (axis->alignment() == alignment) {
            return qobject_cast<QValueAxis *>(axis);
        }
    }
    return nullptr;
}

} // namespace

std::array<std::pair<double, double>, 2> GraphChartView::shownRanges() const
{
    // Each range stays 0..1 when the chart has no value axis at that position.
    std::array<std::pair<double, double>, 2> ranges{{{0.0, 1.0}, {0.0, 1.0}}};
    const QValueAxis *x = axisAt(chart(), m_model.bottom.visible ? Qt::AlignBottom : Qt::AlignTop);
    const QValueAxis *y = axisAt(chart(), Qt::AlignLeft);
    if (x != nullptr) {
        ranges[0] = {x->min(), x->max()};
    }
    if (y != nullptr) {
        ranges[1] = {y->min(), y->max()};
    }
    return ranges;
}

void GraphChartView::enableMouseZoom(graphs::ChartModel &model)
{
    m_zoomModel = &model;
    setRubberBand(QChartView::RectangleRubberBand);
    keepRangesForZoomOut();
}

void GraphChartView::keepRangesForZoomOut()
{
    if (m_zoomModel != nullptr) {
        m_unzoomed = std::array<graphs::Axis, 3>{m_zoomModel->left, m_zoomModel->bottom,
                                                 m_zoomModel->top};
    }
}

void GraphChartView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_zoomModel == nullptr) {
        QChartView::mouseReleaseEvent(event);
        return;
    }
    if (event->button() == Qt::RightButton) {
        // Without saved ranges the right click is still accepted but changes nothing.
        if (m_unzoomed) {
            m_zoomModel->left = (*m_unzoomed)[0];
            m_zoomModel->bottom = (*m_unzoomed)[1];
            m_zoomModel->top = (*m_unzoomed)[2];
            rebind();
        }
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // The chart zoomed its axes; the model takes the ranges so that the series are thinned
    // for what is shown now rather than stretched from the whole range.
    const auto take = [](graphs::Axis &axis, const QValueAxis *shown) {
        // A missing axis, or one whose maximum is not above its minimum, leaves the model's axis
        // as it was.
        if (shown != nullptr && shown->max() > shown->min()) {
            axis.automatic = false;
            axis.minimum = shown->min();
            axis.maximum = shown->max();
        }
    };
    const QValueAxis *left = axisAt(chart(), Qt::AlignLeft);
    const QValueAxis *bottom = axisAt(chart(), Qt::AlignBottom);
    const QValueAxis *top = axisAt(chart(), Qt::AlignTop);
    // Only the left axis decides whether anything changed. An automatic left axis always counts as
    // changed, so the first zoom is always taken into the model.
    const bool changed = left != nullptr && (m_zoomModel->left.automatic ||
                                             left->min() != m_zoomModel->left.minimum ||
                                             left->max() != m_zoomModel->left.maximum);
    if (!changed) {
        return;
    }
    take(m_zoomModel->left, left);
    take(m_zoomModel->bottom, bottom);
    take(m_zoomModel->top, top);
    rebind();
}

void GraphChartView::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    m_resized.start();
}

} // namespace keldar::app
