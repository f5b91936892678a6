// "Volumes~" and the ramp every reverb section uses.
#include "volumes.hpp"

#include <vector>

#include "mix.hpp"
#include "section_fixture.hpp"

namespace reverb_test {
namespace {

TEST(Volumes, AValueAtOffsetHundredRampsSampleAccurately) {
  Rig<VORN::VORNSubpatcher_1124> rig(44100, 256);
  std::vector<double> one(256, 1.0), zero(256, 0.0), out0(256), out1(256);
  auto block = [&] {
    rig.run({zero.data(), zero.data(), one.data(), one.data(), zero.data(), zero.data()},
            {out0.data(), out1.data()}, 256);
  };
  rig.number("valin", "Volumes~/number_obj-112", 100, 100 / 44.1);  // revvol at sample 100
  EXPECT_EQ(rig.engine.valouts("Volumes~/number_obj-151"), std::vector<double>{1});
  std::vector<double> seen;
  for (int b = 0; b < 3; ++b) {
    block();
    seen.insert(seen.end(), out0.begin(), out0.end());
  }
  for (int i = 0; i <= 100; ++i) ASSERT_EQ(seen[i], 0) << i;
  EXPECT_NEAR(seen[101], 1.0 / 441, 1e-15);
  EXPECT_NEAR(seen[320], 220.0 / 441, 1e-12);
  EXPECT_LT(seen[540], 1);
  for (int i = 541; i < 768; ++i) ASSERT_EQ(seen[i], 1) << i;
  ASSERT_EQ(rig.engine.clocks.size(), 1u);
  EXPECT_EQ(rig.engine.clocks[0].index, 1114681293);
  EXPECT_EQ(out1, out0);
}

TEST(Volumes, ZeroGainsGiveExactSilence) {
  Rig<VORN::VORNSubpatcher_1124> rig;
  std::vector<double> loud(256, 0.9), out0(256, 1), out1(256, 1);
  rig.run({loud.data(), loud.data(), loud.data(), loud.data(), loud.data(), loud.data()},
          {out0.data(), out1.data()}, 256);
  for (double y : out0) ASSERT_EQ(y, 0);
  for (double y : out1) ASSERT_EQ(y, 0);
}

TEST(MixSection, ZeroPassesTheDryInputAndOneTheWet) {
  Rig<VORN::VORNSubpatcher_1123> rig(48000, 128);
  std::vector<double> dry(128), wet(128), outL(128), outR(128);
  for (int i = 0; i < 128; ++i) {
    dry[i] = 0.001 * i - 0.05;
    wet[i] = 0.3;
  }
  rig.run({dry.data(), dry.data(), wet.data(), wet.data()}, {outL.data(), outR.data()}, 128);
  EXPECT_EQ(outL, dry);
  rig.section.numberobj_10_value_set(100);
  for (int b = 0; b < 5; ++b)
    rig.run({dry.data(), dry.data(), wet.data(), wet.data()}, {outL.data(), outR.data()}, 128);
  EXPECT_EQ(outR, wet);
  EXPECT_EQ(rig.engine.valouts("Mix~/number_obj-5"), std::vector<double>{1});
}

}  // namespace
}  // namespace reverb_test
