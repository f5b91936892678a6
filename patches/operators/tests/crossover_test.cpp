/*
 * Checks ops::Crossover, which splits a signal into low and high bands at a per-sample frequency.
 * It checks each band 3 dB down at the split, bands summing to unit amplitude, where DC and the
 * Nyquist tone go, and frequency clamping. It also checks when coefficients are recomputed, that
 * non-finite input counts as zero, and that perform_pair() matches two single crossovers bit for
 * bit. Settled amplitudes are measured over the second half of each run.
 */
#include "operators/crossover.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double RATE = 48000;

struct Split {
  std::vector<double> low, high;
};

// n samples of x through a fresh crossover held at f Hz.
Split split(const std::vector<double>& x, double f) {
  ops::Crossover c;
  c.reset();
  // A constant frequency for every sample of the block.
  const std::vector<double> freq(x.size(), f);
  Split s{std::vector<double>(x.size()), std::vector<double>(x.size())};
  c.perform(x.data(), freq.data(), s.low.data(), s.high.data(), long(x.size()), RATE);
  return s;
}

std::vector<double> sine(double hz, std::size_t n) {
  std::vector<double> x(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = std::sin(2 * std::numbers::pi * hz * double(i) / RATE);
  return x;
}

// Amplitude of a settled sine: the RMS over the second half, times sqrt(2).
double peak(const std::vector<double>& y) {
  double sum = 0;
  for (std::size_t i = y.size() / 2; i < y.size(); ++i) sum += y[i] * y[i];
  // RMS times sqrt(2) is a sine's peak; for 24000 samples the second half is 12000 samples.
  return std::sqrt(2 * sum / double(y.size() - y.size() / 2));
}

TEST(Crossover, EachBandIsThreeDecibelsDownAtTheSplit) {
  for (double f : {100.0, 800.0, 2000.0}) {
    SCOPED_TRACE(f);
    // Half a second at 48 kHz, with the tone and the split at the same frequency.
    const Split s = split(sine(f, 24000), f);
    // -3.01 dB is half the power in each band.
    EXPECT_NEAR(20 * std::log10(peak(s.low)), -3.01, 0.02);
    EXPECT_NEAR(20 * std::log10(peak(s.high)), -3.01, 0.02);
  }
}

TEST(Crossover, BandsSumToAnAllpass) {
  for (double hz : {50.0, 400.0, 800.0, 1600.0, 9000.0}) {
    SCOPED_TRACE(hz);
    // The split stays at 800 Hz while the tone moves below and above it; the sum keeps an
    // amplitude of 1 within 1e-3.
    const Split s = split(sine(hz, 24000), 800);
    std::vector<double> sum(s.low.size());
    for (std::size_t i = 0; i < sum.size(); ++i) sum[i] = s.low[i] + s.high[i];
    EXPECT_NEAR(peak(sum), 1.0, 1e-3);
  }
}

TEST(Crossover, DcGoesLowAndTheNyquistToneGoesHighInverted) {
  // A tenth of a second of DC settles entirely into the low band.
  const Split dc = split(std::vector<double>(4800, 1.0), 800);
  EXPECT_NEAR(dc.low.back(), 1.0, 1e-9);
  EXPECT_NEAR(dc.high.back(), 0.0, 1e-9);
  std::vector<double> alternating(4800);
  for (std::size_t i = 0; i < alternating.size(); ++i) alternating[i] = i % 2 ? -1.0 : 1.0;
  const Split ny = split(alternating, 800);
  // At the Nyquist tone the high band carries the input with its sign flipped.
  EXPECT_NEAR(ny.high.back(), -alternating.back(), 1e-9);
  EXPECT_NEAR(ny.low.back(), 0.0, 1e-9);
}

TEST(Crossover, ClampsTheFrequencyToOneHertzAndHalfTheRate) {
  ops::Crossover a, b;
  // 30000 Hz lies above the 24000 Hz half rate, so it gives the coefficients of 24000 Hz.
  a.design(30000, RATE);
  b.design(24000, RATE);
  EXPECT_EQ(a.c1, b.c1);
  EXPECT_EQ(a.high_gain, b.high_gain);
  EXPECT_EQ(a.last_frequency, 30000);  // kept as received
  // 0.2 Hz is raised to 1 Hz.
  a.design(0.2, RATE);
  b.design(1, RATE);
  EXPECT_EQ(a.low_gain, b.low_gain);
}

TEST(Crossover, RecomputesOnlyWhenTheFrequencyMovesOrAfterReset) {
  ops::Crossover c;
  c.reset();
  const double x[2] = {1, 0}, f[2] = {800, 800};
  double low[2], high[2];
  c.perform(x, f, low, high, 2, RATE);
  // After the first sample at 800 Hz no recomputation is pending.
  EXPECT_FALSE(c.recompute);
  c.c1 = 0;  // a stale coefficient stays while the frequency holds
  c.perform(x, f, low, high, 1, RATE);
  EXPECT_EQ(c.c1, 0);
  // reset() makes the next perform() recompute, even at the same frequency.
  c.reset();
  c.perform(x, f, low, high, 1, RATE);
  EXPECT_NE(c.c1, 0);
}

}  // namespace

