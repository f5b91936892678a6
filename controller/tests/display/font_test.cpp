/*
 * Checks text drawing through Terminal onto a RodeRizalay: the glyph shape and its cell placement,
 * underline and strikethrough rows, the '?' fallback for characters without a glyph, the
 * characters the screens need, and that accented capitals stay above the underline.
 */
#include "display/font.hpp"

#include <gtest/gtest.h>

#include "display/rode_rizalay.hpp"
#include "display/text_renderer.hpp"
#include "frame_art.hpp"

namespace display {
namespace {

using display_test::art;
using display_test::lit_count;

// Puts one styled character into a single grid cell through the draw callback and returns the
// resulting display; the callback's second argument is unused.
RodeRizalay render(char32_t c, int32_t col, int32_t row, Style style = {}) {
  RodeRizalay d;
  Terminal terminal;
  terminal.draw(d, [&](TextGrid& grid, uint64_t) { *grid.cell(col, row) = {c, style}; });
  return d;
}

TEST(Font, GlyphOfAFillsItsCellOnly) {
  RodeRizalay d = render(U'A', 2, 1);
  // Cell (2, 1) covers pixels 16 to 23 across and 16 to 31 down; equal lit counts show that
  // nothing is drawn outside that cell.
  EXPECT_EQ(lit_count(d, d.bounds()), lit_count(d, {16, 16, 8, 16}));
  EXPECT_EQ(art(d, {16, 16, 8, 16}),
            "........\n"
            "........\n"
            "...##...\n"
            "..#..#..\n"
            "..#..#..\n"
            ".#....#.\n"
            ".#....#.\n"
            ".######.\n"
            ".#....#.\n"
            ".#....#.\n"
            ".#....#.\n"
            ".#....#.\n"  // row 11: the baseline
            "........\n"
            "........\n"
            "........\n"
            "........\n");
}

TEST(Font, UnderlineAndStrikethroughRows) {
  // A space has no pixels of its own, so all 8 lit pixels must be the style line across the
  // 8-pixel cell width.
  RodeRizalay under = render(U' ', 0, 0, Style{}.with(UNDERLINED));
  EXPECT_EQ(lit_count(under, under.bounds()), 8);
  EXPECT_EQ(lit_count(under, {0, UNDERLINE_ROW, 8, 1}), 8);

  RodeRizalay crossed = render(U' ', 0, 0, Style{}.with(CROSSED_OUT));
  EXPECT_EQ(lit_count(crossed, crossed.bounds()), 8);
  EXPECT_EQ(lit_count(crossed, {0, STRIKETHROUGH_ROW, 8, 1}), 8);
}

TEST(Font, UnknownCharactersDrawAsQuestionMark) {
  const char32_t UNKNOWN[] = {U'\u4E00', U'\U0001F600', U'\uFFFD', U'\t', U'\u20AC'};
  RodeRizalay question = render(U'?', 0, 0);
  for (char32_t c : UNKNOWN) {
    SCOPED_TRACE(uint32_t(c));
    EXPECT_FALSE(has_glyph(c));
    // Each character is compared by whole frame with '?', so the fallback must match it pixel for
    // pixel.
    EXPECT_EQ(render(c, 0, 0).frame(), question.frame());
  }
}

TEST(Font, CoversTheCharactersTheScreensUse) {
  const char32_t NEEDED[] = {U'↑', U'↓', U'═', U'|', U'<', U'>', U'%', U'é', U'Ж',
                             U'λ', U'“', U'…', U'─', U'█', U'■', U'⠿', U'~', U' '};
  for (char32_t c : NEEDED) {
    SCOPED_TRACE(uint32_t(c));
    EXPECT_TRUE(has_glyph(c));
  }
  // Guards against has_glyph passing for a character that is really drawn with the fallback.
  EXPECT_NE(glyph(U'↑').rows, glyph(U'?').rows);
}

TEST(Font, AccentedCapitalsShareTheBaseline) {
  // The bottom row of 'É' and of 'E' is the same cell row, so the underline stays clear.
  auto bottom = [](char32_t c) {
    const Glyph& g = glyph(c);
    int last = -1;
    for (int r = 0; r < CELL_HEIGHT; ++r)
      if (g.rows[r]) last = r;
    return last;
  };
  for (char32_t c : {U'E', U'É', U'Ä', U'Ö', U'Ж', U'Й', U'0'}) {
    SCOPED_TRACE(uint32_t(c));
    // The lowest lit row may not fall below BASELINE_ROW, which keeps the rows under it free for
    // the underline.
    EXPECT_LE(bottom(c), BASELINE_ROW);
  }
}

}  // namespace
}  // namespace display
