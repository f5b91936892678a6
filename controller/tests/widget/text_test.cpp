/*
 * Checks widget text drawing on a 16-column TextGrid: draw_line's alignment and cutting, per-span
 * styles inside a given area, and how title and paragraph place centred lines.
 */
#include "widget/text.hpp"

#include <gtest/gtest.h>

namespace widget {
namespace {

using display::CROSSED_OUT;
using display::UNDERLINED;

TEST(DrawLine, AlignsByCharacters) {
  struct Case {
    Align align;
    const char* text;
    const char* row;
  };
  // Center puts an odd spare column on the right: "abc" leaves 13, so 6 go left and 7 right. Width
  // counts characters, so "↑ 80%" takes 5 columns. Text too wide is cut at the right edge.
  const Case CASES[] = {
      {Align::Left, "ab", "ab              "},
      {Align::Center, "ab", "       ab       "},
      {Align::Center, "abc", "      abc       "},
      {Align::Right, "ab", "              ab"},
      {Align::Center, "↑ 80%", "     ↑ 80%      "},
      {Align::Center, "0123456789abcdefXYZ", "0123456789abcdef"},  // too wide: cut
  };
  for (auto c : CASES) {
    SCOPED_TRACE(c.text);
    TextGrid g;
    draw_line(g, g.area().row(1), Line(c.text), c.align);
    EXPECT_EQ(g.row_text(1), c.row);
    EXPECT_EQ(g.row_text(0), std::string(16, ' '));
  }
}

TEST(DrawLine, KeepsEachSpansStyleAndStaysInItsArea) {
  TextGrid g;
  // The area is three columns from column 3, so "abcd" is cut to "abc", and 'c' at column 5 keeps
  // its crossed-out span style.
  Line line({{"ab", {}}, {"cd", Style{}.with(CROSSED_OUT)}});
  draw_line(g, {3, 0, 3, 1}, line);
  EXPECT_EQ(g.row_text(0), "   abc          ");
  EXPECT_EQ(g.cell(4, 0)->style, Style{});
  EXPECT_EQ(g.cell(5, 0)->style, Style{}.with(CROSSED_OUT));
}

// Lines are centred but never wrapped: "then hit power" takes 14 of 16 columns with 1 spare on the
// left. The title "Crashed" leaves 9 spare columns, 4 left, and only its 7 text cells take
// TITLE_STYLE.
TEST(Paragraph, CentresLinesWithoutWrapping) {
  TextGrid g;
  auto [head, body] = g.area().split_top(1);
  title(g, head, "Crashed");
  paragraph(g, body, {{"foo"}, {"please report"}, {"then hit power"}, {"dropped"}}, Align::Center);
  EXPECT_EQ(g.row_text(0), "    Crashed     ");
  EXPECT_EQ(g.row_text(1), "      foo       ");
  EXPECT_EQ(g.row_text(2), " please report  ");
  EXPECT_EQ(g.row_text(3), " then hit power ");
  EXPECT_EQ(g.cell(4, 0)->style, TITLE_STYLE);
  EXPECT_TRUE(g.cell(4, 0)->style.has(UNDERLINED));
  EXPECT_TRUE(g.cell(4, 0)->style.fg);
  EXPECT_EQ(g.cell(3, 0)->style, Style{});  // only the text is underlined
}

}  // namespace
}  // namespace widget
