#pragma once

#include "app/graphs/GraphRender.h"
#include "core/graphs/ChartModel.h"
#include "core/shell/Prompter.h"
#include "core/graphs/GraphRun.h"

#include <QDialog>

class QCheckBox;

namespace keldar::app {

class GraphChartView;

/// The zoom window of one chart: a larger copy of the chart's active series, with markers,
/// saving as a picture, the clipboard and printing.
class TGraphForm : public QDialog
{
    Q_OBJECT

public:
    /// Messages go to `prompter`, which must outlive the window.
    TGraphForm(const graphs::ChartModel &source, const QString &caption,
               graphs::RunIdentification run, bool offerBlackAndWhite, bool blackAndWhite,
               Prompter &prompter, QWidget *parent = nullptr);

    const graphs::ChartModel &model() const { return m_model; }

private:
    void showMarkers(bool on);
    void saveAs();
    void copyToClipboard();
    void print();
    QImage picture(QSize size) const;
    Sheet sheet() const;

    Prompter &m_prompter;
    graphs::ChartModel m_model;
    graphs::RunIdentification m_run;
    GraphChartView *m_view = nullptr;
    QCheckBox *m_blackAndWhite = nullptr;
};

} // namespace keldar::app
