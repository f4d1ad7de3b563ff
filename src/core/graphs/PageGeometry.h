#pragma once

#include "core/graphs/GraphPages.h"

#include <vector>

namespace keldar::graphs {

/// A rectangle in printer units: left, top, right, bottom (inclusive corners as drawn).
struct PageRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

/// Where the parts of a printed graph page go, in printer units of a page W x H.
struct PageGeometry
{
    int u = 0;             ///< the row unit: H div 14, or the heading height when taller
    int left = 0;          ///< L = W div 20
    int right = 0;         ///< R = W - W div 20
    int chartTop = 0;      ///< T = 3u
    int chartBottom = 0;   ///< B = H - 2u
    PageRect frame;        ///< (L, 2u) to (R, H - H div 14 - 1)
    int headingLine = 0;   ///< y of the line under the heading (T)
    int footerLine = 0;    ///< y of the line above the footer: H - H div 14 - u
    PageRect heading;      ///< the heading is centred in it
    std::vector<PageRect> charts; ///< the chart areas, in chart order
};

/// The page of a graph print: W x H units, a heading `headingHeight` high, charts as `layout`.
/// A heading taller than H div 14 makes the unit u that height for all that follows.
PageGeometry pageGeometry(int width, int height, int headingHeight, PageLayoutKind layout);

/// The footer and identification rows: y of row `row` (1 to 3) for text `textHeight` high.
int footerRowY(int height, int textHeight, int row);

/// X positions of the identification block's four columns, from `x0` (L on paper, 16 in
/// pictures): left labels at x0 + 16, left values at x0 + widest left label + 32, right labels
/// 32 after the widest left value's end, right values 32 after the widest right label's end.
struct IdBlockColumns
{
    int leftLabel;
    int leftValue;
    int rightLabel;
    int rightValue;
};
IdBlockColumns idBlockColumns(int x0, int widestLeftLabel, int widestLeftValue,
                              int widestRightLabel);

} // namespace keldar::graphs
