// "Delay~": the delay-time boxes and the crossfade on a change.
#include "delay.hpp"

#include <vector>

#include "section_fixture.hpp"

namespace reverb_test {
namespace {

TEST(DelaySection, MillisecondsBecomeSamplesOnBothLines) {
  Rig<VORN::VORNSubpatcher_1128> rig(48000, 128);
  rig.section.numberobj_43_value_set(500);
  EXPECT_EQ(rig.engine.valouts("Delay~/number_obj-112"), std::vector<double>{500});
  EXPECT_EQ(rig.engine.valouts("Delay~/number_obj-151"), std::vector<double>{24000});
  rig.number("valin", "Delay~/number_obj-151", 0.0 / 0.0, 0);  // a NaN is ignored
  EXPECT_EQ(rig.engine.valouts("Delay~/number_obj-151").size(), 1u);
}

TEST(DelaySection, KeepsTheOldDelayForOneSampleThenFades) {
  Rig<VORN::VORNSubpatcher_1128> rig(1000, 64);  // crossfade of 50 samples
  std::vector<double> ramp(64), out(64), dummy(64);
  double t = 0;
  auto block = [&] {
    for (double& x : ramp) x = ++t;
    rig.run({ramp.data(), ramp.data()}, {out.data(), dummy.data()}, 64);
  };
  rig.section.samples_value_set(10);
  block();
  block();
  EXPECT_EQ(out[63], 128 - 10);
  rig.section.samples_value_set(20);
  block();
  EXPECT_EQ(out[0], 129 - 10);  // the sample of the change still reads the old delay
  EXPECT_NEAR(out[1], 130 - 10 - 10.0 / 50, 1e-9);
  block();
  EXPECT_EQ(out[63], 256 - 20);
}

}  // namespace
}  // namespace reverb_test
