// Generated test signals of the stand-in runner.
#include "host/audio_file.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(MakeSignal, PlaysEachNoteAfterAPause) {
  vornhost::Audio audio;
  std::string error;
  // Two notes of 2400 samples each: 600 samples of silence, then 1800 of sine.
  ASSERT_TRUE(vornhost::make_signal("notes:1000,2000:0.25", 48000, 4800, 2, audio, error));
  ASSERT_EQ(audio.channels.size(), 2u);
  const std::vector<double>& s = audio.channels[0];
  ASSERT_EQ(s.size(), 4800u);
  EXPECT_EQ(audio.channels[1], s);
  double peak = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    SCOPED_TRACE(i);
    if (i % 2400 < 600) {
      ASSERT_EQ(s[i], 0.0);
    }
    peak = std::max(peak, std::abs(s[i]));
  }
  EXPECT_NEAR(peak, 0.25, 1e-3);
  // Zero crossings upwards count the frequency: 1000 Hz gives one per 48 samples.
  auto rising = [&](std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i) n += s[i - 1] < 0 && s[i] >= 0;
    return n;
  };
  EXPECT_NEAR(rising(600, 2400), 1800 / 48, 1);
  EXPECT_NEAR(rising(3000, 4800), 1800 / 24, 1);

  EXPECT_FALSE(vornhost::make_signal("notes:", 48000, 4800, 2, audio, error));
  EXPECT_NE(error.find("names no notes"), std::string::npos) << error;
}

}  // namespace
