// Reading the runner's patcher instances and their data references.
#include "patcher/patcher_inst.hpp"

#include <gtest/gtest.h>

namespace patcher {
namespace {

using nlohmann::json;

json instance(const std::string& name) {
  // The smallest entry parse_all accepts: a text name and a params entry whose path ends in
  // /params.
  return {{"CONTENTS",
           {{"name", {{"VALUE", name}}},
            {"params", {{"FULL_PATH", "/vorn/inst/1/params"}, {"CONTENTS", json::object()}}}}}};
}

TEST(PatcherInstParse, ReadsNumberedKeysAndSkipsOthers) {
  // "+1" is read as instance 1. "control" is skipped, and so is "2", which has no CONTENTS.
  json tree = {
      {"CONTENTS", {{"+1", instance("synth")}, {"control", instance("x")}, {"2", json::object()}}}};
  tree["CONTENTS"]["+1"]["CONTENTS"]["presets"] = {
      {"CONTENTS", {{"entries", {{"VALUE", {"a", "b"}}}}}}};
  tree["CONTENTS"]["+1"]["CONTENTS"]["config"] = {
      {"CONTENTS", {{"name_alias", {{"VALUE", "Lead"}}}}}};
  const auto instances = PatcherInst::parse_all(tree);
  ASSERT_TRUE(instances);
  ASSERT_EQ(instances->size(), 1u);
  const PatcherInst& synth = instances->at(1);
  EXPECT_EQ(synth.name, "synth");
  EXPECT_EQ(synth.presets, (std::vector<std::string>{"a", "b"}));
  // An alias takes priority; without one the name is "index: name".
  EXPECT_EQ(synth.alias_or_index_name(), "Lead");
  PatcherInst plain = synth;
  plain.name_alias.reset();
  plain.index = 2;
  EXPECT_EQ(plain.alias_or_index_name(), "2: synth");
}

TEST(PatcherInstParse, GivesNoInstancesForAMissingNameOrParams) {
  json no_params = {{"CONTENTS", {{"0", instance("a")}}}};
  no_params["CONTENTS"]["0"]["CONTENTS"].erase("params");
  json numeric_name = {{"CONTENTS", {{"0", instance("a")}}}};
  numeric_name["CONTENTS"]["0"]["CONTENTS"]["name"] = {{"VALUE", 5}};
  // Unlike an entry with no CONTENTS, an entry whose CONTENTS lacks params, or has a non-text
  // name, refuses every instance. A tree with no CONTENTS also gives no result rather than an
  // empty map.
  EXPECT_FALSE(PatcherInst::parse_all(no_params));
  EXPECT_FALSE(PatcherInst::parse_all(numeric_name));
  EXPECT_FALSE(PatcherInst::parse_all(json::object()));
}

TEST(PatcherInstParse, ReadsDataReferencesAllOrNothing) {
  json tree = {{"CONTENTS", {{"0", instance("a")}}}};
  json& c = tree["CONTENTS"]["0"]["CONTENTS"];
  // An empty VALUE reads as no value. A hidden meta keeps the reference out of visible_datarefs.
  // shm comes from the reference's own child.
  c["data_refs"] = {
      {"CONTENTS",
       {{"b_table", {{"VALUE", "file.wav"}, {"CONTENTS", {{"shm", {{"VALUE", "/img"}}}}}}},
        {"a_hidden",
         {{"VALUE", ""}, {"CONTENTS", {{"meta", {{"VALUE", R"({"hidden":true})"}}}}}}}}}};
  auto instances = PatcherInst::parse_all(tree);
  ASSERT_TRUE(instances);
  const PatcherInst& inst = instances->at(0);
  ASSERT_EQ(inst.data_refs.size(), 2u);
  EXPECT_EQ(inst.data_refs.at("b_table").value, "file.wav");
  EXPECT_EQ(inst.data_refs.at("b_table").shm, "/img");
  EXPECT_EQ(inst.data_refs.at("a_hidden").value, std::nullopt);
  EXPECT_EQ(inst.visible_datarefs, (std::vector<std::string>{"b_table"}));

  // One reference with a numeric VALUE empties all of the instance's data references, but the
  // instance is still read.
  c["data_refs"]["CONTENTS"]["c_bad"] = {{"VALUE", 3}};
  instances = PatcherInst::parse_all(tree);
  ASSERT_TRUE(instances);
  EXPECT_TRUE(instances->at(0).data_refs.empty());
}

TEST(Dataref, ReadsTheViewIndex) {
  struct Case {
    json meta;
    std::optional<uint64_t> index;
  };
  // A negative view gives 0 and a fractional one is truncated (2.9 gives 2). A text view or null
  // meta gives no index.
  const Case cases[] = {
      {{{"view", 3}}, 3},
      {{{"view", -2}}, 0},
      {{{"view", 2.9}}, 2},
      {{{"view", -0.5}}, 0},
      {{{"view", "1"}}, std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meta.dump());
    Dataref ref;
    ref.meta = c.meta;
    EXPECT_EQ(ref.view_index(), c.index);
  }
  Dataref ref;
  // set_meta returns true only when hidden flips; the second call keeps hidden true, so it returns
  // false.
  EXPECT_TRUE(ref.set_meta({{"hidden", true}}));
  EXPECT_FALSE(ref.set_meta({{"hidden", true}, {"view", 1}}));
  EXPECT_TRUE(ref.hidden());
}

TEST(Dataref, DescribesItsLayerOnThisDisplayOnly) {
  Dataref ref;
  ref.shm = "scope-f32-1024-2";
  // z 300 comes out as int8_t 44, which is 300 - 256.
  ref.meta = {{"view", 2}, {"z", 300}, {"display", "zorp"}};
  auto data = ref.view_data();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->view, 2u);
  EXPECT_EQ(data->z, int8_t(44));
  EXPECT_EQ(data->shm_name, ref.shm);
  // view_data needs display to be "zorp". A meta with no display key gives nothing as well, though
  // view_index still reads the view.
  ref.meta["display"] = "other";
  EXPECT_FALSE(ref.view_data());
  ref.meta = {{"view", 1.0}};
  EXPECT_FALSE(ref.view_data());
  EXPECT_TRUE(ref.view_index());  // the index still reads 1 for moving a layer out
}

}  // namespace
}  // namespace patcher
