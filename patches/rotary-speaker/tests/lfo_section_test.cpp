// LFO~ on its own: the oscillator, the source choice, the ratio boxes and the scopes.
#include "lfo_section.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "section_rig.hpp"

namespace rotary_test {
namespace {

using Lfo = VORN::rotary::VORNSubpatcher_1067;

// Starts the internal oscillator at rate% r with index boxes low and high.
void start(SectionRig<Lfo>& rig, double rate, double low_index, double high_index) {
  rig.section.loadmess_01_message_bang();
  rig.section.numberobj_09_value_set(rate);
  rig.section.numberobj_10_value_set(low_index);
  rig.section.numberobj_13_value_set(high_index);
}

TEST(LfoSection, HoldsThePhaseAtZeroForTheFirstBlockThenTurns) {
  SectionRig<Lfo> rig;
  start(rig, 100, 4, 4);
  const auto out = rig.run({constant(256, 0)});
  for (std::size_t i = 0; i < 128; ++i) ASSERT_EQ(out[0][i], 0) << i;
  EXPECT_GT(out[0][200], 0);
  EXPECT_EQ(out[0][200], out[1][200]);  // both bands at divisor 1
}

TEST(LfoSection, AnIndexBoxOfEightTurnsTheBandFourTimesAsFast) {
  SectionRig<Lfo> rig;
  start(rig, 50, 4, 4);
  rig.number("valin", "LFO~/number_obj-182", 8);
  EXPECT_EQ(rig.valouts("LFO~/number_obj-124").back(), 0.25);
  const auto out = rig.run({constant(48000, 0)});
  int low_turns = 0, high_turns = 0;
  for (std::size_t i = 1; i < out[0].size(); ++i) {
    low_turns += out[0][i] < out[0][i - 1] - 0.5;
    high_turns += out[1][i] < out[1][i - 1] - 0.5;
  }
  EXPECT_NEAR(low_turns, 4 * high_turns, 1);
  EXPECT_NEAR(high_turns, 4.09375, 1);
  const std::size_t divisors = rig.valouts("LFO~/number_obj-124").size();
  rig.number("valin", "LFO~/number_obj-182", 9);  // outside the table: no change
  EXPECT_EQ(rig.valouts("LFO~/number_obj-124").size(), divisors);
}

// The bands at two ratios, then both at one (each re-aligned at once), then apart again: the low
// band turns bit for bit as beside a high band that stays at the other ratio, and at one ratio
// the bands turn alike.
TEST(LfoSection, BandsAtOneRatioTurnAsEachOnItsOwn) {
  SectionRig<Lfo> joined, apart;
  start(joined, 100, 8, 4);
  start(apart, 100, 8, 4);
  for (int part = 0; part < 3; ++part) {
    SCOPED_TRACE(part);
    if (part == 1) {
      for (SectionRig<Lfo>* rig : {&joined, &apart}) {
        rig->section.numberobj_10_value_set(4);
        rig->section.numberobj_10_value_set(8);
      }
      joined.section.numberobj_13_value_set(8);
    }
    if (part == 2) joined.section.numberobj_13_value_set(4);
    const auto a = joined.run({constant(2048, 0)});
    const auto b = apart.run({constant(2048, 0)});
    for (std::size_t i = 0; i < 2048; ++i) {
      ASSERT_EQ(std::bit_cast<uint64_t>(a[0][i]), std::bit_cast<uint64_t>(b[0][i])) << i;
      if (part == 1) {
        ASSERT_EQ(std::bit_cast<uint64_t>(a[1][i]), std::bit_cast<uint64_t>(a[0][i])) << i;
      }
    }
  }
}

TEST(LfoSection, TheExternalPhaseDrivesBothBandsAndANanCountsAsZero) {
  SectionRig<Lfo> rig;
  start(rig, 100, 4, 4);
  rig.section.processNumMessage(VORN::sdbm("lfo-mode"), 0, 0, 1);
  std::vector<double> phase(512);
  for (std::size_t i = 0; i < phase.size(); ++i) phase[i] = double(i % 100) / 100;
  phase[300] = NAN;
  const auto out = rig.run({phase});
  EXPECT_EQ(out[0][50], 0.5);
  for (double v : out[0]) ASSERT_TRUE(std::isfinite(v));
  rig.section.processBangMessage(VORN::sdbm("lfo-mode"), 0, 0);  // back to the oscillator
  EXPECT_EQ(rig.valouts("LFO~/number_obj-35").back(), 1);
}

TEST(LfoSection, ResetsThePhaseAtTheEventsSample) {
  SectionRig<Lfo> rig;
  start(rig, 0, 4, 4);
  rig.run({constant(128, 0)});
  rig.section.updateTime(rig.engine.current_time() + 10 * 1000 / 48000.0);
  rig.section.reset_phase(0.25);
  const auto out = rig.run({constant(128, 0)});
  EXPECT_NE(out[0][9], 0.25);
  EXPECT_EQ(out[0][10], 0.25);
}

TEST(LfoSection, ScopesSetUpOnceAndReportEvery32768Samples) {
  SectionRig<Lfo> rig;
  const auto setups = rig.lists("setup", "LFO~/scope~_obj-41");
  ASSERT_EQ(setups.size(), 1u);
  EXPECT_EQ(setups[0].list, (std::vector<double>{1, 1, 48000, 0, 1, 0, 0, 128, 1}));
  rig.prepare(48000, 128);  // identical: no new set-up
  EXPECT_EQ(rig.lists("setup", "LFO~/scope~_obj-41").size(), 1u);
  start(rig, 100, 4, 4);
  rig.run({constant(32768 - 128, 0)});
  EXPECT_TRUE(rig.lists("monitor", "LFO~/scope~_obj-12").empty());
  rig.run({constant(128, 0)});
  const auto reports = rig.lists("monitor", "LFO~/scope~_obj-12");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].list.size(), 128u);
}

}  // namespace
}  // namespace rotary_test
