// Reset triggers and frequency clamps of the voice, driven alone.
#include <gtest/gtest.h>

#include "section_harness.hpp"
#include "vorn_source/nyquist_clamp.hpp"
#include "vorn_source/reset_trigger.hpp"

namespace {

using synthtest::Driven;
using VORN::synth::NyquistClamp;
using VORN::synth::ResetTrigger;

// Positions of the trigger samples (output 0) of one block.
std::vector<int> triggers(const std::vector<double>& out) {
  // Collects the indices of samples that are exactly 0; every other sample must be exactly -1, so
  // any other value fails the test from inside this helper.
  std::vector<int> at;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == 0)
      at.push_back(int(i));
    else
      EXPECT_EQ(out[i], -1);
  }
  return at;
}

// Gate changes at given sample offsets of one 64-sample block. A rise from 0 to 1 gives one
// trigger on its own sample. A rise and a fall on the same sample cancel, so nothing fires. A fall
// alone never fires. Two rises give two triggers.
TEST(ResetTrigger, GateChangesWithinOneBlock) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, double>> gates;  // (sample offset, gate)
    std::vector<int> expected;
  };
  const Case CASES[] = {
      {"rise", {{37, 1}}, {37}},
      {"rise then fall", {{10, 1}, {20, 0}}, {10}},
      {"rise and fall on one sample", {{10, 1}, {10, 0}}, {}},
      {"two rises", {{10, 1}, {20, 0}, {30, 1}}, {10, 30}},
      {"fall only", {{5, 0}}, {}},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    Driven<ResetTrigger> d(48000, 64);
    // Each gate is timed in milliseconds through d.ms, so offset k lands on sample k of the next
    // block.
    for (auto [k, g] : c.gates) d.section.trigger_set(g, d.ms(k));
    EXPECT_EQ(triggers(d.block(64)), c.expected);
    // The following block must be all -1: a rise fires once and is not repeated.
    EXPECT_TRUE(triggers(d.block(64)).empty());
  }
}

// The gate rises at time 3 ms, before prepareToProcess has run, yet the trigger must still come
// out, on sample 0 of the first block.
TEST(ResetTrigger, TriggerBeforeThePrepareFallsOnTheFirstSample) {
  synthtest::FakeEngine engine;
  ResetTrigger trig;
  trig.engine = &engine;
  trig.initialize();
  trig.trigger_set(1, 3);
  trig.prepareToProcess(48000, 64, false);
  std::vector<double> out(64);
  double* outs[] = {out.data()};
  trig.process(nullptr, 0, outs, 1, 64);
  EXPECT_EQ(triggers(out), std::vector<int>{0});
}

// The rise is due at sample 20, but after a forced prepare it comes out on sample 0. The owed
// trigger is kept rather than lost.
TEST(ResetTrigger, ForcedPrepareKeepsAnOwedTrigger) {
  Driven<ResetTrigger> d(48000, 64);
  d.section.trigger_set(1, d.ms(20));
  d.section.prepareToProcess(48000, 64, true);
  EXPECT_EQ(triggers(d.block(64)), std::vector<int>{0});
}

// Inputs below 20 come out as 20. Inputs above rate × factor come out as that bound, and values in
// between pass unchanged. For example, at 48000 × 0.25 the bound is 12000, so 1e9 becomes 12000
// while 1000 stays 1000.
TEST(NyquistClamp, BoundsFollowTheSampleRate) {
  struct Case {
    double rate, factor, high;
  };
  constexpr Case CASES[] = {{44100, 0.25, 11025}, {44100, 0.5, 22050},  {48000, 0.25, 12000},
                            {48000, 0.5, 24000},  {96000, 0.25, 24000}, {96000, 0.5, 48000}};
  for (auto c : CASES) {
    SCOPED_TRACE(c.rate);
    Driven<NyquistClamp> d(c.rate, 4, c.factor, "nyquist-clamp/loadbang_obj-50");
    const double in[] = {-5, 10, 1000, 1e9};
    const auto out = d.block(4, {in});
    EXPECT_EQ(out, (std::vector<double>{20, 20, 1000, c.high}));
  }
}

// With no input channel the section reads as if fed zeros, and the 20 Hz floor applies to every
// sample.
TEST(NyquistClamp, MissingInputGivesTwentyHertz) {
  Driven<NyquistClamp> d(48000, 4, 0.25, "nyquist-clamp/loadbang_obj-50");
  EXPECT_EQ(d.block(4), std::vector<double>(4, 20));
}

TEST(NyquistClamp, StartupEventAndOwnBangRefreshTheBound) {
  synthtest::FakeEngine engine;
  NyquistClamp clamp(0.5, "nyquist-clamp[1]/loadbang_obj-50");
  clamp.engine = &engine;
  clamp.initialize();
  EXPECT_EQ(clamp.upper_bound(), 22050);
  // Scheduling the start-up places exactly one event on STARTUP_CLOCK.
  clamp.schedule_startup();
  ASSERT_EQ(engine.clocks_of(VORN::synth::STARTUP_CLOCK).size(), 1u);
  clamp.processClockEvent(0, VORN::synth::STARTUP_CLOCK, false, 0);
  EXPECT_EQ(clamp.upper_bound(), 22050);  // 44100 x 0.5 before any prepare
  clamp.prepareToProcess(48000, 64, false);
  EXPECT_EQ(clamp.upper_bound(), 24000);
  // A start-up bang under the other tag's hash leaves the bound at the prepared 24000.
  clamp.processBangMessage(VORN::synth::STARTUPBANG, VORN::sdbm("nyquist-clamp/loadbang_obj-50"),
                           0);
  EXPECT_EQ(clamp.upper_bound(), 24000);
  // resolveTag maps back only the tag this clamp was built with; the hash of the other name gives
  // nullptr.
  EXPECT_STREQ(clamp.resolveTag(VORN::sdbm("nyquist-clamp[1]/loadbang_obj-50")),
               "nyquist-clamp[1]/loadbang_obj-50");
  EXPECT_EQ(clamp.resolveTag(VORN::sdbm("nyquist-clamp/loadbang_obj-50")), nullptr);
}

}  // namespace
