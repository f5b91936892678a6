/*
 * Tests the lit/unlit threshold on colours: grey lights from 128 up, and green alone lights from
 * 218 while full red or blue alone does not. It also tests that 5-6-5 colours are widened before
 * the same test.
 */
#include "display/luma.hpp"

#include <gtest/gtest.h>

namespace display {
namespace {

TEST(Luma, LitFromHalfScale) {
  struct Case {
    uint8_t r, g, b;
    bool on;
  };
  constexpr Case CASES[] = {
      {0, 0, 0, false},    {255, 255, 255, true}, {128, 128, 128, true}, {127, 127, 127, false},
      {255, 0, 0, false},  {0, 255, 0, true},     {0, 0, 255, false},    {255, 0, 255, false},
      {255, 255, 0, true}, {0, 218, 0, true},     {0, 217, 0, false},
  };
  for (auto c : CASES) {
    SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
    EXPECT_EQ(luma_on(c.r, c.g, c.b), c.on);
  }
}

TEST(Luma, SixteenBitColoursWidenFirst) {
  EXPECT_TRUE(rgb565_on(0xFFFF));
  EXPECT_FALSE(rgb565_on(0x0000));
  // In 5-6-5 layout 0x07E0 holds only the six green bits, and 0xF800 holds only the five red bits.
  EXPECT_TRUE(rgb565_on(0x07E0));   // full green
  EXPECT_FALSE(rgb565_on(0xF800));  // full red
}

}  // namespace
}  // namespace display
