// Rebuilding the menus' lists from the runner model.
#include <gtest/gtest.h>

#include "model_fixture.hpp"
#include "top_screens_fixture.hpp"

namespace controller {
namespace {

using namespace controller::testing;

// Reduces the views to their `index` fields in their current order, so the result of sort() can be
// compared as plain numbers.
std::vector<std::size_t> view_indexes(const StateController& state) {
  std::vector<std::size_t> out;
  for (const auto& v : state.views().param_views) out.push_back(v.index);
  return out;
}

TEST(SortParamViews, SwapsTheLastViewIntoATakenPlace) {
  struct Case {
    std::vector<std::size_t> order;
    std::vector<std::size_t> sorted;
  };
  // With four views indexed 0 to 3, an empty order leaves the list unchanged. An index that names
  // no view, such as 9, changes nothing by itself: {9, 1} gives the same result as an order of {1}
  // alone would be expected to. Each other case moves the listed view to the front and fills the
  // place it took with a view from the back.
  const Case cases[] = {
      {{0}, {0, 3, 1, 2}},
      {{2}, {2, 0, 1, 3}},
      {{}, {0, 1, 2, 3}},
      {{9, 1}, {1, 0, 3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.order));
    StateFixture f;
    // Every view has the name "v" and no parameters, so the views differ only in their index.
    for (std::size_t i = 0; i < 4; ++i) f.state->views().param_views.push_back({"v", {}, i});
    f.state->views().view_order = c.order;
    f.state->views().sort();
    EXPECT_EQ(view_indexes(*f.state), c.sorted);
  }
}

// The model gets nine parameters for instance 1 with p3 hidden, one for instance 2 that has no
// instance, and a hidden one plus "mix" for instance 4. That makes model indexes 0 to 8, 9, 10 and
// 11.
TEST(UpdateInstanceParams, ListsVisibleParametersPerInstanceInPagesOfEight) {
  StateFixture f;
  StateController& s = *f.state;
  s.model().instances = {make_instance(1, "synth"), make_instance(4, "reverb")};
  s.model().instances[1].name_alias = "Room";
  for (int i = 0; i < 9; ++i)
    s.model().params.push_back(make_param(1, "p" + std::to_string(i), i == 3));
  s.model().params.push_back(make_param(2, "orphan"));  // no instance with runner index 2
  s.model().params.push_back(make_param(4, "hidden", true));
  s.model().params.push_back(make_param(4, "mix"));

  s.update_instance_params();
  // The lists hold indexes into model().params. Hidden 3 and 10 and the orphan 9 are dropped, so
  // instance 1 keeps exactly eight entries, which is one page.
  EXPECT_EQ(s.model().instance_params,
            (std::vector<std::vector<std::size_t>>{{0, 1, 2, 4, 5, 6, 7, 8}, {11}}));
  // An instance without an alias is named "runner index: name", while an alias replaces that whole
  // text.
  EXPECT_EQ(s.model().param_instance_names, (std::vector<std::string>{"1: synth", "Room"}));
  // Each pair is (position in `instances`, runner index).
  EXPECT_EQ(s.model().param_instances,
            (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {1, 4}}));
  EXPECT_EQ(s.common().device_param_pages, (std::vector<std::size_t>{1, 1}));
  EXPECT_EQ(s.common().instance_counts.at(InstanceListKind::Params), 2u);
  // The top machine keeps its own copy of the common context, and that copy must match once the
  // update is done.
  EXPECT_EQ(s.machines().top_machine.context.common, s.common());

  // update_instance_names refreshes only the names, so the alias shows without rebuilding the
  // parameter lists.
  s.model().instances[0].name_alias = "Lead";
  s.model().update_instance_names();
  EXPECT_EQ(s.model().param_instance_names, (std::vector<std::string>{"Lead", "Room"}));
}

TEST(UpdateVisibleDatarefs, ListsInstancesWithVisibleDataReferences) {
  StateFixture f;
  StateController& s = *f.state;
  // Instance "a" has no visible data references, so only "b" and "c" are listed. dataref_counts
  // gives how many references each listed instance shows.
  s.model().instances = {make_instance(0, "a"), make_instance(3, "b"), make_instance(5, "c")};
  s.model().instances[1].visible_datarefs = {"table", "wave"};
  s.model().instances[2].visible_datarefs = {"x"};
  s.update_visible_datarefs();
  EXPECT_EQ(s.model().dataref_instance_names, (std::vector<std::string>{"3: b", "5: c"}));
  EXPECT_EQ(s.model().dataref_instances,
            (std::vector<std::pair<std::size_t, std::size_t>>{{1, 3}, {2, 5}}));
  EXPECT_EQ(s.common().dataref_counts, (std::vector<std::size_t>{2, 1}));
  EXPECT_EQ(s.common().instance_counts.at(InstanceListKind::Data), 2u);
}

TEST(ClearParamViews, EmptiesViewsAndTheirAddresses) {
  StateFixture f;
  f.state->views().param_views.push_back({"v", {}, 0});
  f.state->views().view_by_address["/vorn/inst/control/sets/views/list/0/params"] = 0;
  f.state->views().clear();
  EXPECT_TRUE(f.state->views().param_views.empty());
  EXPECT_TRUE(f.state->views().view_by_address.empty());
}

}  // namespace
}  // namespace controller
