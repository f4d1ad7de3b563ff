#pragma once

#include "app/graphs/GraphRender.h"
#include "core/graphs/ChartModel.h"
#include "core/graphs/ChartOptions.h"
#include "core/graphs/GraphRun.h"
#include "core/shell/Prompter.h"

#include <QDialog>

class QCheckBox;

namespace keldar::app {

class GraphChartView;

/// The zoom window of one chart: a larger copy of the chart's active series (each line as a
/// line, its markers and its legend entry), with thinned markers, mouse zoom, the chart options,
/// saving as a picture, the clipboard and printing.
class TGraphForm : public QDialog
{
    Q_OBJECT

public:
    /// The kinds of picture "&Save as ..." writes: the chart with the run's identification
    /// block as SVG or as bitmap, or the chart alone as SVG.
    enum class PictureType { Vector, Bitmap, VectorChartOnly };

    /// Messages go to `prompter`, which must outlive the window.
    TGraphForm(const graphs::ChartModel &source, const QString &caption,
               graphs::RunIdentification run, bool offerBlackAndWhite, bool blackAndWhite,
               Prompter &prompter, QWidget *parent = nullptr);

    const graphs::ChartModel &model() const { return m_model; }
    int percentage() const { return m_percentage; }
    int markerSize() const { return m_markerSize; }

    /// "Show markers" (the box's handler).
    void showMarkers(bool on);
    /// "&Options...": the chart options dialog for the zoom chart.
    void options();
    /// Writes the picture to `path` (its extension replaced by ".svg" or ".bmp") and confirms
    /// it; false after a failure (shown).
    bool savePicture(const QString &path, PictureType type);
    /// The bitmap of "&Clipboard" and of bitmap files: the chart, titled with the caption,
    /// and the identification block below it.
    QImage picture() const;

private:
    void saveAs();
    void copyToClipboard();
    void print();
    Sheet sheet() const;
    bool blackAndWhite() const;
    /// Draws the chart (titled with the caption when `block`) and, when `block`, the
    /// identification block below it in `font`, into a picture of `size`.
    void paintPicture(QPainter &painter, QSize size, const QFont &font, bool block) const;

    Prompter &m_prompter;
    graphs::ChartModel m_model;
    std::vector<graphs::LineCopies> m_copies;
    graphs::RunIdentification m_run;
    GraphChartView *m_view = nullptr;
    QCheckBox *m_markers = nullptr;
    QCheckBox *m_blackAndWhite = nullptr;
    int m_percentage = 100;
    int m_markerSize = 4;
};

} // namespace keldar::app
