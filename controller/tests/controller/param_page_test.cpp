// Parameter pages of an instance and of a parameter view, and the user-view screen's knobs.
#include "controller/param_page.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "running_fixture.hpp"

namespace controller {
namespace {

using namespace controller::testing;
using Rows = std::vector<std::string>;

// Combines the gtest base with RunningFixture, which supplies the helpers state, draw, row, rows,
// cell and add_instance.
struct ParamPageTest : ::testing::Test, RunningFixture {
  // Wanted knob colours start at a colour no parameter has, to see which knobs were written.
  static constexpr midi::Rgb UNTOUCHED{1, 2, 3};
  // Fills all wanted knob colours with UNTOUCHED, so a later check can tell which knobs a draw
  // wrote.
  void reset_knobs() { state->device().knob_colours.wanted.fill(UNTOUCHED); }
  // Gives the knob colour stored for a parameter by its index in model().params.
  midi::Rgb colour_of(std::size_t param) const { return state->model().params[param].knob_colour; }
};

// At eight parameters per page, 20 parameters make 3 pages. Row 3 carries the scrollbar: it ends
// in "|" on the first or last page and in an arrow where more pages lie that way, and the thumb
// moves right as the page grows.
TEST_F(ParamPageTest, TwentyParametersMakeThreePagesWithAScrollbar) {
  add_instance(2, "synth", 20);
  ASSERT_EQ(state->common().device_param_pages, (std::vector<std::size_t>{3}));
  struct Case {
    std::size_t page;
    char32_t begin, end;
    int thumb_col;  // a cell of the thumb
  };
  constexpr Case CASES[] = {{0, U'|', U'>', 1}, {1, U'<', U'>', 6}, {2, U'<', U'|', 14}};
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.page);
    const RenderResult result = draw(DeviceParamDisplay{std::nullopt, 0, c.page});
    EXPECT_EQ(result.screen, (ShownScreen{Screen::DeviceParamDisplay, 0, c.page}));
    EXPECT_EQ(row(0), "2: synth Params");
    EXPECT_TRUE(cell(4, 0).style.has(display::UNDERLINED));
    EXPECT_EQ(cell(0, 3).ch, c.begin);
    EXPECT_EQ(cell(15, 3).ch, c.end);
    EXPECT_EQ(cell(c.thumb_col, 3).ch, U'═');
  }
}

// Eight parameters fill a single page, so row 3 stays blank.
TEST_F(ParamPageTest, EightParametersHaveNoScrollbar) {
  add_instance(0, "fx", 8);
  draw(DeviceParamDisplay{std::nullopt, 0, 0});
  EXPECT_EQ(row(3), "");
}

// Page 1 covers parameters 8 to 15, and knob k takes the colour of entry 8 + k. So knob 2 gets
// parameter 10 and knob 7 gets parameter 15.
TEST_F(ParamPageTest, KnobsTakeTheColoursOfTheirPageEntries) {
  add_instance(0, "fx", 20);
  reset_knobs();
  draw(DeviceParamDisplay{std::nullopt, 0, 1});
  EXPECT_EQ(state->device().knob_colours.wanted[2], colour_of(10));
  EXPECT_EQ(state->device().knob_colours.wanted[7], colour_of(15));
}

// With nine parameters, page 1 holds only parameter 8, so only knob 0 is written.
TEST_F(ParamPageTest, KnobsBeyondTheListKeepTheirColours) {
  add_instance(0, "fx", 9);
  reset_knobs();
  draw(DeviceParamDisplay{std::nullopt, 0, 1});
  EXPECT_EQ(state->device().knob_colours.wanted[0], colour_of(8));
  for (std::size_t k = 1; k < 8; ++k)
    EXPECT_EQ(state->device().knob_colours.wanted[k], UNTOUCHED) << k;

  // A page from OSC that would wrap 8 x page round to the start of the list shows nothing.
  reset_knobs();
  // SIZE_MAX / 8 + 1 is 2^61, so 8 times this page is 2^64, which wraps to 0, the very start of
  // the list.
  const std::size_t far = std::numeric_limits<std::size_t>::max() / 8 + 1;
  draw(DeviceParamDisplay{uint8_t{0}, 0, far});
  EXPECT_EQ(row(1), "");
  for (std::size_t k = 0; k < 8; ++k)
    EXPECT_EQ(state->device().knob_colours.wanted[k], UNTOUCHED) << k;
}

