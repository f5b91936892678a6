// The block loops against the operators they stand for, bit for bit.
#include "signal_loops.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "operators/fast_atan.hpp"

namespace {

// The sample rate that every block loop and reference operator here is run at.
constexpr double RATE = 48000;

// One low-tone scenario: its block length, the cutoffs before and after the step in the last
// block, and one non-finite left sample in the middle block.
struct ToneCase {
  const char* name;
  std::size_t n;
  double cutoff_from, cutoff_to;  // Hz: the cutoff steps from one to the other halfway
  std::size_t bad_at;             // a sample that is not finite there (n: none)
  double bad;
};

// lowToneBlock filters both channels in place; the reference subtracts each sample's one-pole
// lowpass from the input, and the lowpass state y must match after each of the three blocks.
TEST(LowToneBlock, GivesTheOnePolesStepsBitForBit) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const ToneCase cases[] = {
      {"steady", 40, 60, 60, 40, 0},        {"steady, short", 5, 60, 60, 5, 0},
      {"moving", 37, 20, 100, 37, 0},       {"steady with NaN", 40, 80, 80, 21, nan},
      {"steady with inf", 33, 80, 80, 3, inf},
  };
  for (const ToneCase& c : cases) {
    SCOPED_TRACE(c.name);
    ops::OnePoleLowpass left, right, single_left, single_right;
    // All four filters start reset, so block loop and reference begin in one state.
    for (ops::OnePoleLowpass* p : {&left, &right, &single_left, &single_right}) p->reset();
    for (int block = 0; block < 3; ++block) {  // the first block takes up the cutoff
      std::vector<double> l(c.n), r(c.n), t(c.n);
      for (std::size_t i = 0; i < c.n; ++i) {
        // The 50 * block offset gives each block its own stretch of the sine and cosine.
        l[i] = std::sin(0.3 * double(i + 50 * block));
        r[i] = std::cos(0.17 * double(i + 50 * block)) - 0.25;
        // The cutoff steps only in the last block, at sample n / 2: 18 of 37 in "moving".
        t[i] = block == 2 && i >= c.n / 2 ? c.cutoff_to : c.cutoff_from;
      }
      // Only left takes the bad sample, in the middle block; right must still match its reference.
      if (block == 1 && c.bad_at < c.n) l[c.bad_at] = c.bad;
      std::vector<double> expect_l(c.n), expect_r(c.n);
      for (std::size_t i = 0; i < c.n; ++i) {
        expect_l[i] = l[i] - single_left.process(l[i], t[i], RATE);
        expect_r[i] = r[i] - single_right.process(r[i], t[i], RATE);
      }
      VORN::rotary::lowToneBlock(left, right, l.data(), r.data(), t.data(), c.n, RATE);
      for (std::size_t i = 0; i < c.n; ++i) {
        SCOPED_TRACE(testing::Message() << "block " << block << " sample " << i);
        // NaN never equals itself, so a NaN reference is checked with isnan.
        if (std::isnan(expect_l[i])) EXPECT_TRUE(std::isnan(l[i]));
        else EXPECT_EQ(l[i], expect_l[i]);
        EXPECT_EQ(r[i], expect_r[i]);
      }
      EXPECT_EQ(left.y, single_left.y);
      EXPECT_EQ(right.y, single_right.y);
    }
  }
}

