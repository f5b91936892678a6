// The rebuild of the instance model: positions, address tables, menus and page counts.
#include "controller/instance_reload.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "controller/state_controller.hpp"
#include "model_fixture.hpp"
#include "temp_dir.hpp"
#include "testkit/shm_producer.hpp"

namespace controller {
namespace {

using namespace controller::testing;
using Strings = std::vector<std::string>;

class InstanceReloadTest : public ::testing::Test {
 protected:
  // dir and shared come before state, which is built from both, and members are constructed in
  // that order.
  testkit::TempDir dir;
  std::unique_ptr<rt::Shared> shared = std::make_unique<rt::Shared>();
  StateController state{*shared, std::nullopt, dir.file("control.json"), true};
};

TEST_F(InstanceReloadTest, OrdersInstancesByRunnerIndex) {
  patcher::InstanceMap instances;
  // Inserted out of order, with runner indices 3, 0 and 1. The model lists them by index, so
  // position 2 holds runner 3.
  instances[3] = make_instance(3, "reverb", {make_param(3, "mix")}, {"ir"});
  instances[0] = make_instance(0, "synth", {make_param(0, "cutoff")});
  instances[1] = make_instance(1, "delay", {make_param(1, "time")});
  instances[1].name_alias = "Echo";
  rebuild_instances(state, std::move(instances));

  ASSERT_EQ(state.model().instances.size(), 3u);
  EXPECT_EQ(state.model().instances[2].index, 3u);
  // Menu names read "index: name" unless the instance has an alias, which replaces the whole
  // entry.
  EXPECT_EQ(state.model().param_instance_names, (Strings{"0: synth", "Echo", "3: reverb"}));
  // Pairs of model position and runner index.
  EXPECT_EQ(state.model().param_instances,
            (std::vector<std::pair<std::size_t, std::size_t>>{{0, 0}, {1, 1}, {2, 3}}));
  // The address tables give the parameter's position in the flat params list: mix is the third
  // parameter.
  EXPECT_EQ(state.model().param_by_address.at("/vorn/inst/3/params/mix"), 2u);
  EXPECT_EQ(state.model().param_by_normalized_address.at("/vorn/inst/3/params/mix/normalized"), 2u);
  // A data reference is found by its runner index in the address, by position in the model.
  EXPECT_EQ(state.model().dataref_by_address.at("/vorn/inst/3/data_refs/ir"),
            (DatarefLocation{2, "ir"}));
  EXPECT_EQ(state.model().dataref_by_meta_address.at("/vorn/inst/3/data_refs/ir/meta"),
            (DatarefLocation{2, "ir"}));
  EXPECT_EQ(state.model().dataref_by_shm_address.at("/vorn/inst/3/data_refs/ir/shm"),
            (DatarefLocation{2, "ir"}));
  // Only instances with data references are listed for data, so the list holds reverb alone and
  // its count is 1.
  EXPECT_EQ(state.model().dataref_instance_names, (Strings{"3: reverb"}));
  EXPECT_EQ(state.common().instance_counts.at(InstanceListKind::Params), 3u);
  EXPECT_EQ(state.common().instance_counts.at(InstanceListKind::Data), 1u);
  EXPECT_EQ(state.machines().top_machine.context.common.dataref_counts,
            (std::vector<std::size_t>{1}));
}

TEST_F(InstanceReloadTest, KeepsHiddenParametersOutOfTheMenus) {
  patcher::InstanceMap instances;
  instances[0] =
      make_instance(0, "voice", {make_param(0, "A", true), make_param(0, "B"), make_param(0, "C")});
  instances[2] = make_instance(2, "secret", {make_param(2, "x", true)});
  rebuild_instances(state, std::move(instances));

  // All four parameters stay in the model, but the menus skip hidden ones. So secret, which has
  // only a hidden parameter, is not listed, and voice's list holds positions 1 and 2.
  EXPECT_EQ(state.model().params.size(), 4u);
  EXPECT_EQ(state.model().param_instance_names, (Strings{"0: voice"}));
  EXPECT_EQ(state.model().instance_params, (std::vector<std::vector<std::size_t>>{{1, 2}}));
  using Key = std::pair<std::size_t, std::string>;
  using Where = std::pair<std::size_t, std::size_t>;
  // Only the visible B and C are found by name, at slots 0 and 1 of voice's list.
  EXPECT_EQ(state.model().param_by_name,
            (std::map<Key, Where>{{{0, "B"}, {0, 0}}, {{0, "C"}, {0, 1}}}));
  EXPECT_EQ(state.model().param_by_address.at("/vorn/inst/2/params/x"), 3u);  // still addressable
}

TEST_F(InstanceReloadTest, CountsPagesOfEightKnobs) {
  struct Case {
    std::size_t visible, pages;
  };
  // Pages are the visible parameters divided by eight, rounded up: 9 gives 2 and 17 gives 3.
  constexpr Case CASES[] = {{8, 1}, {9, 2}, {16, 2}, {17, 3}};
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.visible);
    std::vector<param::Param> params;
    for (std::size_t i = 0; i < c.visible; ++i)
      params.push_back(make_param(0, "p" + std::to_string(i)));
    patcher::InstanceMap instances;
    instances[0] = make_instance(0, "many", std::move(params));
    rebuild_instances(state, std::move(instances));
    EXPECT_EQ(state.common().device_param_pages, (std::vector<std::size_t>{c.pages}));
  }
}

