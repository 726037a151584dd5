/*
 * Pure arithmetic for printing: the zoom, the column bands and the page blocks, with no painting.
 */
#include "ReportPages.h"

#include <algorithm>

qreal PrintZoom(qreal width, qreal room, qreal pointSize) {
  // With width 2000, room 800 and 10 pt text, the fit is 0.4, but 7/10 = 0.7 wins, and the columns
  // that overflow go to further bands; a room of zero or less leaves the fit at 1.
  const qreal fit = room > 0 && width > room ? room / width : 1;
  return pointSize > 0 ? std::max(fit, LegiblePoints / pointSize) : fit;
}

std::vector<TColumnBand> ColumnBands(const std::vector<qreal> &widths, qreal room) {
  // A report scaled to fit its room exactly must not lose its last column to rounding.
  const qreal limit = room * (1 + 1e-9);
  std::vector<TColumnBand> bands;
  qreal used = 0;
  for (int column = 0; column < int(widths.size()); ++column) {
    const qreal width = widths[size_t(column)];
    // The Count test keeps a column wider than the room as the sole member of its band, rather
    // than opening an empty band.
    if (bands.empty() || (bands.back().Count > 0 && used + width > limit)) {
      bands.push_back({column, 0});
      used = 0;
    }
    ++bands.back().Count;
    used += width;
  }
  return bands;
}

std::vector<std::vector<TLineSlice>> PageBlocks(const std::vector<int> &heights, int room) {
  // A room of at least 1 lets the slicing loop always advance.
  room = std::max(room, 1);
  std::vector<std::vector<TLineSlice>> pages(1);
  int used = 0;
  for (int line = 0; line < int(heights.size()); ++line) {
    const int height = std::max(heights[size_t(line)], 1);
    // Heights {2,3} with a room of 4 give page 1 (0,0,2) and page 2 (1,0,3); a height of 6 alone
    // gives (0,0,4) and then (0,4,6).
    if (used > 0 && used + height > room) {
      pages.emplace_back();
      used = 0;
    }
    for (int from = 0; from < height;) {
      if (used == room) {
        pages.emplace_back();
        used = 0;
      }
      const int to = std::min(height, from + room - used);
      pages.back().push_back({line, from, to});
      used += to - from;
      from = to;
    }
  }
  return pages;
}
