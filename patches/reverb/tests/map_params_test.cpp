// "MapParams": parameter curves and the 50 ms ramps.
#include "map_params.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "section_fixture.hpp"

namespace reverb_test {
namespace {

struct MapCase {
  const char* box;
  const char* result;
  double percent;
  double mapped;
};

TEST(MapParams, MapsThePercentagesOntoTheTankControls) {
  const MapCase CASES[] = {
      {"Reverb~/MapParams/number_obj-9", "Reverb~/MapParams/number_obj-4", 0, 12000},
      {"Reverb~/MapParams/number_obj-9", "Reverb~/MapParams/number_obj-4", 50,
       12000 - 11700 * std::pow(0.5, 0.333333)},
      {"Reverb~/MapParams/number_obj-9", "Reverb~/MapParams/number_obj-4", 100, 300},
      {"Reverb~/MapParams/number_obj-2", "Reverb~/MapParams/number_obj-26", 0, 0.05},
      {"Reverb~/MapParams/number_obj-2", "Reverb~/MapParams/number_obj-26", 100, 0.75},
      {"Reverb~/MapParams/number_obj-54", "Reverb~/MapParams/number_obj-67", 0, 0},
      {"Reverb~/MapParams/number_obj-54", "Reverb~/MapParams/number_obj-67", 50,
       50 * std::pow(0.5, 1.322)},
      {"Reverb~/MapParams/number_obj-23", "Reverb~/MapParams/number_obj-21", 0, 0.01},
      {"Reverb~/MapParams/number_obj-23", "Reverb~/MapParams/number_obj-21", 100, 1.6},
      {"Reverb~/MapParams/number_obj-18", "Reverb~/MapParams/number_obj-16", 50, 0.5},
  };
  for (const MapCase& c : CASES) {
    SCOPED_TRACE(std::string(c.box) + " " + std::to_string(c.percent));
    Rig<VORN::VORNSubpatcher_1117> rig;
    rig.number("valin", c.box, c.percent, 0);
    ASSERT_EQ(rig.engine.valouts(c.result).size(), 1u);
    EXPECT_NEAR(rig.engine.valouts(c.result)[0], c.mapped, 1e-9);
    if (c.mapped == 0) {
      EXPECT_EQ(rig.engine.valouts(c.result)[0], 0);
    }
  }
  EXPECT_NEAR(12000 - 11700 * std::pow(0.5, 0.333333), 2713.7, 0.1);
  EXPECT_NEAR(50 * std::pow(0.5, 1.322), 19.999, 0.001);
}

TEST(MapParams, HoldsTheStartValuesThenRampsInFiftyMilliseconds) {
  Rig<VORN::VORNSubpatcher_1117> rig(48000, 2400);
  std::vector<std::vector<double>> out(5, std::vector<double>(2400));
  std::vector<double*> outs;
  for (auto& o : out) outs.push_back(o.data());
  rig.run({}, outs, 2400);
  const double start[] = {2700, 0.5, 20, 0.8, 0.5};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(out[k][2399], start[k]) << k;
  rig.number("valin", "Reverb~/MapParams/number_obj-2", 100, rig.engine.now);  // decay
  rig.run({}, outs, 2400);
  EXPECT_EQ(out[1][0], 0.5);
  EXPECT_LT(out[1][2399], 0.75);
  rig.run({}, outs, 2400);
  EXPECT_EQ(out[1][0], 0.75);
  ASSERT_EQ(rig.engine.clocks.size(), 1u);
  EXPECT_EQ(rig.engine.clocks[0].index, -444440180);
}

// Output buffers kept from block to block hold what fresh ones get, where ramps end mid-block,
// rest, and blocks grow and shrink. The reference writes into two sets of buffers in turn, each
// spoilt before its use, so that it writes every sample of every block.
TEST(MapParams, KeptBuffersHoldWhatFreshOnesGet) {
  Rig<VORN::VORNSubpatcher_1117> rig(48000, 512), reference(48000, 512);
  std::vector<std::vector<double>> kept(5, std::vector<double>(512));
  std::vector<std::vector<double>> fresh[2] = {kept, kept};
  const auto pointers = [](std::vector<std::vector<double>>& buffers) {
    std::vector<double*> out;
    for (auto& b : buffers) out.push_back(b.data());
    return out;
  };
  const VORN::Index sizes[] = {128, 128, 64, 128, 512, 37, 200, 96};
  for (int b = 0; b < 120; ++b) {
    SCOPED_TRACE(b);
    if (b == 3 || b == 40 || b == 41 || b == 90) {  // 50 ms ramps, each ending mid-block
      for (auto* r : {&rig, &reference}) {
        r->number("valin", "Reverb~/MapParams/number_obj-2", b, r->engine.now);
        r->number("valin", "Reverb~/MapParams/number_obj-23", 100 - b, r->engine.now);
      }
    }
    const VORN::Index n = sizes[b % 8];
    auto& spoilt = fresh[b % 2];
    for (auto& buffer : spoilt) std::fill(buffer.begin(), buffer.end(), -1.0);
    rig.run({}, pointers(kept), n);
    reference.run({}, pointers(spoilt), n);
    for (int k = 0; k < 5; ++k)
      for (VORN::Index i = 0; i < n; ++i)
        ASSERT_EQ(kept[k][i], spoilt[k][i]) << "output " << k << " frame " << i;
  }
}

// rests() holds only where a block is one value, not a NaN, all through; and it holds while a
// ramp rests, from the first block it rests on, over blocks that grow and shrink.
TEST(MapParams, RestsOnlyWhereABlockHoldsOneValue) {
  Rig<VORN::VORNSubpatcher_1117> rig(48000, 512);
  std::vector<std::vector<double>> out(5, std::vector<double>(512));
  std::vector<double*> outs;
  for (auto& o : out) outs.push_back(o.data());
  const VORN::Index sizes[] = {128, 128, 64, 128, 512, 37, 200, 96, 0};
  int rests = 0;
  for (int b = 0; b < 120; ++b) {
    SCOPED_TRACE(b);
    if (b == 3 || b == 40 || b == 41 || b == 90)  // 50 ms ramps, each ending mid-block
      rig.number("valin", "Reverb~/MapParams/number_obj-23", 100 - b, rig.engine.now);
    const VORN::Index n = sizes[b % 9];
    rig.run({}, outs, n);
    for (VORN::Index r = 0; r < 5; ++r) {
      const bool one = n > 0 && !std::isnan(out[r][0]) &&
                       std::all_of(out[r].begin(), out[r].begin() + long(n),
                                   [&](double v) { return v == out[r][0]; });
      const bool resting = rig.section.rests(r, out[r].data(), n);
      if (resting) {
        EXPECT_TRUE(one) << "output " << r;
      }
      if (r != 3) {
        EXPECT_EQ(resting, n > 0) << "output " << r;  // never ramps here
      }
      rests += resting;
    }
    EXPECT_FALSE(rig.section.rests(3, out[4].data(), n));  // another buffer
  }
  // The size rests from the block after each ramp's end on (and before the first).
  EXPECT_GT(rests, 4 * 106 + 60);
  // Not where a ramp rests at a NaN (set on its output box).
  rig.section.numberobj_25_value_set(std::numeric_limits<double>::quiet_NaN());
  for (int b = 0; b < 25; ++b) rig.run({}, outs, 128);  // past its 50 ms ramp
  ASSERT_TRUE(std::isnan(out[4][127]));
  EXPECT_FALSE(rig.section.rests(4, out[4].data(), 128));
}

TEST(MapParams, FormatZeroTruncatesTheCutoff) {
  Rig<VORN::VORNSubpatcher_1117> rig;
  rig.number("format", "Reverb~/MapParams/number_obj-4", 0, 0);
  rig.number("valin", "Reverb~/MapParams/number_obj-9", 50, 0);
  EXPECT_EQ(rig.engine.valouts("Reverb~/MapParams/number_obj-4")[0], 2713);
}

}  // namespace
}  // namespace reverb_test
