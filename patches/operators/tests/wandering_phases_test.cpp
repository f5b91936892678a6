#include "operators/wandering_phases.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

uint64_t bits(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// Two channels' random ramps and phase ramps, seeded and prepared alike.
struct Channels {
  ops::RandomRamp random[2];
  ops::PhaseRamp phase[2];

  explicit Channels(double rate) {
    random[0].seed(1234.5);
    random[1].seed(6789.25);
    for (int k = 0; k < 2; ++k) random[k].prepare(rate), phase[k].prepare(rate);
  }
};

bool same(const ops::RandomRamp& a, const ops::RandomRamp& b) {
  return bits(a.phase) == bits(b.phase) && bits(a.last_phase) == bits(b.last_phase) &&
         bits(a.start) == bits(b.start) && bits(a.target) == bits(b.target) &&
         bits(a.output) == bits(b.output) && std::memcmp(a.state, b.state, sizeof a.state) == 0;
}

// Blocks of both channels against next() sample by sample, bit for bit, phases and operators
// alike, from ordinary and odd start phases (wrapping either way, exactly 1, -0 and NaN) and at
// rates where a block holds no new segment, several, or every phase: and each span is the least
// and greatest phase handed out, or empty where a phase needed a wrap.
TEST(WanderingPhases, RunMatchesTheSampleSteps) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double rate, rampPhase, phase;
  };
  const Case cases[] = {{48000, 0, 0},      {48000, 0.999, 0.3}, {48000, 0.3, 1.0},
                        {48000, 1.25, 0.2}, {48000, 0.5, -0.25}, {48000, -0.0, -0.0},
                        {48000, 0.2, nan},  {48000, nan, 0.5},   {300, 0.1, 0.9},
                        {12, 0, 0.5}};
  const long sizes[] = {128, 0, 7, 1000, 1, 300, 64};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rate << " " << c.rampPhase << " " << c.phase);
    Channels block(c.rate), sample(c.rate);
    for (Channels* ch : {&block, &sample})
      for (int k = 0; k < 2; ++k) ch->random[k].phase = c.rampPhase, ch->phase[k].phase = c.phase;
    std::vector<double> out[2] = {std::vector<double>(1000), std::vector<double>(1000)};
    int wrappedBlocks = 0;
    for (int b = 0; b < 60; ++b) {
      SCOPED_TRACE(b);
      const long n = sizes[b % 7];
      ops::PhaseSpan span[2];
      ops::WanderingPhases(block.random, block.phase, 2).run(out[0].data(), out[1].data(), n, span);
      double least[2] = {2, 2}, most[2] = {-1, -1};
      bool wrapped = false;  // either channel's: both spans are then empty
      for (int k = 0; k < 2; ++k) {
        for (long i = 0; i < n; ++i) {
          const double before = sample.phase[k].phase;
          wrapped |= !(before >= 0 && before <= 1);
          const double p = sample.phase[k].next(-1, 2 * sample.random[k].next());
          ASSERT_EQ(bits(out[k][i]), bits(p)) << "channel " << k << " sample " << i;
          least[k] = p < least[k] ? p : least[k];
          most[k] = p > most[k] ? p : most[k];
        }
        ASSERT_TRUE(same(block.random[k], sample.random[k])) << k;
        ASSERT_EQ(bits(block.phase[k].phase), bits(sample.phase[k].phase)) << k;
      }
      wrappedBlocks += wrapped;
      for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(span[k].least, wrapped ? 2 : least[k]) << k;
        EXPECT_EQ(span[k].most, wrapped ? -1 : most[k]) << k;
      }
    }
    if (c.rate == 12) {
      EXPECT_GT(wrappedBlocks, 20);  // most blocks pass a wrap
    }
  }
}

}  // namespace
