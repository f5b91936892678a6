// The rotors through the whole patch: the speed of the amplitude modulation each band gets
// from "rate" and its multiplier, and the quarter turn between the channels.
#include <gtest/gtest.h>

#include "rotary_host.hpp"

namespace rotary_test {
namespace {

// Envelope of y: RMS over one period of the 200 Hz test tone, every 24 samples.
constexpr std::size_t HOP = 24, WINDOW = 240;
Signal envelope(const Signal& y) {
  Signal env;
  for (std::size_t at = 0; at + WINDOW <= y.size(); at += HOP) {
    double sum = 0;
    for (std::size_t i = at; i < at + WINDOW; ++i) sum += y[i] * y[i];
    env.push_back(std::sqrt(sum / WINDOW));
  }
  return env;
}

struct Modulation {
  double hz = 0;
  double depth = 0;           // 1 - min / max
  std::vector<double> rises;  // times (s) of the upward crossings of the middle level
};

// The envelope's modulation after the first half second.
Modulation modulation(const Signal& y) {
  const Signal env = envelope(y);
  const std::size_t from = std::size_t(0.5 * RATE / HOP);
  double lo = 1e9, hi = 0;
  for (std::size_t k = from; k < env.size(); ++k)
    lo = std::fmin(lo, env[k]), hi = std::fmax(hi, env[k]);
  Modulation m;
  m.depth = 1 - lo / hi;
  const double middle = (lo + hi) / 2;
  for (std::size_t k = from + 1; k < env.size(); ++k)
    if (env[k - 1] < middle && env[k] >= middle) {
      const double f = (middle - env[k - 1]) / (env[k] - env[k - 1]);
      m.rises.push_back((double(k - 1) + f) * HOP / RATE);
    }
  if (m.rises.size() > 1) m.hz = double(m.rises.size() - 1) / (m.rises.back() - m.rises.front());
  return m;
}

struct Band {
  Param pan, multiplier;
  double balance, xover;
};
constexpr Band LOW = {PANLOW, RATELOW, -100, 100};
constexpr Band HIGH = {PANHIGH, RATEHIGH, 100, 0};

// Left and right outputs of a 200 Hz tone through one band's rotor.
std::vector<Signal> play(const Band& band, double rate, double multiplier, double pan,
                         double seconds) {
  RotaryHost r;
  r.settle();
  r.set(MIX, 100);
  r.set(XOVER, band.xover);
  r.set(BALANCE, band.balance);
  r.set(band.pan, pan);
  r.set(RATE_PCT, rate);
  r.set(band.multiplier, multiplier);
  const Signal x = sine(200, std::size_t(seconds * RATE));
  return r.run(x, x);
}

struct Speed {
  double rate, multiplier, factor;
};
constexpr Speed SPEEDS[] = {{100, 4, 1}, {50, 4, 1}, {50, 0, 0.25}, {50, 8, 4.0 / 3}};

TEST(RotaryRotor, ModulatesEachBandAtTheRateTimesItsMultiplier) {
  for (const Band& band : {LOW, HIGH}) {
    for (const Speed& s : SPEEDS) {
      SCOPED_TRACE(testing::Message() << (&band == &LOW ? "low" : "high") << " rate " << s.rate
                                      << " multiplier " << s.multiplier);
      const double expected = (0.125 + 15.875 * (s.rate / 100) * (s.rate / 100)) * s.factor;
      const Modulation m = modulation(play(band, s.rate, s.multiplier, 100, 4)[0]);
      EXPECT_NEAR(m.hz, expected, 0.01 * expected);
      EXPECT_GT(m.depth, 0.95);
    }
  }
}

// Where the right envelope rises in the left one's cycle, in turns (0..1).
double right_after_left(const std::vector<Signal>& out) {
  const Modulation left = modulation(out[0]), right = modulation(out[1]);
  const double period = 1 / left.hz;
  double t = right.rises.back() - left.rises.back();
  t = t / period - std::floor(t / period);
  return t;
}

TEST(RotaryRotor, TheRightChannelLagsAQuarterTurnOrLeadsAtNegativePan) {
  for (const Band& band : {LOW, HIGH}) {
    SCOPED_TRACE(&band == &LOW ? "low" : "high");
    EXPECT_NEAR(right_after_left(play(band, 50, 4, 100, 2)), 0.25, 0.02);
    EXPECT_NEAR(right_after_left(play(band, 50, 4, 0.5, 2)), 0.25, 0.02);
    EXPECT_NEAR(right_after_left(play(band, 50, 4, -100, 2)), 0.75, 0.02);
  }
}

}  // namespace
}  // namespace rotary_test

namespace rotary_test {
namespace {

TEST(RotaryRotor, ReadsACosineTableTheRunnerShortenedWithinItsLength) {
  RotaryHost r;
  r.settle();
  r.set(MIX, 100);
  r.set(PANLOW, 100);
  r.set(PANHIGH, -100);
  double* lent = r.host().replace_data(0, 100, 1);
  ASSERT_NE(lent, nullptr);
  for (int i = 0; i < 100; ++i) lent[i] = std::cos(2 * std::numbers::pi * i / 100);
  const Signal x = sine(200, 9600);
  for (const Signal& y : r.run(x, x))
    for (double v : y) ASSERT_TRUE(std::isfinite(v));
}

}  // namespace
}  // namespace rotary_test
