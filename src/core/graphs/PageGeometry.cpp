/*
 * Computes where the heading, frame, footer, charts and identification columns go on a page, using
 * integer arithmetic on the page size.
 */
#include "core/graphs/PageGeometry.h"

#include <algorithm>

namespace keldar::graphs {

PageGeometry pageGeometry(int width, int height, int headingHeight, PageLayoutKind layout)
{
    PageGeometry g;
    // With a height of 2800, the unit is 200. A heading 250 high makes u = 250, giving chartTop =
    // 750, chartBottom = 2300 and footerLine = 2350.
    const int unit = height / 14;
    g.left = width / 20;
    g.right = width - width / 20;
    // A heading taller than the unit makes the unit its height for everything drawn after it.
    g.u = std::max(unit, headingHeight);
    // The frame's bottom uses the unscaled unit, not u.
    g.frame = {g.left, 2 * g.u, g.right, height - unit - 1};
    g.chartTop = 3 * g.u;
    g.chartBottom = height - 2 * g.u;
    g.headingLine = g.chartTop;
    g.footerLine = height - unit - g.u;
    g.heading = {g.left, 2 * g.u, g.right, g.chartTop};

    const int L = g.left;
    const int R = g.right;
    const int T = g.chartTop;
    const int B = g.chartBottom;
    // The insets come from R and B, not from the page size: R = 1900 gives dx = 47.
    const int dx = R / 40;
    const int dy = B / 40;
    const int M = T + (B - T) / 2;
    switch (layout) {
    case PageLayoutKind::OneChart:
        g.charts = {{L + dx, T + dy, R - dx, B - dy}};
        break;
    case PageLayoutKind::UpperHalf:
        g.charts = {{L + dx, T + dy, R - dx, M - dy}};
        break;
    case PageLayoutKind::TwoCharts:
        g.charts = {{L + dx, T + dy, R - dx, M - dy}, {L + dx, M + dy, R - dx, B - dy}};
        break;
    case PageLayoutKind::WaterAndThreeSediment: {
        // With L = 100 and R = 1900, each lower sediment chart is 600 wide before the insets.
        const int third = (R - L) / 3;
        g.charts = {{L + dx, T + dy, R - dx, M - dy},
                    {L + dx, M + dy, L + third - dx, B - dy},
                    {L + third + dx, M + dy, R - third - dx, B - dy},
                    {R - third + dx, M + dy, R - dx, B - dy}};
        break;
    }
    }
    return g;
}

int footerRowY(int height, int textHeight, int row)
{
    // For example, height 2800, text 40 high and row 1 give 2800 − 200 − 120 − 16 = 2464.
    return height - height / 14 - (4 - row) * textHeight - 16;
}

IdBlockColumns idBlockColumns(int x0, int widestLeftLabel, int widestLeftValue,
                              int widestRightLabel)
{
    IdBlockColumns c{};
    c.leftLabel = x0 + 16;
    // Each column starts 32 after the widest entry of the column before it.
    c.leftValue = x0 + widestLeftLabel + 32;
    c.rightLabel = c.leftValue + widestLeftValue + 32;
    c.rightValue = c.rightLabel + widestRightLabel + 32;
    return c;
}

} // namespace keldar::graphs