// Focusing knob 2 shows the parameter's display name on row 1 and its value and gauge on row 2. At
// normalized 0.5 the gauge fills columns 0 to 7 of the 16.
TEST_F(ParamPageTest, FocusShowsNameValueAndGauge) {
  add_instance(0, "fx", 3);
  state->model().params[2].display_name = "Cutoff";
  state->model().params[2].normalized = 0.5;
  draw(DeviceParamDisplay{uint8_t{2}, 0, 0});
  EXPECT_EQ(rows(), (Rows{"0: fx Params", "Cutoff", "2.000", ""}));
  EXPECT_TRUE(cell(7, 2).style.bg);
  EXPECT_FALSE(cell(8, 2).style.bg);

  // A pending value takes precedence over `normalized` when drawing. Values outside 0 to 1 are
  // clamped, so 1.5 fills every column and -0.5 leaves column 0 empty.
  state->model().params[2].set_norm_pending(1.0);  // the runner's report shows at once
  draw(DeviceParamDisplay{uint8_t{2}, 0, 0});
  EXPECT_TRUE(cell(15, 2).style.bg);
  state->model().params[2].set_norm_pending(1.5);  // out of range from the runner: a full gauge
  draw(DeviceParamDisplay{uint8_t{2}, 0, 0});
  EXPECT_TRUE(cell(15, 2).style.bg);
  state->model().params[2].set_norm_pending(-0.5);
  draw(DeviceParamDisplay{uint8_t{2}, 0, 0});
  EXPECT_FALSE(cell(0, 2).style.bg);

  // There are only three parameters, so knob 5 focuses nothing and the rows below the title are
  // blank.
  draw(DeviceParamDisplay{uint8_t{5}, 0, 0});  // knob without a parameter: no focus
  EXPECT_EQ(rows(), (Rows{"0: fx Params", "", "", ""}));
}

TEST_F(ParamPageTest, ViewPagesNameTheFocusedParametersInstance) {
  add_instance(4, "synth", 2);
  add_instance(6, "reverb", 1);
  state->model().instance_names[4] = "Lead";
  state->views().param_views = {{"Mix", {{4, "p1"}, {6, "p0"}}, 0}};
  // update_views runs inside update_common so that its changes to the context reach the
  // controller.
  state->update_common([&](CommonContext& c) { state->update_views(c); });

  // Without focus the title names the view. With focus, row 0 names the focused parameter's
  // instance: its entry in instance_names ("Lead") or, without one, "inst: " and the runner index.
  RenderResult result = draw(ParamViewDisplay{std::nullopt, 0, 0});
  EXPECT_EQ(result.screen, (ShownScreen{Screen::ParamViewDisplay, 0, 0}));
  EXPECT_EQ(row(0), "View: Mix");
  draw(ParamViewDisplay{uint8_t{0}, 0, 0});
  EXPECT_EQ(row(0), "Lead");
  EXPECT_EQ(row(1), "p1");
  draw(ParamViewDisplay{uint8_t{1}, 0, 0});
  EXPECT_EQ(row(0), "inst: 6");
}

TEST_F(ParamPageTest, UserViewsColourTheKnobsOfTheirListedParameterView) {
  add_instance(0, "fx", 3);
  state->views().param_views = {{"Mix", {{0, "p2"}}, 0}};
  state->update_common([&](CommonContext& c) { state->update_views(c); });
  state->user_views()[7].paramview = "Mix";
  state->user_views()[9].paramview = "Gone";

  reset_knobs();
  // Drawing user view 0 colours knob 0 from parameter 2, the only entry of "Mix", and leaves knob
  // 1 alone. All four rows stay blank.
  const RenderResult shown = draw(UserViewDisplay{0});
  EXPECT_EQ(shown.screen, (ShownScreen{Screen::UserViewDisplay, 0, 0}));
  EXPECT_EQ(shown.user_view, 0u);
  EXPECT_EQ(rows(), (Rows{"", "", "", ""}));
  EXPECT_EQ(state->device().knob_colours.wanted[0], colour_of(2));
  EXPECT_EQ(state->device().knob_colours.wanted[1], UNTOUCHED);

  reset_knobs();
  // User view 1 still announces itself, but it writes no knob colour; "Gone" names no listed view.
  EXPECT_EQ(draw(UserViewDisplay{1}).user_view, 1u);
  for (std::size_t k = 0; k < 8; ++k)
    EXPECT_EQ(state->device().knob_colours.wanted[k], UNTOUCHED) << k;
}

TEST_F(ParamPageTest, LongTitlesScrollInCharacters) {
  add_instance(0, "überlanger Synthesizer", 1);
  // The title is wider than 16 cells, so it scrolls. At time 50 it has moved by step 5, which is
  // one character, and "ü" counts as a single cell.
  draw(DeviceParamDisplay{std::nullopt, 0, 0}, 0);
  EXPECT_EQ(grid.row_text(0), "0: überlanger Sy");
  draw(DeviceParamDisplay{std::nullopt, 0, 0}, 50);  // step 5: one character on
  EXPECT_EQ(grid.row_text(0), ": überlanger Syn");
}

}  // namespace
}  // namespace controller
