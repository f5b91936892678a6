// "Volumes~" and the ramp every reverb section uses.
#include "volumes.hpp"

#include <cstring>
#include <limits>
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

// Once the three ramps rest, the sum runs on their values: the bits of the per-frame products
// and sums (signed zeros, NaN, infinities), and where an output lies over an input a frame
// behind it, the block still runs on the ramps' buffers, each loop over the block in turn.
TEST(Volumes, RestingGainsGiveThePerFrameSum) {
  Rig<VORN::VORNSubpatcher_1124> rig(48000, 128);
  rig.section.numberobj_12_value_set(0.37);  // octave
  rig.section.numberobj_14_value_set(1);     // reverb
  rig.section.numberobj_16_value_set(0.0);   // pitch
  std::vector<double> in[6], out0(128), out1(128);
  for (int k = 0; k < 6; ++k) {
    in[k].resize(129);
    for (int i = 0; i < 129; ++i) in[k][i] = 0.01 * (i - 64) * (k + 1);
  }
  const double inf = std::numeric_limits<double>::infinity();
  for (int b = 0; b < 8; ++b) {
    SCOPED_TRACE(b);
    if (b == 5) in[1][3] = -0.0, in[3][3] = -0.0, in[4][7] = NAN, in[5][9] = inf, in[2][10] = -inf;
    // In the last block the first output lies one frame behind the sixth input.
    double* o0 = b == 7 ? in[5].data() : out0.data();
    const double* x5 = in[5].data() + (b == 7 ? 1 : 0);
    const std::vector<double> old5(x5, x5 + 128);
    rig.run({in[0].data(), in[1].data(), in[2].data(), in[3].data(), in[4].data(), x5},
            {o0, out1.data()}, 128);
    if (b < 4) continue;  // the 10 ms ramps
    const double a = 0.37, g = 1, c = 0.0;
    double want0[128];
    for (int i = 0; i < 128; ++i) want0[i] = (c * in[4][i] + g * in[2][i]) + in[0][i] * a;
    for (int i = 0; i < 128; ++i) {
      // The last sum reads the sixth input after the first output is written.
      const double read5 = b == 7 && i < 127 ? want0[i + 1] : old5[i];
      const double want1 = in[1][i] * a + (c * read5 + g * in[3][i]);
      ASSERT_EQ(std::memcmp(&o0[i], &want0[i], sizeof(double)), 0) << i;
      ASSERT_EQ(std::memcmp(&out1[i], &want1, sizeof want1), 0) << i;
    }
  }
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

// A resting position keeps its gains: the block form gives the per-sample crossfade's bits
// (signed zeros, NaN, both channels' own inputs), and a moving position still moves the gains.
TEST(MixSection, ARestingPositionGivesThePerSampleCrossfade) {
  Rig<VORN::VORNSubpatcher_1123> rig(48000, 128);
  std::vector<double> one(128, 1.0), zero(128, 0.0), outL(128), outR(128);
  rig.section.numberobj_10_value_set(30);  // a 10 ms ramp to 0.3
  std::vector<double> ramp;
  for (int b = 0; b < 4; ++b) {
    rig.run({one.data(), zero.data(), zero.data(), one.data()}, {outL.data(), outR.data()}, 128);
    ramp.insert(ramp.end(), outL.begin(), outL.end());
  }
  for (int i = 1; i < 480; ++i) ASSERT_LT(ramp[i], ramp[i - 1]) << i;  // the dry gain falls

  std::vector<double> dryL(128), dryR(128), wetL(128), wetR(128);
  for (int i = 0; i < 128; ++i) {
    dryL[i] = 0.01 * i - 0.6;
    dryR[i] = -0.003 * i;
    wetL[i] = i % 5 == 0 ? -0.0 : 0.2 - 0.002 * i;
    wetR[i] = 0.7 - 0.01 * i;
  }
  dryL[9] = std::numeric_limits<double>::quiet_NaN();
  wetR[10] = -std::numeric_limits<double>::infinity();
  ops::EqualPowerCrossfade left, right;
  for (int b = 0; b < 2; ++b) {
    rig.run({dryL.data(), dryR.data(), wetL.data(), wetR.data()}, {outL.data(), outR.data()}, 128);
    for (int i = 0; i < 128; ++i) {
      const double wantL = left.process(dryL[i], wetL[i], 0.3);
      const double wantR = right.process(dryR[i], wetR[i], 0.3);
      ASSERT_EQ(std::memcmp(&outL[i], &wantL, sizeof wantL), 0) << i;
      ASSERT_EQ(std::memcmp(&outR[i], &wantR, sizeof wantR), 0) << i;
    }
  }
}

}  // namespace
}  // namespace reverb_test
