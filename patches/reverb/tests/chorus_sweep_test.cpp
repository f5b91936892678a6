// The chorus's swept delays give the frame-by-frame steps of the phase ramp, the triangles and
// the slides, bit for bit: plain sweeps, phases at and past the ramp's ends, steps of a cycle or
// more either way, non-finite rates and states, blocks of any length.
#include "chorus_sweep.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "operators/triangle.hpp"
#include "same_bits.hpp"

namespace {

constexpr double RATE = 48000;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

struct Sweep {
  ops::PhaseRamp ramp;
  ops::Slide left, right;
};

// The frames one at a time, as the operators step.
void stepped(Sweep& s, double rate, double* delayL, double* delayR, long n) {
  for (long i = 0; i < n; ++i) {
    const double p = s.ramp.next(-1, rate);
    delayL[i] = s.left.step(100 * ops::triangle(p));
    delayR[i] = s.right.step(100 * ops::triangle(p + 0.5));
  }
}

TEST(ChorusSweep, MatchesTheOperatorsFrameByFrame) {
  struct Case {
    double rate, phase, yL, yR;
  };
  const Case cases[] = {
      {2, 0, 0, 0},        {0.5, 0.3, 40, 60},  {2, 0.999, 99, 1},   {2, 1, 0, 0},
      {2, -0.0, -0.0, 0},  {-3, 0.2, 10, 20},   {0, 0.5, 50, 50},    {24000, 0.25, 0, 0},
      {48000, 0.75, 3, 4}, {-48000, 0.1, 0, 0}, {36000, 0.7, 0, 0},  {91000, 0.6, 0, 0},
      {150000, 0.1, 0, 0}, {2, 1.7, 0, 0},      {2, -0.6, 0, 0},     {2, 2, 0, 0},
      {2, -1, 0, 0},       {2, 5.25, 0, 0},     {-91000, 0.4, 0, 0}, {2, -7.5, 0, 0},
      {2, 2.7, 0, 0},      {2, -1.3, 0, 0},     {NaN, 0.3, 0, 0},    {INF, 0.3, 0, 0},
      {2, NaN, 5, 5},      {2, 0.4, NaN, 7},    {2, 0.4, INF, -INF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rate " << c.rate << " phase " << c.phase << " slides "
                                    << c.yL << ", " << c.yR);
    Sweep fast, slow;
    for (Sweep* s : {&fast, &slow}) {
      s->ramp.prepare(RATE);
      s->ramp.phase = c.phase;
      s->left.y = c.yL;
      s->right.y = c.yR;
    }
    for (long n : {128L, 1L, 7L, 1000L, 64L, 3L}) {
      std::vector<double> fastL(n), fastR(n), slowL(n), slowR(n);
      VORN::reverb::sweep_delays(fast.ramp, fast.left, fast.right, c.rate, fastL.data(),
                                 fastR.data(), VORN::Index(n));
      stepped(slow, c.rate, slowL.data(), slowR.data(), n);
      for (long i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(same_bits(fastL[i], slowL[i])) << fastL[i] << " " << slowL[i];
        ASSERT_TRUE(same_bits(fastR[i], slowR[i])) << fastR[i] << " " << slowR[i];
      }
      ASSERT_TRUE(same_bits(fast.ramp.phase, slow.ramp.phase));
      ASSERT_TRUE(same_bits(fast.left.y, slow.left.y));
      ASSERT_TRUE(same_bits(fast.right.y, slow.right.y));
    }
  }
}

// The sweep with the dry pair beside it gives the sweep alone, 0.0 + each input, and the inputs'
// marks: loud samples (both signs, and the largest finite one), -0, infinities and NaN. Blocks of
// eight frames and more, and of fewer.
TEST(ChorusSweep, PassingTheDryPairAddsItsOwnSteps) {
  const double big = std::numeric_limits<double>::max();
  const double odd[] = {-0.0, 0.0, 0x1p1023, -0x1.8p1023, big, 0x1p1022, -INF, NaN, 1e-310};
  for (const long n : {67L, 8L, 5L})
    for (const double rate : {2.0, 150000.0})
      for (int oddAt = -1; oddAt < 2 * 9; ++oddAt) {
        SCOPED_TRACE(testing::Message()
                     << "frames " << n << " rate " << rate << " odd sample " << oddAt);
        Sweep fast, slow;
        for (Sweep* s : {&fast, &slow}) s->ramp.prepare(RATE), s->ramp.phase = 0.3;
        std::vector<double> in[2], out[2], delay[2], slowDelay[2];
        for (int k = 0; k < 2; ++k) {
          in[k].resize(n), out[k].resize(n), delay[k].resize(n), slowDelay[k].resize(n);
          for (long i = 0; i < n; ++i) in[k][i] = std::sin(0.1 * double(i + 50 * k)) - 0.5;
        }
        if (oddAt >= 0) in[oddAt % 2][(oddAt * 7) % n] = odd[oddAt / 2];
        const VORN::reverb::DryPair dry = {{in[0].data(), in[1].data()},
                                           {out[0].data(), out[1].data()}};
        const VORN::reverb::InputMarks marks = VORN::reverb::sweep_delays_passing(
            fast.ramp, fast.left, fast.right, rate, delay[0].data(), delay[1].data(), dry, n);
        VORN::reverb::sweep_delays(slow.ramp, slow.left, slow.right, rate, slowDelay[0].data(),
                                   slowDelay[1].data(), n);
        bool loud = false, negativeZero = false;
        for (int k = 0; k < 2; ++k)
          for (long i = 0; i < n; ++i) {
            SCOPED_TRACE(testing::Message() << "channel " << k << " frame " << i);
            ASSERT_TRUE(same_bits(delay[k][i], slowDelay[k][i]));
            ASSERT_TRUE(same_bits(out[k][i], 0.0 + in[k][i]));
            const double x = in[k][i];
            loud = loud || (std::isfinite(x) && std::fabs(x) >= 0x1p1023);
            negativeZero = negativeZero || (x == 0 && std::signbit(x));
          }
        EXPECT_EQ(marks.loud, loud);
        EXPECT_EQ(marks.negativeZero, negativeZero);
        ASSERT_TRUE(same_bits(fast.ramp.phase, slow.ramp.phase));
        ASSERT_TRUE(same_bits(fast.left.y, slow.left.y));
        ASSERT_TRUE(same_bits(fast.right.y, slow.right.y));
      }
}

}  // namespace