TEST_F(InstanceReloadTest, NoInstancesEmptiesEveryTable) {
  patcher::InstanceMap instances;
  instances[0] = make_instance(0, "voice", {make_param(0, "A")}, {"d"});
  rebuild_instances(state, std::move(instances));
  state.views().param_views.push_back({"Filter", {}, 0});
  // An empty tree also drops the parameter view added after the first rebuild.
  rebuild_instances(state, {});
  EXPECT_TRUE(state.model().instances.empty());
  EXPECT_TRUE(state.model().params.empty());
  EXPECT_TRUE(state.model().param_by_address.empty());
  EXPECT_TRUE(state.model().dataref_by_address.empty());
  EXPECT_TRUE(state.model().param_instance_names.empty());
  EXPECT_TRUE(state.model().instance_names.empty());
  EXPECT_TRUE(state.views().param_views.empty());
  EXPECT_EQ(state.common().instance_counts.at(InstanceListKind::Params), 0u);
  EXPECT_EQ(state.common().instance_counts.at(InstanceListKind::Data), 0u);
  EXPECT_EQ(state.common().user_view_count, 0u);
}

TEST_F(InstanceReloadTest, GivesTheMemoryOfALargerTreeBack) {
  patcher::InstanceMap large;
  for (std::size_t index = 0; index < 50; ++index) {
    std::vector<param::Param> params;
    // 50 instances of 100 parameters each, 5000 in all.
    for (int i = 0; i < 100; ++i) params.push_back(make_param(index, "p" + std::to_string(i)));
    large[index] = make_instance(index, "i" + std::to_string(index), std::move(params), {"d"});
  }
  rebuild_instances(state, std::move(large));
  ASSERT_EQ(state.model().params.size(), 5000u);

  patcher::InstanceMap small;
  small[0] = make_instance(0, "voice", {make_param(0, "A"), make_param(0, "B")}, {"d"});
  rebuild_instances(state, std::move(small));
  EXPECT_EQ(state.model().params.size(), 2u);
  // Containers sized for the smaller tree, not for the larger one.
  EXPECT_LE(state.model().params.capacity(), 2u);
  // vector::clear keeps capacity, so these bounds mean the rebuild keeps no spare room from the
  // larger tree.
  EXPECT_LE(state.model().instances.capacity(), 1u);
  EXPECT_LE(state.model().instance_params.capacity(), 1u);
  EXPECT_LE(state.model().param_instance_names.capacity(), 1u);
  // unordered_map::clear keeps the bucket count, so these bounds need tables built afresh or
  // shrunk.
  EXPECT_LT(state.model().param_by_address.bucket_count(), 100u);
  EXPECT_LT(state.model().param_by_normalized_address.bucket_count(), 100u);
  EXPECT_LT(state.model().dataref_by_address.bucket_count(), 100u);
  EXPECT_LT(state.model().instance_names.bucket_count(), 100u);
}

