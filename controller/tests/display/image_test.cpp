/*
 * Tests draw_image on a 128 x 64 RodeRizalay. It clips at each edge and keeps the source offset.
 * Far positions draw nothing, and data shorter than the image is handled. Unlit source pixels
 * follow the render mode. It also tests line and rectangle drawing.
 */
#include "display/image.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "display/primitives.hpp"
#include "display/rode_rizalay.hpp"
#include "frame_art.hpp"

namespace display {
namespace {

using display_test::art;
using display_test::lit_count;

// A 10 x 10 image lit where (x + 2 * y) % 3 == 0, two bytes per row.
std::vector<uint8_t> pattern_10x10() {
  // Rows are rounded up to 2 bytes and bits run from the most significant bit first, so pixel (9,
  // y) is mask 0x40 in byte y * 2 + 1.
  std::vector<uint8_t> bytes(20, 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      if ((x + 2 * y) % 3 == 0) bytes[y * 2 + x / 8] |= uint8_t(0x80 >> (x % 8));
  return bytes;
}

TEST(DrawImage, ClipsAtNegativePositionsKeepingSourceAlignment) {
  auto bytes = pattern_10x10();
  ImageView image{bytes, 10, 10};
  RodeRizalay d;
  draw_image(d, image, {-5, -5});
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Drawn at (-5, -5), display pixel (x, y) shows source pixel (x + 5, y + 5), so clipping
      // skips source pixels rather than shifting the image.
      bool expected = x < 5 && y < 5 && ((x + 5) + 2 * (y + 5)) % 3 == 0;
      ASSERT_EQ(d.pixel(x, y), expected) << x << "," << y;
    }
  EXPECT_EQ(lit_count(d, d.bounds()), lit_count(d, {0, 0, 5, 5}));
}

TEST(DrawImage, ClipsAtTheRightAndBottomEdges) {
  std::vector<uint8_t> full(20, 0xFF);
  RodeRizalay d;
  draw_image(d, {full, 10, 10}, {123, 60});
  // At (123, 60) only columns 123 to 127 and rows 60 to 63 are on screen: 5 x 4 = 20 lit.
  EXPECT_EQ(lit_count(d, d.bounds()), 5 * 4);
  EXPECT_EQ(lit_count(d, {123, 60, 5, 4}), 20);
}

TEST(DrawImage, FarPositionsDrawNothing) {
  std::vector<uint8_t> full(20, 0xFF);
  // Extreme coordinates must not wrap into view, and at x = -10 a 10-wide image ends just off the
  // left edge.
  const Point FAR[] = {{INT32_MIN, INT32_MIN}, {INT32_MAX, 0}, {0, INT32_MAX}, {-10, 0}};
  for (auto p : FAR) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    RodeRizalay d;
    draw_image(d, {full, 10, 10}, p);
    EXPECT_EQ(lit_count(d, d.bounds()), 0);
  }
}

TEST(DrawImage, ShortDataDrawsOnlyTheRowsItHolds) {
  std::vector<uint8_t> three_rows(6, 0xFF);  // 10 wide: 2 bytes per row
  RodeRizalay d;
  draw_image(d, {three_rows, 10, 10}, {0, 0});
  // Six bytes at 2 bytes per row hold 3 rows, so only 3 x 10 = 30 pixels light.
  EXPECT_EQ(lit_count(d, d.bounds()), 30);
}

TEST(DrawImage, UnlitPixelsFollowTheRenderMode) {
  std::vector<uint8_t> left_half = {0xF0};  // 8 x 1: four lit, four dark
  RodeRizalay d;
  fill_rect(d, {0, 0, 8, 1}, true);
  d.set_render_mode(RenderMode::Sum);
  draw_image(d, {left_half, 8, 1}, {0, 0});
  // Sum only adds lit pixels, so the dark right half of the source leaves the already-lit row
  // untouched.
  EXPECT_EQ(art(d, {0, 0, 8, 1}), "########\n");
  d.set_render_mode(RenderMode::Xnor);
  draw_image(d, {left_half, 8, 1}, {0, 0});
  // Xnor inverts where the source is lit and leaves dark source pixels alone: the lit left half
  // goes dark.
  EXPECT_EQ(art(d, {0, 0, 8, 1}), "....####\n");
  d.set_render_mode(RenderMode::Set);
  draw_image(d, {left_half, 8, 1}, {0, 0});
  // Set writes dark source pixels too, so the right half is cleared.
  EXPECT_EQ(art(d, {0, 0, 8, 1}), "####....\n");
}

TEST(Primitives, DrawLinesAndRectangles) {
  RodeRizalay d;
  draw_line(d, {0, 0}, {5, 2}, true);
  draw_rect(d, {7, 0, 4, 3}, true);
  EXPECT_EQ(art(d, {0, 0, 12, 3}),
            "##.....####.\n"
            "..##...#..#.\n"
            "....##.####.\n");
}

}  // namespace
}  // namespace display
