/*
 * Checks three layout helpers of printed reports: the zoom that fits a width into the room without
 * shrinking the font below a legible size, the grouping of columns into bands no wider than the
 * room, and the splitting of line heights into pages. Each test is a table of cases whose whole
 * result is compared.
 */
#include "ReportPages.h"

#include <gtest/gtest.h>

namespace {

TEST(ReportPagesTest, AReportShrinksToThePageButNotUnderTheLegibleSize) {
  struct Case {
    qreal Width, Room, Points, Zoom;
  };
  for (const Case &c : {Case{400, 600, 10, 1},     // fits: the screen's size
                        Case{750, 600, 10, 0.8},   // scaled to the room
                        Case{600, 600, 10, 1},     // just fits
                        Case{6000, 600, 10, 0.7},  // no smaller than 7 points
                        Case{6000, 600, 14, 0.5},  // a larger font may shrink further
                        Case{400, 600, 5, 1.4}}) { // a font under the legible size grows to it
    // For example, 750 in a room of 600 gives 0.8. At 10 points, 6000 would need 0.1 but stops at
    // 0.7, which is 7 points; at 14 points the floor is 7/14, or 0.5. A 5-point font grows to 7,
    // giving 1.4.
    EXPECT_DOUBLE_EQ(PrintZoom(c.Width, c.Room, c.Points), c.Zoom)
        << c.Width << " in " << c.Room << " at " << c.Points;
  }
}

TEST(ReportPagesTest, ColumnsFillBandsAndAColumnWiderThanTheRoomStandsAlone) {
  struct Case {
    const char *Name;
    std::vector<qreal> Widths;
    std::vector<std::pair<int, int>> Bands; // first column, count
  };
  const std::vector<Case> cases{
      {"all fit", {30, 30, 40}, {{0, 3}}},
      {"split where the next would not fit", {40, 40, 40, 40, 40}, {{0, 2}, {2, 2}, {4, 1}}},
      {"a wide column alone", {30, 150, 30, 30}, {{0, 1}, {1, 1}, {2, 2}}},
      {"a sum a hair over the room by rounding", {100.0 / 3, 100.0 / 3, 100.0 / 3}, {{0, 3}}},
      {"one column", {5}, {{0, 1}}},
      {"no columns", {}, {}}};
  for (const Case &c : cases) {
    std::vector<std::pair<int, int>> bands;
    // With a room of 100, five 40s form bands of 2, 2 and 1, because a third 40 would make 120.
    // Three thirds stay in one band even if rounding puts their sum a hair above 100.
    for (const TColumnBand &band : ColumnBands(c.Widths, 100))
      bands.emplace_back(band.First, band.Count);
    EXPECT_EQ(bands, c.Bands) << c.Name;
  }
}

TEST(ReportPagesTest, LinesStayWholeOnAPageUnlessTallerThanAPage) {
  struct Case {
    const char *Name;
    std::vector<int> Heights;
    int Room;
    std::vector<std::vector<std::tuple<int, int, int>>> Pages; // line, from, to
  };
  const std::vector<Case> cases{
      {"no lines: one page", {}, 4, {{}}},
      {"all on one page", {1, 1, 2}, 4, {{{0, 0, 1}, {1, 0, 1}, {2, 0, 2}}}},
      {"a line that does not fit begins the next page", {1, 2, 2}, 4, {{{0, 0, 1}, {1, 0, 2}}, {{2, 0, 2}}}},
      {"a line taller than a page is cut", {1, 9}, 4, {{{0, 0, 1}}, {{1, 0, 4}}, {{1, 4, 8}}, {{1, 8, 9}}}},
      {"a room of none holds a line a page", {1, 1}, 0, {{{0, 0, 1}}, {{1, 0, 1}}}},
      {"an empty line takes one", {0, 0}, 1, {{{0, 0, 1}}, {{1, 0, 1}}}}};
  for (const Case &c : cases) {
    std::vector<std::vector<std::tuple<int, int, int>>> pages;
    for (const std::vector<TLineSlice> &page : PageBlocks(c.Heights, c.Room)) {
      pages.emplace_back();
      for (const TLineSlice &slice : page)
        pages.back().emplace_back(slice.Line, slice.From, slice.To);
    }
    EXPECT_EQ(pages, c.Pages) << c.Name;
  }
}

} // namespace