// crossoverBlock splits both channels into low and high bands at once; the reference runs perform
// on one channel at a time, and filter state (last_input, low1, high3) must match after every
// block.
TEST(CrossoverBlock, GivesTheCrossoversStepsBitForBit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double f_from, f_to;  // Hz: the frequency steps from one to the other at sample `at`
    std::size_t at;
    double bad;  // a sample of the second block that is not finite (0: none)
  };
  for (const Case& c : {Case{"steady", 575, 575, 14, 0}, Case{"moving", 575, 900, 14, 0},
                        Case{"moving at the last sample", 575, 900, 28, 0},
                        Case{"steady with NaN", 300, 300, 14, nan},
                        Case{"steady with inf", 300, 300, 14, -inf}}) {
    SCOPED_TRACE(c.name);
    ops::Crossover left, right, single_left, single_right;
    for (ops::Crossover* x : {&left, &right, &single_left, &single_right}) x->reset();
    // 29 samples, so at = 28 moves the frequency on the block's last sample only.
    const std::size_t n = 29;
    for (int block = 0; block < 3; ++block) {  // the first block designs the filters
      std::vector<double> l(n), r(n), f(n);
      for (std::size_t i = 0; i < n; ++i) {
        l[i] = std::sin(0.3 * double(i + 40 * block));
        r[i] = std::cos(0.07 * double(i + 40 * block));
        f[i] = block == 2 && i >= c.at ? c.f_to : c.f_from;
      }
      // The bad value lands at right[11] of the middle block; a bad of 0 means none, so 0 itself
      // is never injected.
      if (block == 1 && c.bad != 0) r[11] = c.bad;
      std::vector<double> low_l(n), low_r(n), high_l(n), high_r(n);
      VORN::rotary::crossoverBlock(left, right, l.data(), r.data(), f.data(), low_l.data(),
                                   low_r.data(), high_l.data(), high_r.data(), n, RATE);
      std::vector<double> expect_low(n), expect_high(n);
      // The expect buffers are reused for the right channel; perform fills them completely each
      // time.
      single_left.perform(l.data(), f.data(), expect_low.data(), expect_high.data(), long(n),
                          RATE);
      EXPECT_EQ(low_l, expect_low);
      EXPECT_EQ(high_l, expect_high);
      single_right.perform(r.data(), f.data(), expect_low.data(), expect_high.data(), long(n),
                           RATE);
      EXPECT_EQ(low_r, expect_low);
      EXPECT_EQ(high_r, expect_high);
      EXPECT_EQ(right.last_input, single_right.last_input);
      EXPECT_EQ(right.low1, single_right.low1);
      EXPECT_EQ(left.high3, single_left.high3);
    }
  }
}

// restingCrossfadeBlock reports whether every position in x equals the fade's last one and writes
// both channels only then; otherwise the -1 fill must stay untouched.
TEST(RestingCrossfadeBlock, GivesTheCrossfadesStepsBitForBitWhileThePositionRests) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    double last, position;  // the fade's last position, and the block's
    std::size_t moved_at;   // a sample whose position differs (n: none)
  };
  const std::size_t n = 21;
  for (const Case& c : {Case{"rests", 0.3, 0.3, n}, Case{"rests at 1", 1, 1, n},
                        Case{"moves at the end", 0.3, 0.3, n - 1},
                        Case{"moves at the start", 0.3, 0.3, 0}, Case{"new position", 0.3, 0.6, n},
                        Case{"NaN", nan, nan, n}}) {
    SCOPED_TRACE(c.name);
    ops::EqualPowerCrossfade fade;
    // One step with zero inputs sets the fade's last position to c.last.
    fade.process(0, 0, c.last);
    std::vector<double> x(n, c.position), a0(n), a1(n), b0(n), b1(n);
    if (c.moved_at < n) x[c.moved_at] = 0.7;
    for (std::size_t i = 0; i < n; ++i) {
      a0[i] = std::sin(0.3 * double(i));
      // The 1e10 scale puts large values through the crossfade's gain.
      a1[i] = std::cos(0.2 * double(i)) * 1e10;
      b0[i] = 0.5 - std::sin(0.1 * double(i));
      b1[i] = -std::cos(0.4 * double(i));
    }
    std::vector<double> left(n, -1), right(n, -1);
    const bool rests = VORN::rotary::restingCrossfadeBlock(fade, x.data(), {a0.data(), a1.data()},
                                                           {b0.data(), b1.data()},
                                                           {left.data(), right.data()}, n);
    // 0.3 against 0.6, or a single 0.7 at the first or last sample, gives false; NaN against NaN
    // also gives false, since NaN never equals itself.
    EXPECT_EQ(rests, c.last == c.position && c.moved_at == n);
    // The reference is copied from fade after the block call and stepped over the left samples and
    // then the right ones.
    ops::EqualPowerCrossfade single = fade;
    for (std::size_t i = 0; i < n; ++i) {
      SCOPED_TRACE(testing::Message() << "sample " << i);
      const double l = single.process(a0[i], b0[i], x[i]);
      EXPECT_EQ(left[i], rests ? l : -1);
    }
    for (std::size_t i = 0; i < n; ++i) {
      SCOPED_TRACE(testing::Message() << "sample " << i);
      const double r = single.process(a1[i], b1[i], x[i]);
      EXPECT_EQ(right[i], rests ? r : -1);
    }
    // crossfadeAtRestBlock is compared only where the block rests, and must give the same samples
    // as the resting block.
    if (!rests) continue;
    std::vector<double> at_rest_left(n, -1), at_rest_right(n, -1);
    VORN::rotary::crossfadeAtRestBlock(fade, {a0.data(), a1.data()}, {b0.data(), b1.data()},
                                       {at_rest_left.data(), at_rest_right.data()}, n);
    EXPECT_EQ(at_rest_left, left);
    EXPECT_EQ(at_rest_right, right);
  }
}

