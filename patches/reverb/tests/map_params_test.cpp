// "MapParams": parameter curves and the 50 ms ramps.
#include "map_params.hpp"

#include <cmath>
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

TEST(MapParams, FormatZeroTruncatesTheCutoff) {
  Rig<VORN::VORNSubpatcher_1117> rig;
  rig.number("format", "Reverb~/MapParams/number_obj-4", 0, 0);
  rig.number("valin", "Reverb~/MapParams/number_obj-9", 50, 0);
  EXPECT_EQ(rig.engine.valouts("Reverb~/MapParams/number_obj-4")[0], 2713);
}

}  // namespace
}  // namespace reverb_test
