// Silence after sound: the voice's decaying states reach exactly 0 and never pass through
// subnormal numbers, which would cost many times a normal operation.
#include <gtest/gtest.h>

#include <cmath>

#include "operators/adsr.hpp"
#include "operators/ladder_filter.hpp"

namespace {

bool subnormal(double v) {
  return std::fpclassify(v) == FP_SUBNORMAL;
}

// Resonances below self-oscillation (which rings on in silence); at 8 kHz the one-second DC
// tracker falls below the flush threshold within the run.
TEST(LadderSilence, StatesFallToZeroWithoutSubnormals) {
  constexpr double SR = 8000;
  struct Case {
    double cutoff_hz, k;
  };
  constexpr Case CASES[] = {{20, 0.25}, {1000, 0.25}, {1000, 3.5}, {3900, 2.65}, {4000, 0.25}};
  for (const Case c : CASES) {
    SCOPED_TRACE(c.cutoff_hz);
    SCOPED_TRACE(c.k);
    ops::LadderFilter ladder;
    double y = 0;
    long subnormals = 0;
    for (long i = 0; i < long(SR) * 80; ++i) {
      // A tenth of a second of a loud 110 Hz saw, then silence.
      const double x = i < long(SR) / 10 ? 1.5 * (2 * std::fmod(i * 110 / SR, 1.0) - 1) : 0;
      ladder.perform(&x, &c.cutoff_hz, c.k, &y, 1, SR);
      for (double s : {ladder.s1, ladder.s2, ladder.s3, ladder.s4, ladder.dc, y})
        subnormals += subnormal(s);
    }
    EXPECT_EQ(subnormals, 0);
    for (double s : {ladder.s1, ladder.s2, ladder.s3, ladder.s4, ladder.dc, y}) EXPECT_EQ(s, 0);
  }
}

// The 20 ms sustain smoother approaching a sustain of 0 after a note at full sustain.
TEST(EnvelopeSilence, SustainSmootherFallsToZeroWithoutSubnormals) {
  constexpr double SR = 48000;
  ops::Adsr env;
  env.decay_ms = 10;
  env.release_ms = 10;
  env.sustain = 1;
  for (int i = 0; i < 4800; ++i) env.next(env.begin_block(SR), 1, 5, SR);
  env.sustain = 0;
  const ops::Adsr::Block block = env.begin_block(SR);
  long subnormals = 0;
  for (long i = 0; i < long(SR) * 20; ++i) {
    const double out = env.next(block, 0, 5, SR);
    subnormals += subnormal(env.smoothed_sustain) + subnormal(out);
  }
  EXPECT_EQ(subnormals, 0);
  EXPECT_EQ(env.smoothed_sustain, 0);
}

}  // namespace