// blendBlock gives a + c (b - a) per sample: index 6 extrapolates to -2 + 2 * 6 = 10, index 9 to 5
// - 1 * 1 = 4, and index 4 gives inf + -inf, a NaN.
TEST(BlendBlock, GivesTheBlendOfEachSampleBitForBit) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> a = {0.25, -1e300, 3, 0.1, inf, 7, -2, 0, 1e-300, 5, 0.3};
  const std::vector<double> b = {-0.5, 1e300, 3, 0.7, 1, -inf, 4, -0.0, 2, 6, 0.9};
  const std::vector<double> c = {0, 1, 0.5, 0.123, 0.3, 0.3, 2, 1, 0.75, -1, 0.999};
  std::vector<double> out(a.size());
  VORN::rotary::blendBlock(a.data(), b.data(), c.data(), out.data(), a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "sample " << i);
    const double expect = a[i] + c[i] * (b[i] - a[i]);
    // A NaN in the reference is checked with isnan, since EXPECT_EQ would never match it.
    if (std::isnan(expect)) EXPECT_TRUE(std::isnan(out[i]));
    else EXPECT_EQ(out[i], expect);
  }
}

// Both bands' tone stages in one loop against the operators' steps: steady and moving controls,
// a non-finite low-band sample, over three blocks (the first makes the coefficients).
TEST(ToneBlocks, GiveEachBandsToneStageBitForBit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double cutoff_to, gain_to;  // the low cutoff (Hz) and the shelf's gain from sample `at` on
    std::size_t at;             // of the last block (n: no change)
    double bad;                 // a low-band sample of the second block that is not finite (0: none)
  };
  const std::size_t n = 37;
  for (const Case& c : {Case{"steady", 60, 0.5, n, 0}, Case{"low moves", 90, 0.5, 20, 0},
                        Case{"shelf moves", 60, 0.3, 20, 0},
                        Case{"shelf moves at the last sample", 60, 0.3, n - 1, 0},
                        Case{"low NaN", 60, 0.5, n, nan}, Case{"low inf", 60, 0.5, n, inf}}) {
    SCOPED_TRACE(c.name);
    ops::OnePoleLowpass left, right, single_left, single_right;
    for (ops::OnePoleLowpass* p : {&left, &right, &single_left, &single_right}) p->reset();
    ops::FilterCoefficients generator, single_generator;
    // Both coefficient generators are prepared for blocks of n samples with the same flag, so
    // their state starts alike.
    for (ops::FilterCoefficients* g : {&generator, &single_generator}) g->prepare(long(n), true);
    ops::BiquadPair shelf, single_shelf;
    for (int block = 0; block < 3; ++block) {
      std::vector<double> ll(n), lr(n), lt(n), hl(n), hr(n), ht(n);
      for (std::size_t i = 0; i < n; ++i) {
        ll[i] = std::sin(0.3 * double(i + 50 * block));
        lr[i] = std::cos(0.17 * double(i + 50 * block)) - 0.25;
        hl[i] = std::sin(1.1 * double(i + 50 * block));
        hr[i] = 0.5 * std::cos(0.9 * double(i + 50 * block));
        const bool changed = block == 2 && i >= c.at;
        lt[i] = changed ? c.cutoff_to : 60;
        ht[i] = changed ? c.gain_to : 0.5;
      }
      // Only the low band's left channel gets the bad sample; both high-band channels must stay
      // equal to their reference.
      if (block == 1 && c.bad != 0) ll[7] = c.bad;
      std::vector<double> expect_ll(n), expect_lr(n), expect_hl(n), expect_hr(n);
      for (std::size_t i = 0; i < n; ++i) {
        expect_ll[i] = ll[i] - single_left.process(ll[i], lt[i], RATE);
        expect_lr[i] = lr[i] - single_right.process(lr[i], lt[i], RATE);
        ops::FilterCoefficients& g = single_generator;
        // Per sample, the reference makes a 3500 Hz high-shelf at gain ht and Q 1, then steps the
        // biquad pair over left and right together.
        g.step(3500, ht[i], 1, int(ops::FilterType::Highshelf), RATE);
        const ops::Lanes y = single_shelf.step(ops::Lanes{hl[i], hr[i]}, g.a0, g.a1, g.a2, g.b1,
                                               g.b2);
        expect_hl[i] = y[0];
        expect_hr[i] = y[1];
      }
      // Each band goes in as one aggregate: the lowpasses, buffers and cutoffs for the low band;
      // the coefficient generator, shelf, buffers, gains and 3500 Hz for the high band.
      VORN::rotary::toneBlocks({left, right, ll.data(), lr.data(), lt.data()},
                               {generator, shelf, hl.data(), hr.data(), ht.data(), 3500}, n,
                               RATE);
      for (std::size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(testing::Message() << "block " << block << " sample " << i);
        if (std::isnan(expect_ll[i])) EXPECT_TRUE(std::isnan(ll[i]));
        else EXPECT_EQ(ll[i], expect_ll[i]);
        EXPECT_EQ(lr[i], expect_lr[i]);
        EXPECT_EQ(hl[i], expect_hl[i]);
        EXPECT_EQ(hr[i], expect_hr[i]);
      }
      EXPECT_EQ(left.y, single_left.y);
      EXPECT_EQ(generator.a1, single_generator.a1);
      // hold is compared along with a1, so the generator's carried-over state matches as well as
      // its output.
      EXPECT_EQ(generator.hold, single_generator.hold);
      EXPECT_EQ(shelf.y1[1], single_shelf.y1[1]);
    }
  }
}

