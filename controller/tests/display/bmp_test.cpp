/*
 * Tests the one-bit BMP decoder and the built-in splash image. The splash bytes are checked field
 * by field, and then drawn to show that stored rows land bottom-up on the display. Hand-built
 * files, made by make_bmp, check both row orders and palettes run through the luma threshold. A
 * known-good file with one byte changed, or cut short, checks that unreadable input is refused.
 */
#include "display/bmp.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "display/rode_rizalay.hpp"
#include "display/splash.hpp"
#include "frame_art.hpp"

namespace display {
namespace {

// Little-endian read; the top byte is cast to uint32_t first, so shifting it by 24 is done
// unsigned rather than in int.
uint32_t u32_at(std::span<const uint8_t> b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

// A w x h one-bit BMP file with the given palette and 4-byte padded rows as stored.
std::vector<uint8_t> make_bmp(int32_t w, int32_t h, uint32_t colour0, uint32_t colour1,
                              const std::vector<std::vector<uint8_t>>& stored_rows) {
  // 62 bytes: a 14-byte file header, a 40-byte info header and two 4-byte palette entries. Pixel
  // data follows, and its offset, 62, is written at 10. Width and height go at 18 and 22, a
  // negative height meaning top-down rows. Planes and bits per pixel go at 26 and 28, the colour
  // count at 46, and the palette at 54 and 58. The compression field at 30 stays zero.
  std::vector<uint8_t> f(62, 0);
  auto put32 = [&](std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
  };
  f[0] = 'B', f[1] = 'M';
  put32(10, 62), put32(14, 40), put32(18, uint32_t(w)), put32(22, uint32_t(h));
  f[26] = 1, f[28] = 1;
  put32(46, 2), put32(54, colour0), put32(58, colour1);
  for (const auto& row : stored_rows) {
    auto padded = row;
    // Each stored row is padded up to a multiple of 4 bytes, so a 1-byte row takes 4.
    padded.resize((row.size() + 3) / 4 * 4, 0);
    f.insert(f.end(), padded.begin(), padded.end());
  }
  // The file size is written last, once every row has been appended.
  put32(2, uint32_t(f.size()));
  return f;
}

// 128 one-bit pixels make a 16-byte row, and 64 rows make the 1024 image bytes at 34; 62 header
// bytes plus 1024 gives the 1086-byte file.
TEST(SplashBmp, HasTheStoredLayout) {
  std::span<const uint8_t> b = SPLASH_BMP;
  ASSERT_EQ(b.size(), 1086u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(u32_at(b, 2), 1086u);
  EXPECT_EQ(u32_at(b, 10), 62u);
  EXPECT_EQ(u32_at(b, 14), 40u);
  EXPECT_EQ(u32_at(b, 18), 128u);
  EXPECT_EQ(u32_at(b, 22), 64u);  // positive: bottom-up
  EXPECT_EQ(b[26] | b[27] << 8, 1);
  EXPECT_EQ(b[28] | b[29] << 8, 1);
  EXPECT_EQ(u32_at(b, 30), 0u);
  EXPECT_EQ(u32_at(b, 34), 1024u);
  EXPECT_EQ(u32_at(b, 38), 5669u);
  EXPECT_EQ(u32_at(b, 42), 5669u);
  EXPECT_EQ(u32_at(b, 46), 2u);
  EXPECT_EQ(u32_at(b, 50), 2u);
  EXPECT_EQ(u32_at(b, 54), 0x000000u);
  EXPECT_EQ(u32_at(b, 58), 0xFFFFFFu);
}

TEST(SplashBmp, StoredRowsLandBottomUp) {
  RodeRizalay d;
  draw_bitmap(d, splash_bitmap(), {0, 0});
  int lit = 0;
  for (int stored = 0; stored < 64; ++stored)
    for (int x = 0; x < 128; ++x) {
      // Stored row r starts at byte 62 + r * 16, pixel x is bit 7 - x % 8 of byte x / 8, and
      // stored row 0 shows on display row 63.
      bool bit = (SPLASH_BMP[62 + stored * 16 + x / 8] >> (7 - x % 8)) & 1;
      ASSERT_EQ(d.pixel(x, 63 - stored), bit) << "stored row " << stored << " x " << x;
      lit += bit;
    }
  EXPECT_GT(lit, 500);                            // a picture, not an empty frame
  // The same address on two calls shows that the decoded bitmap is kept and handed out again.
  EXPECT_EQ(&splash_bitmap(), &splash_bitmap());  // decoded once
}

TEST(DecodeBmp, ReadsBothRowOrdersAndPalettes) {
  // 3 x 2: top row "#..", bottom row ".##" in index bits.
  std::vector<std::vector<uint8_t>> bottom_up = {{0x60}, {0x80}};
  auto up = decode_bmp(make_bmp(3, 2, 0x000000, 0xFFFFFF, bottom_up));
  ASSERT_TRUE(up);
  EXPECT_EQ(up->width, 3u);
  EXPECT_EQ(up->height, 2u);
  EXPECT_EQ(up->bits, (std::vector<uint8_t>{0x80, 0x60}));

  // A negative height means the rows are stored top-down, so the reversed input decodes to the
  // same bits.
  auto down = decode_bmp(make_bmp(3, -2, 0x000000, 0xFFFFFF, {{0x80}, {0x60}}));
  ASSERT_TRUE(down);
  EXPECT_EQ(down->bits, (std::vector<uint8_t>{0x80, 0x60}));

  // Index 0 white, index 1 black: the lit pixels are the clear bits (within the width).
  auto inverted = decode_bmp(make_bmp(3, 2, 0xFFFFFF, 0x000000, bottom_up));
  ASSERT_TRUE(inverted);
  // Clear bits within 3 pixels: 0x80 gives 0x60 and 0x60 gives 0x80.
  EXPECT_EQ(inverted->bits, (std::vector<uint8_t>{0x60, 0x80}));

  // Palette colours go through the luma threshold: full green is lit, half red is not.
  auto luma = decode_bmp(make_bmp(3, 2, 0x00FF00, 0x800000, bottom_up));
  ASSERT_TRUE(luma);
  // Full green (index 0) is lit and half red (index 1) is not, so this decodes like the inverted
  // palette.
  EXPECT_EQ(luma->bits, (std::vector<uint8_t>{0x60, 0x80}));
}

TEST(DecodeBmp, RefusesWhatItCannotRead) {
  auto good = make_bmp(3, 2, 0, 0xFFFFFF, {{0x60}, {0x80}});
  ASSERT_TRUE(decode_bmp(good));
  struct Case {
    const char* what;
    std::size_t at;
    uint8_t value;
  };
  const Case CASES[] = {
      {"signature", 0, 'X'},          {"4 bits per pixel", 28, 4}, {"compressed", 30, 1},
      {"zero width", 18, 0},          {"zero height", 22, 0},      {"three colours", 46, 3},
      {"data past the end", 10, 200}, {"planes", 26, 2},
  };
  for (auto c : CASES) {
    SCOPED_TRACE(c.what);
    auto bad = good;
    bad[c.at] = c.value;
    if (c.at == 18 || c.at == 22) bad[c.at + 1] = bad[c.at + 2] = bad[c.at + 3] = 0;
    EXPECT_FALSE(decode_bmp(bad));
  }
  // Cut to empty, to 20 bytes (inside the headers), and to one byte short of the last row.
  for (std::size_t n : {std::size_t(0), std::size_t(20), good.size() - 1}) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(decode_bmp(std::span(good).first(n)));
  }
}

}  // namespace
}  // namespace display
