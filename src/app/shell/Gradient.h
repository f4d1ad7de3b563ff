#pragma once

#include <QColor>
#include <QRect>

class QPainter;

namespace keldar::app {

/// The black-to-blue background of the splash and about windows: 256 horizontal bands from top
/// to bottom, band i in blue round(i x factor) (low 8 bits). Bands are (height + 255) / 256
/// pixels high, so they cover the whole height (the last ones fall below it).
int gradientBandHeight(int height);
QColor gradientBandColour(int band, double colourFactor);

/// Paints the gradient over `area` (bands as high as `bandHeightOf` says, as wide as `area`).
void paintGradient(QPainter &painter, const QRect &area, int bandHeightOf, double colourFactor);

} // namespace keldar::app
