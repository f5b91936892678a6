/*
 * Checks widget::horizontal_scrollbar on a 16-column row: thumb size and place for a content
 * length and position, the end symbols, a track symbol, and very narrow or empty content.
 */
#include "widget/scrollbar.hpp"

#include <gtest/gtest.h>

namespace widget {
namespace {

// The parameter pages' bar: "═" thumb, no track, "|" or "<" / ">" at the ends.
ScrollbarSymbols page_symbols(std::size_t page, std::size_t pages) {
  // begin shows '|' on the first page and '<' otherwise; end shows '|' on the last page and '>'
  // otherwise.
  return {.begin = page == 0 ? U'|' : U'<', .end = page + 1 == pages ? U'|' : U'>', .thumb = U'═'};
}

TEST(HorizontalScrollbar, ThumbWalksAcrossThePages) {
  struct Case {
    std::size_t pages, page;
    const char* row;
  };
  // The 14 inner cells give a thumb of 14 / pages cells, rounded down, at offset page × (14 −
  // width) / (pages − 1). For example, 20 pages give a 1-cell thumb, and page 9 lands at 9 × 13 /
  // 19 = 6.15, so inner cell 6, column 7.
  const Case CASES[] = {
      {3, 0, "|════          >"},  {3, 1, "<     ════     >"},
      {3, 2, "<          ════|"},  {2, 1, "<       ═══════|"},
      {20, 0, "|═             >"}, {20, 19, "<             ═|"},
      {20, 9, "<      ═       >"}, {1, 0, "|══════════════|"},
      {3, 7, "<          ════|"},  // past the end: shown at the end
  };
  for (auto c : CASES) {
    SCOPED_TRACE(testing::Message() << c.page << "/" << c.pages);
    TextGrid g;
    horizontal_scrollbar(g, g.area().row(3), {.content_length = c.pages, .position = c.page},
                         page_symbols(std::min(c.page, c.pages - 1), c.pages));
    EXPECT_EQ(g.row_text(3), c.row);
  }
}

// Six columns leave 4 inner cells, so 4 pages give a 1-cell '#' thumb on a '-' track. A 1-column
// area shows only the begin symbol. Default symbols are '<' and '>' with a blank track, and zero
// content draws no thumb.
TEST(HorizontalScrollbar, DrawsTrackAndFitsNarrowAreas) {
  TextGrid g;
  horizontal_scrollbar(g, {0, 0, 6, 1}, {.content_length = 4, .position = 0},
                       {.begin = U'[', .end = U']', .thumb = U'#', .track = U'-'});
  EXPECT_EQ(g.row_text(0), "[#---]          ");
  horizontal_scrollbar(g, {0, 1, 1, 1}, {.content_length = 4}, {});
  EXPECT_EQ(g.row_text(1), "<               ");
  horizontal_scrollbar(g, {0, 2, 16, 1}, {.content_length = 0}, {});
  EXPECT_EQ(g.row_text(2), "<              >");
}

}  // namespace
}  // namespace widget
