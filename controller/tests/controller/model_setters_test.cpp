// The setters of set, preset and view names.
#include <gtest/gtest.h>

#include "model_fixture.hpp"
#include "top_screens_fixture.hpp"

namespace controller {
namespace {

using namespace controller::testing;
using Names = std::vector<std::string>;

// "<empty>" stays first and the rest sort by byte, so "B" (0x42) comes before "a" (0x61). The
// count includes the "<empty>" entry: 3 names give 4.
TEST(SetSetNames, SortsByBytesAfterTheEmptyEntry) {
  StateFixture f;
  f.state->set_set_names({"b", "B", "a"});
  EXPECT_EQ(f.state->menus().set_names, (Names{"<empty>", "B", "a", "b"}));
  EXPECT_EQ(f.state->common().set_count, 4u);
  EXPECT_EQ(f.state->machines().top_machine.context.common.set_count, 4u);

  // The index counts the "<empty>" row, so "a" sits at 2. An unknown name is still stored but
  // clears the index.
  f.state->set_set_current_name("a");
  EXPECT_EQ(f.state->menus().current_set_index, 2u);
  f.state->set_set_current_name("zzz");
  EXPECT_EQ(f.state->menus().current_set_index, std::nullopt);
  EXPECT_EQ(f.state->menus().current_set_name, "zzz");
}

TEST(SetSetPresetNames, PutsInitialFirstThenIgnoresCase) {
  struct Case {
    Names given;
    Names sorted;
  };
  // "initial" goes first and the rest compare with case ignored. Names that are equal once case is
  // folded keep their given order, so "x" stays before "X". "É" folds to "é" (U+00E9), which sorts
  // after "z". No "<empty>" entry is added, so the count equals the number of names given.
  const Case cases[] = {
      {{"b", "initial", "A"}, {"initial", "A", "b"}},
      {{"b2", "B1", "a"}, {"a", "B1", "b2"}},
      {{"Élan", "éclair", "zeta"}, {"zeta", "éclair", "Élan"}},  // by folded code point
      {{"x", "X", "initial", "Initial"}, {"initial", "Initial", "x", "X"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.given));
    StateFixture f;
    f.state->set_set_preset_names(c.given);
    EXPECT_EQ(f.state->menus().preset_names, c.sorted);
    EXPECT_EQ(f.state->common().preset_count, c.given.size());
  }
}

// update_views writes into the CommonContext passed to it, so the test checks that copy rather
// than s.common().
TEST(UpdateViews, AddsADefaultViewOfTheVisibleParameters) {
  StateFixture f;
  StateController& s = *f.state;
  s.model().instances = {make_instance(0, "synth")};
  s.model().params = {make_param(0, "a"), make_param(0, "b", true), make_param(0, "c")};
  s.update_instance_params();
  // update_views looks up (runner index, name) through param_by_name, so that map has to be filled
  // here as the loader would fill it.
  index_params_by_name(s);

  CommonContext context = s.common();
  s.update_views(context);
  ASSERT_EQ(s.views().param_views.size(), 1u);
  EXPECT_EQ(s.views().param_views[0].name, "Default");
  // Hidden "b" is left out. The default view names its parameters by runner index and name, and
  // view_params maps them to model indexes {0, 2}. Two parameters fit on one page.
  EXPECT_EQ(s.views().param_views[0].params, (std::vector<view::ParamRef>{{0, "a"}, {0, "c"}}));
  EXPECT_EQ(s.views().view_names, (Names{"Default"}));
  EXPECT_EQ(s.views().view_params, (std::vector<std::vector<std::size_t>>{{0, 2}}));
  EXPECT_EQ(context.view_pages, (std::vector<std::size_t>{1}));
}

TEST(UpdateViews, SkipsUnresolvedParametersAndViewsLeftEmpty) {
  StateFixture f;
  StateController& s = *f.state;
  s.model().instances = {make_instance(0, "synth")};
  s.model().params = {make_param(0, "a")};
  s.update_instance_params();
  index_params_by_name(s);
  // "Gone" refers only to the unknown "zz", and "Mix" refers to "a" and to the unknown (7, "q").
  s.views().param_views = {{"Gone", {{0, "zz"}}, 0}, {"Mix", {{0, "a"}, {7, "q"}}, 1}};

  CommonContext context = s.common();
  ::testing::internal::CaptureStderr();
  s.update_views(context);
  // Each reference that can't be resolved prints one line to stderr, in view order.
  EXPECT_EQ(
      ::testing::internal::GetCapturedStderr(),
      "couldn't find instance at index (0, \"zz\")\ncouldn't find instance at index (7, \"q\")\n");
  // "Gone" has nothing left and is dropped. "Mix" keeps only "a", which is model index 0.
  EXPECT_EQ(s.views().view_names, (Names{"Mix"}));
  EXPECT_EQ(s.views().view_params, (std::vector<std::vector<std::size_t>>{{0}}));
  EXPECT_EQ(context.view_pages, (std::vector<std::size_t>{1}));
}

}  // namespace
}  // namespace controller
