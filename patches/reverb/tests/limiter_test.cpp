// The limiter's block form gives its sample-by-sample form's results bit for bit: whole-scale
// peaks and NaN or infinite input, blocks of any length, rates with a fractional look-ahead,
// and rings too short for the block form.
#include "operator_blocks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// A limiter whose two lines have their own rings of `frames` frames, between NaN that a read
// past either end of a ring would bring in.
struct Rings {
  static constexpr std::size_t GUARD = 256;
  std::vector<double> storage[2];
  Rings(VORN::reverb::Limiter& limiter, double rate, int64_t frames) {
    for (int k = 0; k < 2; ++k) {
      storage[k].assign(std::size_t(frames) + 2 * GUARD, NaN);
      std::fill_n(storage[k].begin() + GUARD, frames, 0.0);
      limiter.line[k].max_delay = VORN::reverb::Limiter::max_delay_for(rate);
      limiter.line[k].bind(storage[k].data() + GUARD, frames);
    }
  }
};

bool same_bits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void expect_same_state(const VORN::reverb::Limiter& a, const VORN::reverb::Limiter& b) {
  for (double VORN::reverb::Limiter::*field :
       {&VORN::reverb::Limiter::s1, &VORN::reverb::Limiter::s2, &VORN::reverb::Limiter::g,
        &VORN::reverb::Limiter::hold})
    EXPECT_TRUE(same_bits(a.*field, b.*field));
  for (int k = 0; k < 2; ++k) {
    EXPECT_TRUE(same_bits(a.previous_in[k], b.previous_in[k]));
    EXPECT_TRUE(same_bits(a.previous_out[k], b.previous_out[k]));
    EXPECT_EQ(a.line[k].write, b.line[k].write);
    EXPECT_EQ(a.line[k].previous_write, b.line[k].previous_write);
    EXPECT_EQ(
        std::memcmp(a.line[k].ring, b.line[k].ring, std::size_t(a.line[k].frames) * sizeof(double)),
        0);
  }
}

// Runs one block through the block form and the same input sample by sample through the
// plain limiter; outputs and every state must agree bit for bit.
void expect_block_matches_samples(VORN::reverb::Limiter& block, VORN::reverb::Limiter& plain,
                                  const std::vector<double>& x1, const std::vector<double>& x2,
                                  double rate) {
  const std::size_t n = x1.size();
  std::vector<double> y1(n), y2(n);
  VORN::reverb::limiter_block(block, x1.data(), x2.data(), y1.data(), y2.data(), n, rate);
  const auto k = VORN::reverb::Limiter::coefficients(rate);
  for (std::size_t i = 0; i < n; ++i) {
    double want1, want2;
    plain.process_sample(x1[i], x2[i], want1, want2, k);
    ASSERT_TRUE(same_bits(y1[i], want1)) << i;
    ASSERT_TRUE(same_bits(y2[i], want2)) << i;
  }
  expect_same_state(block, plain);
}

struct Case {
  double rate;
  int64_t frames;  // ring size; 128 at 48 kHz is too short for the block form, and at
                   // 500 Hz the look-ahead is under one sample
};
constexpr Case CASES[] = {{48000, 8192}, {44100, 8192}, {96000, 16384},
                          {22050, 4096}, {48000, 128},  {500, 256}};

TEST(Limiter, BlocksMatchTheSampleBySampleForm) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.frames << " frames");
    VORN::reverb::Limiter block, plain;
    Rings block_rings(block, c.rate, c.frames), plain_rings(plain, c.rate, c.frames);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> noise(-1, 1);
    int count = 0;
    for (std::size_t n : {1u, 7u, 128u, 300u, 64u, 129u, 1000u, 33u, 128u, 5000u}) {
      SCOPED_TRACE(testing::Message() << "block " << count << " of " << n);
      std::vector<double> x1(n), x2(n);
      for (std::size_t i = 0; i < n; ++i) {
        const double level = count % 3 == 1 ? 4 : 0.3;  // peaks well over the ceiling
        x1[i] = level * noise(random);
        x2[i] = level * noise(random);
      }
      if (count == 3) x1[5] = NaN, x2[6] = INF, x2[7] = -INF;
      expect_block_matches_samples(block, plain, x1, x2, c.rate);
      if (HasFatalFailure()) return;
      ++count;
    }
  }
}

// Seconds of quiet input bring the gain to rest (target 1, smoothers settled), where the
// block form skips the gain's steps and runs the blockers bare; a peak over the ceiling in the
// middle of a later chunk must still start a reduction on its own sample, and a sample that
// is not finite (or a step that overflows) must still be zeroed by the blockers. Blocks of 128
// frames and some of other lengths (parts of chunks and of their strips).
TEST(Limiter, ARestingGainMatchesTheSampleBySampleForm) {
  constexpr double RATE = 48000;
  VORN::reverb::Limiter block, plain;
  Rings block_rings(block, RATE, 8192), plain_rings(plain, RATE, 8192);
  std::mt19937 random(5);
  std::uniform_real_distribution<double> noise(-0.5, 0.5);
  for (int count = 0; count < 1510; ++count) {
    SCOPED_TRACE(testing::Message() << "block " << count);
    // The last blocks at another rate: the coefficients follow it.
    const double rate = count < 1500 ? RATE : 96000;
    const std::size_t n = count % 5 == 2 ? 300 : count % 5 == 4 ? 45 : 128;
    std::vector<double> x1(n), x2(n);
    for (std::size_t i = 0; i < n; ++i) x1[i] = noise(random), x2[i] = noise(random);
    if (count == 1200) {
      EXPECT_EQ(block.g, 1);  // at rest by now
      EXPECT_TRUE(same_bits(block.s1, plain.s1));
      x2[70] = 3;  // a peak mid-chunk
    }
    if (count == 1350) {
      EXPECT_EQ(block.g, 1);
      x1[100] = -3;  // one on the other channel, late in the chunk
    }
    // At rest again: samples that are not finite, and finite ones whose blocked step
    // overflows, must reach the blockers' guard.
    if (count == 1400) {
      EXPECT_EQ(block.g, 1);
      x1[3] = NaN, x2[9] = INF, x1[10] = -INF, x1[127] = NaN;
    }
    if (count == 1401) x2[20] = -INF;
    if (count == 1450) x1[40] = 1.5e308, x1[41] = -1.5e308;
    expect_block_matches_samples(block, plain, x1, x2, rate);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
