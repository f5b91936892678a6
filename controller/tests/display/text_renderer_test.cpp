/*
 * Each Terminal test draws through a callback that fills a TextGrid and gets the frame count, then
 * reads the RodeRizalay pixels back with the art and lit_count helpers. The tests cover frame
 * counting, a text frame replacing every pixel whatever the render mode, repainting of changed
 * cells and repainting after clear(), and how styles change a cell's pixels. The TextGrid test
 * checks how put_text counts characters and clips them at the grid's edges.
 */
#include "display/text_renderer.hpp"

#include <gtest/gtest.h>

#include "display/primitives.hpp"
#include "display/rode_rizalay.hpp"
#include "frame_art.hpp"

namespace display {
namespace {

using display_test::art;
using display_test::lit_count;

// The count passed to the callback is the number of frames drawn before this one, so three draws
// see 0, 1 and 2, and frame_count() is 3 afterwards.
TEST(Terminal, CountsFramesFromZero) {
  RodeRizalay d;
  Terminal terminal;
  std::vector<uint64_t> seen;
  for (int i = 0; i < 3; ++i)
    terminal.draw(d, [&](TextGrid&, uint64_t count) { seen.push_back(count); });
  EXPECT_EQ(seen, (std::vector<uint64_t>{0, 1, 2}));
  EXPECT_EQ(terminal.frame_count(), 3u);
}

TEST(Terminal, TextFrameOverwritesEveryPixelInSetMode) {
  RodeRizalay d;
  fill_rect(d, d.bounds(), true);
  // The display is fully lit and in Sum mode; a draw of an empty grid must still unlight every
  // pixel and give the mode back as it was.
  d.set_render_mode(RenderMode::Sum);
  Terminal terminal;
  terminal.draw(d, [](TextGrid&, uint64_t) {});
  EXPECT_EQ(lit_count(d, d.bounds()), 0);
  EXPECT_EQ(d.render_mode(), RenderMode::Sum);
}

TEST(Terminal, RepaintsChangedCellsOnly_AndAfterClearAll) {
  RodeRizalay d;
  Terminal terminal;
  terminal.draw(d, [](TextGrid& g, uint64_t) { g.put_text(0, 0, "AB", {}); });
  // The reference frame comes from a fresh Terminal and display that only ever drew "A".
  RodeRizalay expected_a;
  Terminal fresh;
  fresh.draw(expected_a, [](TextGrid& g, uint64_t) { g.put_text(0, 0, "A", {}); });

  // The B cell becomes a space again on the next frame.
  terminal.draw(d, [](TextGrid& g, uint64_t) { g.put_text(0, 0, "A", {}); });
  EXPECT_EQ(d.frame(), expected_a.frame());

  // Whatever is drawn over the display in between is replaced by the text frame.
  fill_rect(d, d.bounds(), true);
  // Without clear() the terminal would see the "A" cell as unchanged and leave the filled pixels
  // in place; after it, every cell is painted again.
  terminal.clear();
  terminal.draw(d, [](TextGrid& g, uint64_t) { g.put_text(0, 0, "A", {}); });
  EXPECT_EQ(d.frame(), expected_a.frame());
}

TEST(Terminal, StylesColourTheCell) {
  RodeRizalay d;
  Terminal terminal;
  terminal.draw(d, [](TextGrid& g, uint64_t) {
    g.put_text(0, 0, "l", {});
    g.put_text(1, 0, "l", Style{}.with(BOLD));
    g.put_text(2, 0, " ", Style::inverted());
  });
  // Bold thickens each stroke by one pixel to the right.
  EXPECT_EQ(art(d, {0, 4, 16, 1}), "....#.......##..\n");
  // Cell 2 spans x 16 to 23 and the full height, and an inverted space lights all of its 8 * 16 =
  // 128 pixels.
  EXPECT_EQ(lit_count(d, {16, 0, 8, 16}), 8 * 16);
}

TEST(TextGrid, PutTextCountsCharactersAndClips) {
  TextGrid g;
  // The return value counts every character, clipped or not: of the 5 characters written from
  // column 14, only the first two fit in the 16 columns of row 0.
  EXPECT_EQ(g.put_text(14, 0, "é↑xyz", {}), 5);
  EXPECT_EQ(g.row_text(0), "              é↑");
  // The fifth argument limits the text to 3 characters ("abc"); those at columns -2 and -1 are
  // dropped, so only "c" lands at column 0.
  EXPECT_EQ(g.put_text(-2, 1, "abcd", {}, 3), 3);
  EXPECT_EQ(g.row_text(1), "c               ");
  // Row 9 lies outside the grid: cell() returns nullptr for it, and put_text still reports all 12
  // characters.
  EXPECT_EQ(g.put_text(0, 9, "off the grid", {}), 12);
  EXPECT_EQ(g.cell(0, 9), nullptr);
}

}  // namespace
}  // namespace display
