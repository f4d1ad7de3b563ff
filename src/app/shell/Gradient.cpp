/*
 * Turns a height into a band size and a band index into a blue shade, then paints the bands top
 * down until one starts past the area's bottom.
 */
#include "app/shell/Gradient.h"

#include <QPainter>
#include <cmath>

namespace keldar::app {

int gradientBandHeight(int height)
{
    return (height + 255) / 256;
}

QColor gradientBandColour(int band, double colourFactor)
{
    const long blue = std::lround(band * colourFactor);
    return QColor(0, 0, static_cast<int>(blue & 0xFF));
}

void paintGradient(QPainter &painter, const QRect &area, int bandHeightOf, double colourFactor)
{
    const int bandHeight = gradientBandHeight(bandHeightOf);
    for (int band = 0; band < 256; ++band) {
        const QRect rect(area.left(), area.top() + band * bandHeight, area.width(), bandHeight);
        // For height 405 bands are 2 pixels high; band 203 starts at 406, past bottom 404, so
        // bands 0 to 202 are painted.
        if (rect.top() > area.bottom()) {
            break;
        }
        painter.fillRect(rect, gradientBandColour(band, colourFactor));
    }
}

} // namespace keldar::app
