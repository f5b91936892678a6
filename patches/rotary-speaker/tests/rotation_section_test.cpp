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
    rig.section.bind_table(shared != nullptr ? *shared : table);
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
  const Step steps[] = {{100, 40, 128}, {25, 30, 64},  {25, 3, 128},
                        {-60, 40, 100}, {-60, 5, 128}, {0, 20, 128}};
  int seed = 1;
  double pan = 0;
  for (const Step& step : steps) {
    if (step.pan != pan) {  // a new ramp (the same target again would ramp too)
      held.rig.section.pan_value_set(pan = step.pan);
      fresh.rig.section.pan_value_set(step.pan);
    }
    for (std::size_t b = 0; b < step.blocks; ++b) {
      SCOPED_TRACE(seed);
      const std::vector<std::vector<double>> in = {
          noise(step.length, seed), noise(step.length, seed + 1), noise(step.length, seed + 2)};
      seed += 3;
      fresh.rig.prepare(48000, 128, true);
      const auto expected = fresh.rig.run(in), got = held.rig.run(in);
      for (std::size_t c = 0; c < 2; ++c)
        ASSERT_EQ(std::memcmp(got[c].data(), expected[c].data(), step.length * sizeof(double)), 0)
            << c;
    }
  }
}

}  // namespace
}  // namespace rotary_test
