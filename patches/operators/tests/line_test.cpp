#include "operators/line.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Runs the line for `frames` samples from `counter`; returns the output.
std::vector<double> run(ops::Line& line, double& counter, long frames, int* ends = nullptr) {
  std::vector<double> out(frames);
  const bool ended = line.perform(out.data(), frames, counter);
  if (ends != nullptr && ended) ++*ends;
  counter += frames;
  return out;
}

TEST(Line, LoneValueJumpsWithoutDefaultTime) {
  ops::Line line;
  const double list[] = {0.75};
  line.set_segments(list, 0, 10, 48000);
  double counter = 0;
  for (double v : run(line, counter, 4)) EXPECT_EQ(v, 0.75);
}

TEST(Line, LoneValueRampsOverTheDefaultTime) {
  ops::Line line;
  line.default_time_ms = 10;
  line.keep_time = true;
  const double list[] = {0.5};
  line.set_segments(list, 0, 0, 44100);
  double counter = 0;
  int ends = 0;
  const auto out = run(line, counter, 512, &ends);
  EXPECT_EQ(out[0], 0);
  EXPECT_NEAR(out[220], 0.5 * 220 / 441, 1e-12);
  EXPECT_LT(out[440], 0.5);
  EXPECT_EQ(out[441], 0.5);
  EXPECT_EQ(out[511], 0.5);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(line.default_time_ms, 10);
}

// A swell from rest at offset 100 of a 48 kHz block: 240 samples down to 0.5, then up to 1
// over 500.0079 ms (24000.38 samples), with the time remembered.
TEST(Line, SegmentListStartsAtTheEventSample) {
  ops::Line line;
  line.value = 1;
  line.default_time_ms = 10;
  line.keep_time = true;
  const double swell_ms = 500.0079;
  const double list[] = {0.5, 5, 1, swell_ms};
  line.set_segments(list, 0, 100, 48000);
  EXPECT_EQ(line.default_time_ms, swell_ms);

  double counter = 0;
  int ends = 0;
  std::vector<double> all;
  for (int block = 0; block < 200; ++block) {
    const auto out = run(line, counter, 128, &ends);
    all.insert(all.end(), out.begin(), out.end());
  }
  for (int i = 0; i <= 100; ++i) ASSERT_EQ(all[i], 1) << i;
  EXPECT_GT(all[339], 0.5);
  EXPECT_EQ(all[340], 0.5);
  const double rise_end = 340 + swell_ms * 48;  // 24340.38
  const auto first_full = static_cast<size_t>(std::ceil(rise_end));
  EXPECT_LT(all[first_full - 1], 1);
  for (size_t i = first_full; i < all.size(); ++i) ASSERT_EQ(all[i], 1) << i;
  EXPECT_EQ(ends, 1);
}

TEST(Line, NewListCutsTheRunningRampAtTheEvent) {
  ops::Line line;
  line.default_time_ms = 10;
  line.keep_time = true;
  const double up[] = {1, 10};
  line.set_segments(up, 0, 0, 1000);  // 10 samples to 1
  double counter = 0;
  run(line, counter, 4);  // 0, 0.1, 0.2, 0.3; value 0.4
  const double down[] = {0, 2};
  line.set_segments(down, counter, counter + 2, 1000);  // cut at 0.6, then 2 samples to 0
  const auto out = run(line, counter, 8);
  const double expected[] = {0.4, 0.5, 0.6, 0.3, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(out[i], expected[i], 1e-12) << i;
}

TEST(Line, ZeroTimeTakesOneSample) {
  ops::Line line;
  line.keep_time = true;
  line.default_time_ms = 10;
  const double list[] = {2, 0};
  line.set_segments(list, 0, 0, 48000);
  double counter = 0;
  const auto out = run(line, counter, 3);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 2);
}

TEST(Line, EmptyListChangesNothing) {
  ops::Line line;
  line.value = 0.3;
  line.set_segments({}, 0, 5, 48000);
  EXPECT_TRUE(line.segments.empty());
  EXPECT_EQ(line.value, 0.3);
}

}  // namespace

// Events piling up at one sample between two blocks keep the pending list short, so a
// prepared line never allocates while they arrive.
TEST(Line, RepeatedEventsAtOneSampleNeverGrowThePendingList) {
  ops::Line line;
  line.reserve_for_block(128);
  const auto capacity = line.segments.capacity();
  for (int e = 0; e < 100000; ++e) {
    const double list[] = {double(e % 7), e % 3 == 0 ? 0.0 : 5.0};
    line.set_segments(list, 0, 40 + (e / 1000) % 80, 48000);
  }
  EXPECT_LE(line.segments.size(), 2u * 80 + 4);
  EXPECT_EQ(line.segments.capacity(), capacity);
}

// Folding a segment cut to nothing into its predecessor leaves the output as it was.
TEST(Line, EventsAtOneSampleLastOneWins) {
  ops::Line line;
  const double first[] = {1, 0};
  const double second[] = {2, 10};
  const double third[] = {3, 0};
  line.set_segments(first, 0, 5, 1000);
  line.set_segments(second, 0, 5, 1000);
  line.set_segments(third, 0, 5, 1000);
  double counter = 0;
  const auto out = run(line, counter, 8);
  EXPECT_EQ(out, (std::vector<double>{0, 0, 0, 0, 0, 0, 3, 3}));
}
