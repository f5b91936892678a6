// Reading an instance's parameters from the runner's tree.
#include <gtest/gtest.h>

#include "param/param.hpp"

namespace param {
namespace {

using nlohmann::json;

// A "params" entry holding the given children.
json params_entry(json children) {
  // parse_all needs the entry's FULL_PATH to end in /params; "/param" is refused below.
  return {{"FULL_PATH", "/vorn/inst/0/params"}, {"CONTENTS", std::move(children)}};
}

// One number parameter entry; callers change fields to break it.
json number_entry(const std::string& name, json index = 0) {
  // A valid number entry: TYPE f, one RANGE element with MIN and MAX, and normalized and index
  // children. index sets the sort order.
  return {
      {"FULL_PATH", "/vorn/inst/0/params/" + name},
      {"TYPE", "f"},
      {"VALUE", 0.5},
      {"RANGE", json::array({{{"MIN", 0.0}, {"MAX", 1.0}}})},
      {"CONTENTS", {{"normalized", {{"VALUE", 0.5}}}, {"index", {{"VALUE", std::move(index)}}}}}};
}

// A text entry: TYPE s, with its texts in the single RANGE element's VALS.
json text_entry(const std::string& name, json vals, const std::string& value) {
  return {{"FULL_PATH", "/vorn/inst/0/params/" + name},
          {"TYPE", "s"},
          {"VALUE", value},
          {"RANGE", json::array({{{"VALS", std::move(vals)}}})},
          {"CONTENTS", {{"normalized", {{"VALUE", 0.0}}}, {"index", {{"VALUE", 1}}}}}};
}

json with_meta(json entry, const std::string& meta_text) {
  // meta holds JSON as text inside a VALUE string.
  entry["CONTENTS"]["meta"] = {{"VALUE", meta_text}};
  return entry;
}

Param parse_one(const json& entry) {
  // The entry is wrapped under key "p" for instance 7. On failure parse_one returns a default
  // Param, so the calling test can continue after the failed expectation.
  const auto list = Param::parse_all(7, params_entry({{"p", entry}}));
  EXPECT_TRUE(list && list->size() == 1);
  return list && !list->empty() ? list->front() : Param{};
}

TEST(ParamParse, RefusesAllParametersOfAnInstanceForOneBadEntry) {
  struct Case {
    const char* what;
    json entry;
  };
  json wrong_type = number_entry("gain");
  wrong_type["TYPE"] = "x";
  json no_params_mark = number_entry("gain");
  no_params_mark["FULL_PATH"] = "/vorn/inst/0/gain";
  json no_range = number_entry("gain");
  no_range["RANGE"] = json::array();
  json number_vals = text_entry("mode", {"a", 1}, "a");
  // Each case pairs a good entry with one bad one, and the bad one must refuse the whole instance.
  // Bad entries are an unknown TYPE, a negative or fractional index, a FULL_PATH without /params/,
  // an empty RANGE, and a number among the VALS.
  const Case cases[] = {
      {"TYPE x", wrong_type},
      {"index -1", number_entry("gain", -1)},
      {"index 2.5", number_entry("gain", 2.5)},
      {"no /params/", no_params_mark},
      {"empty RANGE", no_range},
      {"a number in VALS", number_vals},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Param::parse_all(
        0, params_entry({{"a_good", number_entry("good", 3)}, {"b_bad", c.entry}})));
  }
  EXPECT_FALSE(
      Param::parse_all(0, {{"FULL_PATH", "/vorn/inst/0/param"}, {"CONTENTS", json::object()}}));
}

TEST(ParamParse, WalksGroupsAndSortsByRunnerIndex) {
  // The group "osc" has no TYPE of its own; its children are read with names relative to params.
  const json groups = params_entry(
      {{"osc",
        {{"CONTENTS",
          {{"freq", number_entry("osc/freq", 4)}, {"fine", number_entry("osc/fine", 1)}}}}},
       {"gain", number_entry("gain", 2)}});
  const auto list = Param::parse_all(3, groups);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 3u);
  // Sorted by index 1, 2, 4: fine, gain, freq, whatever the nesting.
  EXPECT_EQ((*list)[0].name, "osc/fine");
  EXPECT_EQ((*list)[1].name, "gain");
  EXPECT_EQ((*list)[2].name, "osc/freq");
  // normalized_path is the entry's FULL_PATH with "/normalized" appended.
  EXPECT_EQ((*list)[2].normalized_path, "/vorn/inst/0/params/osc/freq/normalized");
  EXPECT_EQ((*list)[2].instance, 3u);
  // A normalized value of 0.5 gives grey 133, the same as knob_colour(0.5).
  EXPECT_EQ((*list)[2].knob_colour, (midi::Rgb{133, 133, 133}));
}

