// Layer descriptions from data-reference metadata.
#include "userview/view_data.hpp"

#include <gtest/gtest.h>

namespace userview {
namespace {

using nlohmann::json;

// z keeps its low eight bits as a signed byte: 300 - 256 = 44, and -1 stays -1.
TEST(ViewData, ReadsTheViewAndTheLowBitsOfZ) {
  auto data = ViewData::from_meta(json::parse(R"({"view": 2, "z": 300})"));
  ASSERT_TRUE(data);
  EXPECT_EQ(data->view, 2u);
  EXPECT_EQ(data->z, int8_t(44));
  EXPECT_FALSE(data->hidden);
  EXPECT_FALSE(data->xor_);
  EXPECT_FALSE(data->name);
  EXPECT_EQ(ViewData::from_meta(json::parse(R"({"view": 0, "z": -1})"))->z, int8_t(-1));
  // json built in code stores 5 as a signed integer, which is accepted because it is not negative.
  EXPECT_EQ(ViewData::from_meta(json{{"view", 5}})->view, 5u);  // a signed 5 built in code
  // A float z, even a whole one, and an integer as large as 2^64 - 1 both give no z instead of a
  // wrapped byte.
  EXPECT_EQ(ViewData::from_meta(json::parse(R"({"view": 0, "z": 1.0})"))->z, std::nullopt);
  EXPECT_EQ(ViewData::from_meta(json::parse(R"({"view": 0, "z": 18446744073709551615})"))->z,
            std::nullopt);
}

// The top level must be an object whose view is a non-negative integer. Negative, float, string,
// missing, array, null and bare-number input each give no description.
TEST(ViewData, GivesNoLayerWithoutAnUnsignedView) {
  for (const char* text : {R"({"view": -1})", R"({"view": 1.0})", R"({})", R"({"view": "2"})",
                           R"({"z": 3})", R"([{"view": 1}])", "null", "2"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ViewData::from_meta(json::parse(text)));
  }
}

// Colour parts are scaled by 255, cut to an integer and held to 0..255: 1 gives 255, 0.5 gives 127
// (from 127.5), and -2 gives 0. The fourth entry "x" is ignored.
TEST(ViewData, ReadsFlagsNamesAndColour) {
  auto data = ViewData::from_meta(json::parse(
      R"({"view": 7, "viewname": "scope", "paramview": "main", "viewhidden": true,
          "viewxor": true, "display": "zorp", "color": [1, 0.5, -2, "x"]})"));
  ASSERT_TRUE(data);
  EXPECT_EQ(data->name, "scope");
  EXPECT_EQ(data->paramview, "main");
  EXPECT_TRUE(data->hidden);
  EXPECT_TRUE(data->xor_);
  EXPECT_EQ(data->display, "zorp");
  EXPECT_EQ(data->color.r, 255);
  EXPECT_EQ(data->color.g, 127);
  EXPECT_EQ(data->color.b, 0);
  EXPECT_TRUE(data->light());
  // Flags must be booleans.
  EXPECT_FALSE(ViewData::from_meta(json::parse(R"({"view": 1, "viewhidden": "true"})"))->hidden);
}

// White is used unless the first three entries are all numbers. For example, 0.2 gives 51, 2 is
// held to 255, and 0.999 gives 254 (from 254.745).
TEST(ViewData, ColourIsWhiteUnlessThreeNumbersLead) {
  struct Case {
    const char* meta;
    Rgb rgb;
  };
  const Case cases[] = {
      {R"({"view": 1})", {255, 255, 255}},
      {R"({"view": 1, "color": [0, 0]})", {255, 255, 255}},
      {R"({"view": 1, "color": [0, "0", 0]})", {255, 255, 255}},
      {R"({"view": 1, "color": "red"})", {255, 255, 255}},
      {R"({"view": 1, "color": [0, 0, 0]})", {0, 0, 0}},
      {R"({"view": 1, "color": [0.2, 2, 0.999]})", {51, 255, 254}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meta);
    const Rgb rgb = ViewData::from_meta(json::parse(c.meta))->color;
    EXPECT_EQ(rgb.r, c.rgb.r);
    EXPECT_EQ(rgb.g, c.rgb.g);
    EXPECT_EQ(rgb.b, c.rgb.b);
  }
  // Pure blue (0, 0, 255) does not count as light, while white and (255, 127, 0) do.
  EXPECT_FALSE(ViewData::from_meta(json::parse(R"({"view": 1, "color": [0, 0, 1]})"))->light());
}

// for_dataref attaches the given shm name and accepts a description only when its display is
// absent or "zorp". A description without a view is still refused.
TEST(ViewData, ForADataReferenceTakesItsSharedMemoryAndOnlyThisDisplay) {
  const std::optional<std::string> shm = "scope-f32-1024-2";
  auto plain = ViewData::for_dataref(json::parse(R"({"view": 1})"), shm);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->shm_name, shm);
  EXPECT_TRUE(ViewData::for_dataref(json::parse(R"({"view": 1, "display": "zorp"})"), shm));
  EXPECT_FALSE(ViewData::for_dataref(json::parse(R"({"view": 1, "display": "other"})"), shm));
  EXPECT_FALSE(ViewData::for_dataref(json::parse(R"({"display": "zorp"})"), shm));
}

}  // namespace
}  // namespace userview
