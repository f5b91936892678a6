// The resting tail's one loop (tone stages, balance, colour) against the operators' steps
// sample by sample, bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "signal_loops.hpp"

namespace {

using VORN::Index;

constexpr double RATE = 48000;
constexpr double SHELF_HZ = 3500;
constexpr int HIGHSHELF = int(ops::FilterType::Highshelf);
// The colour's three filters (dip, peak, shelf): stable, with coefficients of every sign.
constexpr double DIP[5] = {0.93, -1.71, 0.82, -1.71, 0.75};
constexpr double PEAK[5] = {1.12, -1.52, 0.61, -1.52, 0.73};
constexpr double TOP[5] = {0.71, -0.43, 0.18, -0.61, 0.07};
constexpr double GAIN = 1.4;
constexpr double BLEND = 0.8;
constexpr double BALANCE = 0.37;  // the crossfade's resting position

uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }
std::vector<uint64_t> bits(const std::vector<double>& x) {
  std::vector<uint64_t> v;
  for (double d : x) v.push_back(bits(d));
  return v;
}

// Every stage's state, the low band's one-poles and the high band's shelf (with its
// generator), then the colour's filters.
struct Tail {
  ops::OnePoleLowpass left, right;
  ops::FilterCoefficients generator;
  ops::BiquadPair shelf, dip, peak, top;

  Tail() {
    left.reset();
    right.reset();
    generator.prepare(64, true);
  }
  // The stages one by one, sample by sample: the tone stages, the balance, the equaliser and
  // the blend towards it.
  void steps(const std::vector<double> (&in)[4], const std::vector<double> (&t)[2],
             std::vector<double> (&out)[2]) {
    ops::EqualPowerCrossfade fade;
    fade.process(0, 0, BALANCE);
    for (std::size_t i = 0; i < in[0].size(); ++i) {
      const double lowLeft = in[0][i] - left.process(in[0][i], t[0][i], RATE);
      const double lowRight = in[1][i] - right.process(in[1][i], t[0][i], RATE);
      generator.step(SHELF_HZ, t[1][i], 1, HIGHSHELF, RATE);
      const ops::FilterCoefficients& g = generator;
      const ops::Lanes high = shelf.step(ops::Lanes{in[2][i], in[3][i]}, g.a0, g.a1, g.a2, g.b1,
                                         g.b2);
      double x[2] = {fade.process(lowLeft, high[0], BALANCE),
                     fade.process(lowRight, high[1], BALANCE)};
      const double a[2] = {x[0], x[1]};
      dip.step(x, DIP[0], DIP[1], DIP[2], DIP[3], DIP[4]);
      peak.step(x, PEAK[0], PEAK[1], PEAK[2], PEAK[3], PEAK[4]);
      top.step(x, TOP[0], TOP[1], TOP[2], TOP[3], TOP[4]);
      for (int k = 0; k < 2; ++k) out[k][i] = a[k] + BLEND * (x[k] * GAIN - a[k]);
    }
  }
  bool restingLoop(std::vector<double> (&in)[4], const std::vector<double> (&t)[2],
                   std::vector<double> (&out)[2]) {
    ops::EqualPowerCrossfade fade;
    fade.process(0, 0, BALANCE);
    return VORN::rotary::restingTailBlock(
        {left, right, in[0].data(), in[1].data(), t[0].data()},
        {generator, shelf, in[2].data(), in[3].data(), t[1].data(), SHELF_HZ}, fade.gains,
        {dip, peak, top, DIP, PEAK, TOP, GAIN, BLEND}, out[0].data(), out[1].data(),
        Index(out[0].size()), RATE);
  }
  // Every value of the state, for comparing two tails.
  std::vector<uint64_t> state() const {
    std::vector<uint64_t> v = {bits(left.y), bits(right.y), bits(left.a), bits(right.b),
                               bits(generator.a1), bits(generator.b2), uint64_t(generator.hold)};
    for (const ops::BiquadPair* p : {&shelf, &dip, &peak, &top})
      for (ops::Lanes l : {p->x1, p->x2, p->y1, p->y2}) v.insert(v.end(), {bits(l[0]), bits(l[1])});
    return v;
  }
};

// Three blocks: the first makes the coefficients (the loop declines it), the others rest
// unless the case moves a control or puts a sample that is not finite into the low band.
TEST(RestingTailBlock, GivesTheStagesStepsBitForBit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::size_t n;
    double cutoff_to, gain_to;  // the low cutoff (Hz) and the shelf's gain from sample `at` on
    std::size_t at;             // of the last block (n: no change)
    double bad;                 // a low-band sample of the second block (0: none)
  };
  for (const Case& c : {Case{"rests", 37, 60, 0.5, 37, 0}, Case{"rests, short", 5, 60, 0.5, 5, 0},
                        Case{"rests, one sample", 1, 60, 0.5, 1, 0},
                        Case{"low moves", 37, 90, 0.5, 20, 0},
                        Case{"shelf moves at the last sample", 37, 60, 0.3, 36, 0},
                        Case{"low NaN", 37, 60, 0.5, 37, nan},
                        Case{"low inf", 9, 60, 0.5, 9, -inf}}) {
    SCOPED_TRACE(c.name);
    const std::size_t n = c.n;
    Tail loop, single;
    for (int block = 0; block < 3; ++block) {
      SCOPED_TRACE(testing::Message() << "block " << block);
      std::vector<double> in[4], t[2] = {std::vector<double>(n), std::vector<double>(n)};
      for (auto& x : in) x.resize(n);
      for (std::size_t i = 0; i < n; ++i) {
        const double k = double(i + 50 * block);
        in[0][i] = std::sin(0.3 * k), in[1][i] = std::cos(0.17 * k) - 0.25;
        in[2][i] = std::sin(1.1 * k), in[3][i] = 0.5 * std::cos(0.9 * k);
        const bool changed = block == 2 && i >= c.at;
        t[0][i] = changed ? c.cutoff_to : 60;
        t[1][i] = changed ? c.gain_to : 0.5;
      }
      if (block == 1 && c.bad != 0) in[0][n / 2] = c.bad;
      const std::vector<double> given[4] = {in[0], in[1], in[2], in[3]};
      std::vector<double> expect[2] = {std::vector<double>(n), std::vector<double>(n)};
      single.steps(given, t, expect);

      const std::vector<uint64_t> before = loop.state();
      std::vector<double> out[2] = {std::vector<double>(n), std::vector<double>(n)};
      const bool rests =
          block > 0 && !(block == 1 && c.bad != 0) && !(block == 2 && c.at < n);
      ASSERT_EQ(loop.restingLoop(in, t, out), rests);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(bits(in[k]), bits(given[k]));  // the inputs are left
      if (!rests) {
        EXPECT_EQ(loop.state(), before);  // nothing changed: the stages one by one follow
        loop.steps(given, t, out);
      }
      for (int k = 0; k < 2; ++k) EXPECT_EQ(bits(out[k]), bits(expect[k])) << "channel " << k;
      EXPECT_EQ(loop.state(), single.state());
    }
  }
}

}  // namespace