TEST(ParamParse, TakesStepsFromStepsValuesOrMetadata) {
  json five_steps = with_meta(number_entry("a"), R"({"delta":0.3})");
  five_steps["CONTENTS"]["steps"] = {{"VALUE", 5}};
  json one_step = with_meta(number_entry("a"), R"({"delta":0.3})");
  one_step["CONTENTS"]["steps"] = {{"VALUE", 1}};

  struct Case {
    const char* what;
    json entry;
    std::optional<double> delta;
    bool from_meta;
  };
  // steps 5 gives 1 / (5 - 1) = 0.25 and overrides the meta delta. steps 1 is ignored and the meta
  // delta kept. A meta delta of 3 is capped at 1.0, and a text delta gives none while still
  // counting as from meta. Bools and enums of one or two texts step the whole range, 1.0, and an
  // empty enum gives -1.
  const Case cases[] = {
      {"steps 5", five_steps, 0.25, false},
      {"steps 1 keeps the meta step", one_step, 0.3, true},
      {"meta delta 3", with_meta(number_entry("a"), R"({"delta":3})"), 1.0, true},
      {"meta delta text", with_meta(number_entry("a"), R"({"delta":"0.1"})"), std::nullopt, true},
      {"bool", text_entry("b", {"0", "1"}, "1"), 1.0, false},
      {"enum of two", text_entry("e", {"1", "0"}, "0"), 1.0, false},
      {"enum of one", text_entry("e", {"x"}, "x"), 1.0, false},
      {"enum of none", text_entry("e", json::array(), "x"), -1.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Param p = parse_one(c.entry);
    EXPECT_EQ(p.delta, c.delta);
    EXPECT_EQ(p.delta_from_meta, c.from_meta);
  }
}

TEST(ParamParse, ReadsBoolsEnumerationsAndOptionalFields) {
  const Param flag = parse_one(text_entry("b", {"0", "1"}, "1"));
  ASSERT_TRUE(std::holds_alternative<Bool>(flag.detail));
  EXPECT_TRUE(std::get<Bool>(flag.detail).value);

  // VALS in the order "1","0" is an enum, not a bool. selected is the position of VALUE among
  // VALS: "0" is at 1 and "c" at 2.
  Param choice = parse_one(text_entry("e", {"1", "0"}, "0"));
  ASSERT_TRUE(std::holds_alternative<Enum>(choice.detail));
  EXPECT_EQ(std::get<Enum>(choice.detail).selected, 1u);
  choice = parse_one(text_entry("e", {"a", "b", "c"}, "c"));
  EXPECT_EQ(std::get<Enum>(choice.detail).selected, 2u);
  // Text that is not among the VALS selects position 0.
  choice.update_s("zzz");
  EXPECT_EQ(std::get<Enum>(choice.detail).selected, 0u);

  json named = number_entry("gain");
  named["CONTENTS"]["display_name"] = {{"VALUE", "Gain"}};
  named["CONTENTS"]["display_order"] = {{"VALUE", 2.5}};
  const Param p = parse_one(named);
  EXPECT_EQ(p.display_name, "Gain");
  // display_order must be a whole number: 2.5 is dropped and -4 kept.
  EXPECT_EQ(p.display_order, std::nullopt);
  named["CONTENTS"]["display_name"] = {{"VALUE", ""}};
  named["CONTENTS"]["display_order"] = {{"VALUE", -4}};
  const Param q = parse_one(named);
  // An empty display_name counts as no name.
  EXPECT_EQ(q.display_name, std::nullopt);
  EXPECT_EQ(q.display_order, -4);

  // Only a JSON true hides a parameter; the text "true" does not.
  EXPECT_FALSE(parse_one(with_meta(number_entry("a"), R"({"hidden":"true"})")).hidden());
  EXPECT_TRUE(parse_one(with_meta(number_entry("a"), R"({"hidden":true})")).hidden());
}

}  // namespace
}  // namespace param
