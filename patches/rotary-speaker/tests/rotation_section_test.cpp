// RotationLow~ on its own: neutral at pan 0, the gain law and the direction.
#include "rotation_section.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

#include "section_rig.hpp"

namespace rotary_test {
namespace {

using Rotation = VORN::rotary::VORNSubpatcher_1072;

// A band's rotor on a cosine table of 16384 values, as the top gives it: its own, or another
// rig's.
template <class Section>
struct BandRig {
  VORN::DataRef table;
  std::vector<double> cosine = std::vector<double>(16384);
  SectionRig<Section> rig;

  explicit BandRig(VORN::DataRef* shared = nullptr) {
    for (std::size_t i = 0; i < cosine.size(); ++i)
      cosine[i] = std::cos(2 * std::numbers::pi * double(i) / 16384);
    table.setup("VORNDefaultSinus", 0);
    table.data = reinterpret_cast<char*>(cosine.data());
    table.size = table.allocatedSize = cosine.size() * sizeof(double);
    table.type.type = VORN::DataType::Sample;
    table.type.channels = 1;
    rig.section.bindTable(shared != nullptr ? *shared : table);
    rig.section.processDataViewUpdate(0, 0);
  }
  ~BandRig() { table.data = nullptr; }
};
using RotationRig = BandRig<Rotation>;

TEST(RotationSection, PanZeroLeavesTheSignalUntouched) {
  RotationRig r;
  r.rig.section.pan_value_set(0);
  const auto x = noise(1000, 1), y = noise(1000, 2);
  const auto out = r.rig.run({x, y, noise(1000, 3)});
  EXPECT_EQ(out[0], x);
  EXPECT_EQ(out[1], y);
  EXPECT_EQ(r.rig.valouts("RotationLow~/number_obj-19").back(), 0.75);
}

TEST(RotationSection, GainFollowsThePanDepth) {
  struct Case {
    double pan, gain, offset;
  };
  for (Case c : {Case{100, 1.41, 0.75}, Case{-100, 1.41, 0.25}, Case{25, 1.205, 0.75}}) {
    SCOPED_TRACE(c.pan);
    RotationRig r;
    r.rig.section.pan_value_set(c.pan);
    r.rig.run({constant(9600, 0), constant(9600, 0), constant(9600, 0)});
    EXPECT_NEAR(r.rig.monitored("RotationLow~/number~_obj-18").back(), c.gain, 1e-12);
    EXPECT_EQ(r.rig.valouts("RotationLow~/number_obj-19").back(), c.offset);
  }
}

TEST(RotationSection, FullDepthWeightsTheChannelsByTheTable) {
  RotationRig r;
  r.rig.section.pan_value_set(100);
  r.rig.run({constant(960, 0), constant(960, 0), constant(960, 0)});
  // At phase 0: left 1.41 (0.5 L + 0.5 (0.707107 L - 0.707107 cos(1.5 pi) R)).
  const auto out = r.rig.run({constant(1, 1), constant(1, 0), constant(1, 0)});
  EXPECT_NEAR(out[0][0], 1.41 * (0.5 + 0.5 * 0.707107), 1e-12);
}

// A resting depth ramp leaves its two buffers from block to block while they hold its value:
// after a move, a jump, and a rest in short blocks before a full one, the rotor's samples are
// bit for bit those of a rotor made to forget what the buffers hold before every block.
TEST(RotationSection, RestingDepthMatchesAFreshFillEveryBlock) {
  RotationRig held, fresh;
  struct Step {
    double pan;
    std::size_t blocks, length;
  };
  const Step steps[] = {{100, 40, 128}, {25, 30, 64}, {25, 3, 128}, {-60, 40, 100},
                        {-60, 5, 128}, {0, 20, 128}};
  int seed = 1;
  double pan = 0;
  for (const Step& step : steps) {
    if (step.pan != pan) {  // a new ramp (the same target again would ramp too)
      held.rig.section.pan_value_set(pan = step.pan);
      fresh.rig.section.pan_value_set(step.pan);
    }
    for (std::size_t b = 0; b < step.blocks; ++b) {
      SCOPED_TRACE(seed);
      const std::vector<std::vector<double>> in = {noise(step.length, seed), noise(step.length, seed + 1),
                                                   noise(step.length, seed + 2)};
      seed += 3;
      fresh.rig.prepare(48000, 128, true);
      const auto expected = fresh.rig.run(in), got = held.rig.run(in);
      for (std::size_t c = 0; c < 2; ++c)
        ASSERT_EQ(std::memcmp(got[c].data(), expected[c].data(), step.length * sizeof(double)), 0)
            << c;
    }
  }
}

// Both bands through renderWith(), on one table: while they turn alike (one phase signal and
// offset) the high band blends on the low band's weights. Each band's samples and messages
// (its scopes' lists included) are those it gives alone.
TEST(RotationSection, BandsTogetherGiveWhatEachGivesAlone) {
  using High = VORN::rotary::VORNSubpatcher_1076;
  struct Case {
    const char* name;
    double high_pan;
    double last_phase_shift;  // of the high band's phase, at each block's last sample
    bool own_table;           // the high band's: its own, at half the low band's values
  };
  for (const Case c :
       {Case{"alike", 60, 0, false}, Case{"directions apart", -60, 0, false},
        Case{"a phase apart", 60, 1e-12, false}, Case{"tables apart", 60, 0, true}}) {
    SCOPED_TRACE(c.name);
    RotationRig low, low_alone;
    BandRig<High> high(c.own_table ? nullptr : &low.table), high_alone;
    if (c.own_table)
      for (auto* rig : {&high, &high_alone})
        for (double& v : rig->cosine) v *= 0.5;
    for (auto* s : {&low.rig.section, &low_alone.rig.section}) s->pan_value_set(100);
    for (auto* s : {&high.rig.section, &high_alone.rig.section}) s->pan_value_set(c.high_pan);
    const std::size_t n = 128;
    for (unsigned block = 0; block < 300; ++block) {
      std::vector<double> phase(n);
      for (std::size_t i = 0; i < n; ++i) phase[i] = 0.37 + 0.0011 * double(block * n + i);
      std::vector<double> high_phase = phase;
      high_phase.back() += c.last_phase_shift;
      const std::vector<std::vector<double>> low_in = {noise(n, block), noise(n, block + 1), phase};
      const std::vector<std::vector<double>> high_in = {noise(n, block + 2), noise(n, block + 3),
                                                        high_phase};
      const auto low_expected = low_alone.rig.run(low_in);
      const auto high_expected = high_alone.rig.run(high_in);
      std::vector<std::vector<double>> low_out(2, std::vector<double>(n)), high_out = low_out;
      auto begin = [n](auto& section, const auto& in, auto& out) {
        const double* ins[] = {in[0].data(), in[1].data(), in[2].data()};
        double* outs[] = {out[0].data(), out[1].data()};
        section.begin(ins, 3, outs, 2, n);
      };
      begin(low.rig.section, low_in, low_out);
      begin(high.rig.section, high_in, high_out);
      low.rig.section.renderWith(high.rig.section, n);
      low.rig.section.report(n);
      high.rig.section.report(n);
      for (auto* engine : {&low.rig.engine, &high.rig.engine})
        engine->set_time(engine->current_time() + double(n) * 1000 / 48000);
      ASSERT_EQ(low_out, low_expected) << block;
      ASSERT_EQ(high_out, high_expected) << block;
    }
    for (auto [got, expected] : {std::pair{&low.rig.sent, &low_alone.rig.sent},
                                 std::pair{&high.rig.sent, &high_alone.rig.sent}}) {
      ASSERT_EQ(got->size(), expected->size());
      for (std::size_t k = 0; k < got->size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ((*got)[k].tag, (*expected)[k].tag);
        EXPECT_EQ((*got)[k].object, (*expected)[k].object);
        EXPECT_EQ((*got)[k].value, (*expected)[k].value);
        EXPECT_EQ((*got)[k].list, (*expected)[k].list);
      }
    }
    EXPECT_FALSE(high.rig.lists("monitor", "RotationHigh~/scope~_obj-46").empty());
  }
}

}  // namespace
}  // namespace rotary_test