namespace {

TEST(Crossover, ANonFiniteSampleCountsAsSilence) {
  const std::vector<double> x = {1, NAN, INFINITY, 0, 0};
  std::vector<double> y = x;
  // In the reference input the NaN and the infinity are replaced by 0; the outputs must be equal
  // element for element.
  y[1] = y[2] = 0;
  const Split a = split(x, 800), b = split(y, 800);
  EXPECT_EQ(a.low, b.low);
  EXPECT_EQ(a.high, b.high);
}

}  // namespace

namespace {

// Both channels side by side give each channel's own steps, bit for bit: at a held frequency
// (the vector form), at a moving one, and with non-finite samples.
TEST(Crossover, PerformPairGivesEachChannelsStepsBitForBit) {
  struct Case {
    const char* name;
    double f_from, f_to;
  };
  // Block 0 holds 800 Hz in both cases; in the moving case each later block then sweeps from 300
  // to 1200 Hz.
  for (const Case c : {Case{"held", 800, 800}, Case{"moving", 300, 1200}}) {
    SCOPED_TRACE(c.name);
    ops::Crossover left, right, left_alone, right_alone;
    for (ops::Crossover* x : {&left, &right, &left_alone, &right_alone}) x->reset();
    const long n = 64;
    for (int block = 0; block < 3; ++block) {
      std::vector<double> xl(n), xr(n), f(n);
      for (long i = 0; i < n; ++i) {
        xl[i] = std::sin(0.3 * double(i + block * n));
        xr[i] = std::cos(0.11 * double(i + block * n));
        f[i] = block == 0 ? 800 : c.f_from + (c.f_to - c.f_from) * double(i) / double(n);
      }
      // Each channel gets a non-finite sample at a different place.
      xl[5] = NAN;
      xr[9] = -INFINITY;
      std::vector<double> low_l(n), low_r(n), high_l(n), high_r(n);
      ops::Crossover::perform_pair(left, right, xl.data(), xr.data(), f.data(), low_l.data(),
                                   low_r.data(), high_l.data(), high_r.data(), n, RATE);
      std::vector<double> el(n), er(n), hl(n), hr(n);
      left_alone.perform(xl.data(), f.data(), el.data(), hl.data(), n, RATE);
      right_alone.perform(xr.data(), f.data(), er.data(), hr.data(), n, RATE);
      // The vectors compare element by element with exact equality.
      ASSERT_EQ(low_l, el) << block;
      ASSERT_EQ(low_r, er) << block;
      ASSERT_EQ(high_l, hl) << block;
      ASSERT_EQ(high_r, hr) << block;
      // Spot checks that the state the pair leaves matches that of the single crossovers.
      EXPECT_EQ(left.last_input, left_alone.last_input);
      EXPECT_EQ(right.x3, right_alone.x3);
    }
  }
}

}  // namespace