TEST_F(InstanceReloadTest, RebuildsUserViewsAndKeepsOpenObjectsOfTheSameName) {
  testkit::ShmProducer picture(testkit::ShmProducer::unique_name(), 32 + 1);
  picture.write_image(0, 8, 1, 0, 0, {{0x81}});
  // Builds instance 3 with two data references: picture, in view 1 named Scope with the given
  // shared-memory name, and other, whose meta names view 4 and a display. Only view 1 is built
  // from this tree.
  auto instances_with = [&](const std::string& shm) {
    patcher::InstanceMap instances;
    instances[3] = make_instance(3, "scope", {});
    instances[3].data_refs["picture"].meta = {{"view", 1}, {"viewname", "Scope"}};
    instances[3].data_refs["picture"].shm = shm;
    instances[3].data_refs["other"].meta = {{"view", 4}, {"display", "elsewhere"}};
    return instances;
  };
  rebuild_instances(state, instances_with(picture.name()));
  ASSERT_EQ(state.user_views().size(), 1u);
  EXPECT_EQ(state.menus().user_view_list, Strings{"Scope"});
  EXPECT_EQ(state.common().user_view_count, 1u);
  userview::UserViewLayer& layer = state.user_views()[1].layers.at(0);
  EXPECT_EQ(layer.key, "0 picture");  // the instance's position, not its runner index
  // refresh opens the shared-memory object, so there is an open object for the next rebuild to
  // carry over.
  layer.refresh();
  ASSERT_TRUE(layer.shm);

  // The same name takes the open object and the picture over; a new name starts afresh.
  rebuild_instances(state, instances_with(picture.name()));
  EXPECT_TRUE(state.user_views()[1].layers.at(0).shm);
  EXPECT_EQ(state.user_views()[1].layers.at(0).image, std::vector<uint8_t>{0x81});
  // A changed name gets neither the old object nor its picture.
  rebuild_instances(state, instances_with(picture.name() + "x"));
  EXPECT_FALSE(state.user_views()[1].layers.at(0).shm);
  EXPECT_TRUE(state.user_views()[1].layers.at(0).image.empty());

  // An empty tree removes every user view and its menu entry.
  rebuild_instances(state, {});
  EXPECT_TRUE(state.user_views().empty());
  EXPECT_TRUE(state.menus().user_view_list.empty());
  EXPECT_EQ(state.common().user_view_count, 0u);
}

// A tree whose data references name thousands of layers is installed in time that grows with
// their number: in one view (z from 3 down to -4, over and over) or one view each.
TEST_F(InstanceReloadTest, InstallsThousandsOfLayersInTimeGrowingWithTheirNumber) {
  constexpr std::size_t LAYERS = 5000;
  struct Case {
    const char* layout;
    bool view_each;
  };
  constexpr Case CASES[] = {{"one view", false}, {"a view each", true}};
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.layout);
    patcher::InstanceMap instances;
    instances[0] = make_instance(0, "layers");
    for (std::size_t i = 0; i < LAYERS; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "d%05zu", i);
      // z runs 3, 2, …, −4 and repeats every eight references. Names are zero-padded to five
      // digits, so name order matches number order.
      instances[0].data_refs[name].meta = {{"view", c.view_each ? i : 1}, {"z", 3 - int(i % 8)}};
    }
    const auto started = std::chrono::steady_clock::now();
    rebuild_instances(state, std::move(instances));
    const auto took = std::chrono::steady_clock::now() - started;
    // Quadratic gathering took seconds here; a linear one takes milliseconds.
    EXPECT_LT(took, std::chrono::milliseconds(500));

    // With a view each, reference i goes to view i, giving 5000 views, and every view gets a menu
    // entry and is counted.
    ASSERT_EQ(state.user_views().size(), c.view_each ? LAYERS : 1u);
    EXPECT_EQ(state.menus().user_view_list.size(), state.user_views().size());
    EXPECT_EQ(state.common().user_view_count, state.user_views().size());
    if (!c.view_each) {
      // Ascending z, equal z in name order: z -4 first, the 8th, 16th, ... data reference.
      const auto& layers = state.user_views().at(1).layers;
      ASSERT_EQ(layers.size(), LAYERS);
      EXPECT_EQ(layers.front().key, "0 d00007");
      EXPECT_EQ(layers[1].key, "0 d00015");
      // 4992 is the last multiple of 8 below 5000, so d04992 is the last reference at z 3, the
      // highest z.
      EXPECT_EQ(layers.back().key, "0 d04992");
      EXPECT_TRUE(std::is_sorted(layers.begin(), layers.end(),
                                 [](const auto& a, const auto& b) { return a.z < b.z; }));
    }
  }
}

}  // namespace
}  // namespace controller
