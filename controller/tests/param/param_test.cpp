// Operations on one parameter: knob colour, value text, runner updates and metadata.
#include "param/param.hpp"

#include <gtest/gtest.h>

namespace param {
namespace {

TEST(KnobColour, RisesFromDimGreyToWhite) {
  struct Case {
    double normalized;
    uint8_t level;
  };
  // 0 gives the dim floor 10 and 1 gives 255; 0.5 gives 133, just above the midpoint 132.5. Values
  // below 0 give 0 rather than 10, and values above 1 stay at 255.
  constexpr Case CASES[] = {{0.0, 10}, {0.5, 133}, {1.0, 255}, {-1.0, 0}, {2.0, 255}};
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.normalized);
    EXPECT_EQ(knob_colour(c.normalized), (midi::Rgb{c.level, c.level, c.level}));
  }
}

TEST(RenderValue, ShowsNumbersWithThreeDecimalsAndTextsAsTheyAre) {
  struct Case {
    ParamDetail detail;
    const char* text;
  };
  // Numbers get three decimals, and negative zero keeps its sign. An enum with no texts renders
  // empty.
  const Case cases[] = {
      {Number{0.5}, "0.500"}, {Number{12.0}, "12.000"}, {Number{-0.0}, "-0.000"},
      {Bool{true}, "on"},     {Bool{false}, "off"},     {Enum{{"a", "b"}, 1}, "b"},
      {Enum{{}, 0}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Param p;
    p.detail = c.detail;
    EXPECT_EQ(p.render_value(), c.text);
  }
}

TEST(SetMeta, ReportsHiddenChangesAndRereadsTheMetadataStep) {
  Param p;
  p.delta_from_meta = true;
  // Returns true because hidden changed from false to true. Because delta_from_meta is set, the
  // step is read again from the meta.
  EXPECT_TRUE(p.set_meta({{"hidden", true}, {"delta", 0.2}}));
  EXPECT_EQ(p.delta, 0.2);
  // hidden is unchanged, so it returns false; the delta is now missing, so the step is cleared.
  EXPECT_FALSE(p.set_meta({{"hidden", true}}));
  EXPECT_EQ(p.delta, std::nullopt);
  // Null meta unhides the parameter, which is a change.
  EXPECT_TRUE(p.set_meta(nullptr));
  EXPECT_TRUE(p.visible());

  Param stepped;  // steps give the step; metadata leaves it alone
  stepped.delta = 0.25;
  stepped.set_meta({{"delta", 0.5}});
  // delta_from_meta is false, so the meta delta of 0.5 is ignored.
  EXPECT_EQ(stepped.delta, 0.25);
}

TEST(SetNormPending, ColoursTheKnobAndKeepsTheNormalizedValue) {
  Param p;
  p.normalized = 0.1;
  const auto now = std::chrono::steady_clock::now();
  // Only the knob colour follows the target right away; normalized is unchanged, and pending holds
  // the target together with its time.
  p.set_norm_pending(1.0, now);
  EXPECT_EQ(p.knob_colour, (midi::Rgb{255, 255, 255}));
  EXPECT_EQ(p.normalized, 0.1);
  ASSERT_TRUE(p.pending);
  EXPECT_EQ(p.pending->first, 1.0);
  EXPECT_EQ(p.pending->second, now);
}

TEST(FindByName, TakesTheFirstMatchOfInstanceAndName) {
  std::vector<Param> params(3);
  params[0].instance = 1;
  params[0].name = "gain";
  params[1].instance = 2;
  params[1].name = "gain";
  params[2].instance = 2;
  params[2].name = "gain";
  // Of the two instance-2 matches, the first one, index 1, is returned.
  EXPECT_EQ(find_by_name(params, 2, "gain"), 1u);
  EXPECT_EQ(find_by_name(params, 3, "gain"), std::nullopt);
}

}  // namespace
}  // namespace param
