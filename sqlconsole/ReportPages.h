#pragma once

#include <QtGlobal>
#include <vector>

// How a report is cut into pages, as spreadsheet programs print it: the columns in bands that each
// fit the page's width, the rows of a band in blocks that each fit a page's height, and all pages of
// one band before the next band ("down, then over").

// The smallest size of the report's text on paper.
constexpr qreal LegiblePoints = 7;

// The scale a report of this width prints at in this room (both at the screen's size): 1 while it
// fits, smaller until its width fits, but never so small that a font of pointSize prints under the
// legible size.
qreal PrintZoom(qreal width, qreal room, qreal pointSize);

// Consecutive columns that print side by side.
struct TColumnBand {
  int First;
  int Count;
};

// Fills each band with as many columns as fit in the room; a column wider than the room stands alone.
std::vector<TColumnBand> ColumnBands(const std::vector<qreal> &widths, qreal room);

// Printed lines [From, To) of one line of the report: a line whose cells wrap takes several.
struct TLineSlice {
  int Line;
  int From;
  int To;
};

// Cuts lines of these heights (in printed lines, at least one each) into pages of room printed lines:
// a line that does not fit under the others begins the next page, and only a line taller than a page
// is cut. One page at the least, empty when there are no lines.
std::vector<std::vector<TLineSlice>> PageBlocks(const std::vector<int> &heights, int room);
