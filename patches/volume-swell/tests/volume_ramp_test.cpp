// The swell envelope, restarted through "button_obj-102" and driven through the host.
#include <gtest/gtest.h>

#include <cmath>

#include "swell_host.hpp"

namespace swelltest {
namespace {

const auto BUTTON = sdbm("button_obj-102");

// Restarts the swell at sample `at` and returns the envelope of `frames` samples.
std::vector<double> swell_from(SwellHost& swell, std::size_t at, std::size_t frames) {
  swell.host().send_bang(TAG_BANGIN, BUTTON, swell.ms(double(at)) + 1e-6);
  return swell.silence(frames).out3;
}

TEST(VolumeRamp, HoldsFullLevelUntilARestart) {
  SwellHost swell;
  for (double v : swell.silence(48000).out3) ASSERT_EQ(v, 1.0);
}

TEST(VolumeRamp, FallsIn5msAndRisesOverTheTime) {
  struct Case {
    double time_percent, rise_ms;
  };
  const Case CASES[] = {{0, 150}, {50, 150 + std::pow(0.5, 1.9475) * 1350}, {100, 1500}};
  for (auto c : CASES) {
    SCOPED_TRACE(c.time_percent);
    SwellHost swell;
    swell.host().set_parameter(TIME, c.time_percent, 0);
    const std::size_t at = 100;
    const auto env = swell_from(swell, at, 80000);

    const double fall_end = double(at) + 5 * 48000 * 0.001;
    const double rise_end = fall_end + c.rise_ms * 48000 * 0.001;
    const auto zero = std::size_t(fall_end);
    const auto full = std::size_t(std::ceil(rise_end));
    for (std::size_t i = 0; i <= at; ++i) ASSERT_EQ(env[i], 1.0) << i;
    for (std::size_t i = at + 1; i < zero; ++i) ASSERT_LT(env[i], env[i - 1]) << i;
    EXPECT_EQ(env[zero], 0.0);
    for (std::size_t i = zero + 1; i < full; ++i) ASSERT_LT(env[i], 1.0) << i;
    for (std::size_t i = full; i < env.size(); ++i) ASSERT_EQ(env[i], 1.0) << i;
    // "bangout" for both buttons, but the swell button sends no "attack".
    EXPECT_EQ(swell.find(Kind::Bang, sdbm("bangout"), BUTTON).size(), 1u);
    EXPECT_EQ(swell.find(Kind::Bang, sdbm("bangout"), sdbm("VolumeRamp~/button_obj-3")).size(), 1u);
    EXPECT_EQ(swell.attacks(), 0u);
  }
}

TEST(VolumeRamp, TimeChangeWaitsForTheNextSwell) {
  SwellHost swell;
  swell.host().set_parameter(TIME, 0, 0);
  swell.host().set_parameter(TIME, 100, swell.ms(2000));
  const auto env = swell_from(swell, 100, 9000);
  EXPECT_EQ(env[100 + 240 + 7200], 1.0);  // still the 150 ms rise
}

// Envelope value of a raised cosine value c warped by slope amount s.
double warped(double env_plain, double s) {
  const double c = 2 * env_plain - 1;
  const double k = 2 * s / (1 - s);
  return ((k + 1) * c / (k * std::fabs(c) + 1) + 1) * 0.5;
}

TEST(VolumeRamp, SlopeBendsTheRiseAwayFromZero) {
  SwellHost plain;
  SwellHost bent;
  bent.host().set_parameter(SLOPE, 100, 0);
  bent.silence(4800);  // the slope line reaches 0.5 in 10 ms
  plain.silence(4800);
  const auto a = swell_from(plain, 4800 + 50, 20000);
  const auto b = swell_from(bent, 4800 + 50, 20000);
  std::size_t three_quarters = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_NEAR(b[i], warped(a[i], 0.5), 1e-12) << i;
    if (std::fabs(a[i] - 0.75) < std::fabs(a[three_quarters] - 0.75)) three_quarters = i;
  }
  // Where the plain envelope is 0.75 (c = 0.5) the bent one is 0.875 (y = 0.75).
  EXPECT_NEAR(a[three_quarters], 0.75, 1e-3);
  EXPECT_NEAR(b[three_quarters], 0.875, 1e-3);
}

TEST(VolumeRamp, SlopeMovesAsAStraightLineOver10ms) {
  SwellHost plain;
  SwellHost bent;
  // A long swell so the envelope is in its rise while the slope line moves.
  for (SwellHost* s : {&plain, &bent}) s->host().set_parameter(TIME, 100, 0);
  const auto a = swell_from(plain, 0, 4800);
  bent.host().send_bang(TAG_BANGIN, BUTTON, 1e-6);
  bent.host().set_parameter(SLOPE, 100, bent.ms(2048) + 1e-6);
  const auto b = bent.silence(4800).out3;
  // Recover s from the two envelopes: y = (k + 1) c / (k |c| + 1), s = k / (k + 2).
  for (std::size_t i = 2048; i < 2048 + 480; i += 37) {
    const double c = 2 * a[i] - 1, y = 2 * b[i] - 1;
    const double k = (y - c) / (c - y * std::fabs(c));
    EXPECT_NEAR(k / (k + 2), 0.5 * double(i - 2048) / 480, 1e-6) << i;
  }
  EXPECT_NEAR(b[2048 + 600], warped(a[2048 + 600], 0.5), 1e-12);
}

TEST(VolumeRamp, WarpOfMinusOneHoldsHalfLevel) {
  SwellHost swell;
  swell.host().send_number(sdbm("valin"), sdbm("VolumeRamp~/number_obj-22"), -1, 0);
  const auto env = swell.silence(2048).out3;
  for (std::size_t i = 480; i < env.size(); ++i) ASSERT_EQ(env[i], 0.5) << i;
}

// The runner replaces the cosine table with a shorter one and says so: the envelope keeps its
// shape and nothing is read past the new table.
TEST(VolumeRamp, ReplacedCosineTableIsMeasuredAgain) {
  SwellHost swell;
  VORN::DataRef* table = swell.patcher().getDataRef(0);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->size, 16384u * 8);
  std::vector<double> small(100, 0.0);
  std::free(table->data);
  table->data = reinterpret_cast<char*>(small.data());
  table->size = table->allocatedSize = small.size() * sizeof(double);
  table->owned = false;
  swell.patcher().processDataViewUpdate(0, 0);

  const auto env = swell_from(swell, 100, 20000);
  EXPECT_EQ(env[0], 1.0);
  EXPECT_NEAR(env[340], 0.0, 1e-12);
  EXPECT_EQ(env.back(), 1.0);
}

}  // namespace
}  // namespace swelltest
