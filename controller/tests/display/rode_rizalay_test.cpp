/*
 * Tests the RodeRizalay frame buffer. A frame is an 8-byte tag and then page bytes, each byte
 * holding 8 vertically stacked pixels. Pixel (x, y) is bit y % 8 of byte 8 + (y / 8) * 128 + x.
 * The tests also cover the Set, Sum and Xnor blends, dropping of off-screen pixels, row-by-row
 * contiguous fills, and render-mode handling.
 */
#include "display/rode_rizalay.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace display {
namespace {

TEST(RodeRizalay, StartsAsTagAndDarkPixels) {
  RodeRizalay d;
  const DrawCommand& f = d.frame();
  EXPECT_EQ(0, std::memcmp(f.data(), "RODERIZA", 8));
  EXPECT_TRUE(std::all_of(f.begin() + 8, f.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(d.render_mode(), RenderMode::Set);
  EXPECT_TRUE(d.dirty());
}

struct MappingCase {
  int32_t x, y;
  std::size_t byte;
  uint8_t value;
};
// For example (5, 9) is in page 1: byte 8 + 128 + 5 = 141, bit 1 = 0x02; (127, 63) is byte 8 + 7 *
// 128 + 127 = 1031, bit 7.
constexpr MappingCase MAPPING[] = {
    {0, 0, 8, 0x01}, {0, 7, 8, 0x80}, {5, 9, 141, 0x02}, {127, 63, 1031, 0x80}, {127, 0, 135, 0x01},
};

TEST(RodeRizalay, MapsPixelsToPageBytes) {
  for (auto c : MAPPING) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    RodeRizalay d;
    d.draw_pixel(c.x, c.y, true);
    for (std::size_t i = 8; i < FRAME_SIZE; ++i)
      ASSERT_EQ(d.frame()[i], i == c.byte ? c.value : 0) << "byte " << i;
    EXPECT_TRUE(d.pixel(c.x, c.y));
  }
}

struct BlendCase {
  RenderMode mode;
  bool on;
  uint8_t old_byte, expected;
};
// Mask 0x04 on old bytes with the bit clear (0x11) and set (0x15).
constexpr BlendCase BLENDS[] = {
    {RenderMode::Set, true, 0x11, 0x15},   {RenderMode::Set, true, 0x15, 0x15},
    {RenderMode::Set, false, 0x11, 0x11},  {RenderMode::Set, false, 0x15, 0x11},
    {RenderMode::Sum, true, 0x11, 0x15},   {RenderMode::Sum, true, 0x15, 0x15},
    {RenderMode::Sum, false, 0x11, 0x11},  {RenderMode::Sum, false, 0x15, 0x15},
    {RenderMode::Xnor, true, 0x11, 0x15},  {RenderMode::Xnor, true, 0x15, 0x11},
    {RenderMode::Xnor, false, 0x11, 0x11}, {RenderMode::Xnor, false, 0x15, 0x15},
};

TEST(RodeRizalay, BlendsFollowTheTruthTable) {
  for (auto c : BLENDS) {
    SCOPED_TRACE(testing::Message()
                 << "mode " << int(c.mode) << " on " << c.on << " old " << int(c.old_byte));
    // The blend is taken as (on, mask, old byte): Set writes the bit to on, Sum only ever sets it,
    // and Xnor flips it when on and leaves it when off.
    EXPECT_EQ(BLEND_FUNCTIONS[std::size_t(c.mode)](c.on, 0x04, c.old_byte), c.expected);

    // The same through the pixel writer: bits 0 and 4 of byte 8 + 3 set beforehand, pixel
    // (3, 2) is bit 2.
    RodeRizalay d;
    // Pixels (3, 0) and (3, 4) are bits 0 and 4 of byte 11, which gives the old byte 0x11.
    d.draw_pixel(3, 0, true);
    d.draw_pixel(3, 4, true);
    if (c.old_byte & 0x04) d.draw_pixel(3, 2, true);
    d.set_render_mode(c.mode);
    d.draw_pixel(3, 2, c.on);
    EXPECT_EQ(d.frame()[8 + 3], c.expected);
  }
}

TEST(RodeRizalay, LitPixelTwiceInXnorRestoresTheByte) {
  RodeRizalay d;
  d.draw_pixel(10, 20, true);
  d.draw_pixel(11, 21, true);
  // The Xnor draw is made on an unlit pixel between two lit ones; drawing it twice flips it back,
  // so the whole frame must match the copy.
  auto before = d.frame();
  d.set_render_mode(RenderMode::Xnor);
  d.draw_pixel(10, 21, true);
  EXPECT_NE(d.frame(), before);
  d.draw_pixel(10, 21, true);
  EXPECT_EQ(d.frame(), before);
}

TEST(RodeRizalay, DropsPixelsOutsideButStillMarksDirty) {
  const Point OUTSIDE[] = {{-1, 0}, {0, -1}, {128, 5}, {5, 64}, {INT32_MIN, INT32_MAX}};
  for (auto p : OUTSIDE) {
    SCOPED_TRACE(testing::Message() << "(" << p.x << ", " << p.y << ")");
    RodeRizalay d;
    // Dirty is cleared first, so the true read afterwards can only come from the off-screen draw.
    d.set_dirty(false);
    d.draw_pixel(p, true);
    EXPECT_TRUE(d.dirty());
    EXPECT_EQ(d.frame(), RodeRizalay().frame());
  }
}

TEST(RodeRizalay, FillContiguousVisitsRowsAndSkipsOutsidePoints) {
  RodeRizalay d;
  // A 3 x 2 rectangle hanging off the left edge: the first colour of each row lands outside.
  std::vector<bool> colours = {true, true, false, true, false, true, true /* unused */};
  d.fill_contiguous(Rect{-1, 0, 3, 2}, colours.begin(), colours.end());
  EXPECT_TRUE(d.pixel(0, 0));
  EXPECT_FALSE(d.pixel(1, 0));
  EXPECT_FALSE(d.pixel(0, 1));
  EXPECT_TRUE(d.pixel(1, 1));

  // A sequence that ends early stops the fill.
  RodeRizalay e;
  std::vector<bool> two = {true, true};
  // Two colours cover (0, 0) and (1, 0), and then the fill stops with the rest of the rectangle
  // untouched.
  e.fill_contiguous(Rect{0, 0, 4, 4}, two.begin(), two.end());
  EXPECT_TRUE(e.pixel(0, 0) && e.pixel(1, 0));
  EXPECT_FALSE(e.pixel(2, 0));
}

TEST(RodeRizalay, ClearFollowsTheRenderMode) {
  RodeRizalay d;
  d.draw_pixel(1, 1, true);
  d.set_render_mode(RenderMode::Sum);
  // In Sum a dark clear adds nothing, so the lit pixel survives; in Set a lit clear turns every
  // page byte to 0xFF.
  d.clear(false);
  EXPECT_TRUE(d.pixel(1, 1));
  d.set_render_mode(RenderMode::Set);
  d.clear(true);
  EXPECT_TRUE(std::all_of(d.pages().begin(), d.pages().end(), [](uint8_t b) { return b == 0xFF; }));
}

TEST(RodeRizalay, ScopedRenderModePutsThePreviousModeBack) {
  RodeRizalay d;
  d.set_render_mode(RenderMode::Sum);
  {
    ScopedRenderMode xnor(d, RenderMode::Xnor);
    EXPECT_EQ(d.render_mode(), RenderMode::Xnor);
  }
  EXPECT_EQ(d.render_mode(), RenderMode::Sum);
  // An out-of-range mode value is ignored, so the mode set before it stays in place.
  d.set_render_mode(RenderMode(7));  // not a mode: ignored
  EXPECT_EQ(d.render_mode(), RenderMode::Sum);
}

}  // namespace
}  // namespace display