// One drive scenario: a single sample of either channel replaced by x, at index at.
struct DriveCase {
  const char* name;
  std::size_t at;  // the sample whose argument lies beyond 1 (n: none)
  int channel;     // 0 left, 1 right
  double x;        // that sample's input
};

// A quiet block takes the arctangent without the reciprocal; one argument beyond 1 (or not a
// number) in either channel, anywhere, takes the full one for the block.
TEST(DriveBlock, GivesTheArctangentOfEachSampleBitForBit) {
  constexpr std::size_t n = 37;
  const DriveCase cases[] = {
      {"within one", n, 0, 0},          {"right beyond at the end", n - 1, 1, 0.3},
      {"left beyond at the start", 0, 0, -0.4},  {"left NaN", 20, 0, std::nan("")},
      {"right infinite", 5, 1, -std::numeric_limits<double>::infinity()},
  };
  for (const DriveCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> in[2] = {std::vector<double>(n), std::vector<double>(n)};
    // R runs from 2 to 3.8 and G from 1 down to 0.64; with inputs of at most 0.1, R * x stays
    // under 0.38, within one. "right beyond at the end" gives 3.8 * 0.3 = 1.14.
    std::vector<double> R(n), G(n), out[2] = {std::vector<double>(n), std::vector<double>(n)};
    for (std::size_t i = 0; i < n; ++i) {
      in[0][i] = 0.1 * std::sin(0.3 * double(i)), in[1][i] = 0.1 * std::cos(0.2 * double(i));
      R[i] = 2 + 0.05 * double(i), G[i] = 1 - 0.01 * double(i);
    }
    if (c.at < n) in[c.channel][c.at] = c.x;
    VORN::rotary::driveBlock(in[0].data(), in[1].data(), R.data(), G.data(), out[0].data(),
                             out[1].data(), n);
    for (int k = 0; k < 2; ++k)
      for (std::size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(testing::Message() << "channel " << k << " sample " << i);
        // Compared as bit patterns, so NaN outputs match and +0 and -0 are told apart; each sample
        // must equal G * fast_atan(R * x).
        EXPECT_EQ(std::bit_cast<uint64_t>(out[k][i]),
                  std::bit_cast<uint64_t>(G[i] * ops::fast_atan(R[i] * in[k][i])));
      }
  }
}

}  // namespace
