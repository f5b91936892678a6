#include "widget/marquee.hpp"

#include <gtest/gtest.h>

namespace widget {
namespace {

TEST(Marquee, ScrollsThroughItsCycleStepByStep) {
  // 20 characters in 14 columns: an overhang of 6 and a cycle of 20 steps of 10 frames.
  const std::string text = "ABCDEFGHIJKLMNOPQRST";
  const std::size_t OFFSET_AT_STEP[20] = {0, 0, 0, 0, 0, 1, 2, 3, 4, 5,
                                          6, 6, 6, 6, 6, 5, 4, 3, 2, 1};
  for (uint64_t step = 0; step < 40; ++step) {
    SCOPED_TRACE(step);
    std::size_t offset = OFFSET_AT_STEP[step % 20];
    for (uint64_t frame : {step * 10, step * 10 + 9})
      EXPECT_EQ(animate_text(text, 14, frame), text.substr(offset, 14));
  }
}

TEST(Marquee, TextThatFitsNeverMoves) {
  const std::string fits = "exactly 14 chr";
  for (uint64_t frame : {0, 55, 1234567}) EXPECT_EQ(animate_text(fits, 14, frame), fits);
  EXPECT_EQ(animate_text("", 0, 3), "");
}

TEST(Marquee, CountsCharactersNotBytes) {
  // Five characters, eleven bytes, in four columns: overhang 1, cycle of 10 steps.
  const std::string text = "é↑ü↓x";
  EXPECT_EQ(animate_text(text, 4, 0), "é↑ü↓");
  EXPECT_EQ(animate_text(text, 4, 50), "↑ü↓x");
  EXPECT_EQ(animate_text(text, 4, 90), "↑ü↓x");
  EXPECT_EQ(animate_text(text, 4, 100), "é↑ü↓");
}

}  // namespace
}  // namespace widget
