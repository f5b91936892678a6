// The running screens on the cell grid: rows, styles, LEDs, knob colours and what each frame
// announces.
#include <gtest/gtest.h>

#include "running_fixture.hpp"

namespace controller {
namespace {

using namespace controller::testing;
using Rows = std::vector<std::string>;

// The two messages differ only in their last byte, and they tell whether a draw lit the Back light
// or turned it off.
const midi::Midi BACK_LIT{0xBF, 0x33, 0x7B};
const midi::Midi BACK_OFF{0xBF, 0x33, 0x00};

struct RenderMainTest : ::testing::Test, RunningFixture {};

// Reduces a render result to the Screen it announced, or to nullopt when nothing was announced.
std::optional<Screen> screen_of(const RenderResult& r) {
  return r.screen ? std::optional(r.screen->screen) : std::nullopt;
}

// The ten entries show four rows at a time, and "> " marks the selected row. In a fresh fixture,
// entries with nothing behind them are crossed out, and the selected row is also bold.
TEST_F(RenderMainTest, MainMenuListsTenRowsCrossedOutWhenEmpty) {
  const Rows expected[] = {
      {"> Device Params", "Device Data", "User Views", "Param Views"},
      {"Patchers", "Transport", "Status", "> About"},
  };
  EXPECT_EQ(screen_of(draw(MainMenu{0})), Screen::Main);
  EXPECT_EQ(rows(), expected[0]);
  for (int r = 0; r < 4; ++r) EXPECT_TRUE(cell(2, r).style.has(display::CROSSED_OUT)) << r;
  EXPECT_TRUE(cell(2, 0).style.has(display::BOLD));
  EXPECT_FALSE(cell(2, 1).style.has(display::BOLD));

  draw(MainMenu{9});
  EXPECT_EQ(rows(), expected[1]);
  EXPECT_TRUE(cell(2, 0).style.has(display::CROSSED_OUT));   // Patchers
  EXPECT_FALSE(cell(2, 1).style.has(display::CROSSED_OUT));  // Transport

  // Selecting entry 5 scrolls so that "Graph Presets" is on the last row. It is not crossed out,
  // while "Graphs" above it is.
  draw(MainMenu{5});
  EXPECT_EQ(row(3), "> Graph Presets");
  EXPECT_FALSE(cell(2, 3).style.has(display::CROSSED_OUT));
  EXPECT_TRUE(cell(2, 2).style.has(display::CROSSED_OUT));  // Graphs
}

// With a single view the row is marked "- " rather than "> ", which the test ties to opening a
// list only when there are two views. Neither form is crossed out.
TEST_F(RenderMainTest, ParamViewsRowOpensAListOnlyForTwoViews) {
  state->update_common([](CommonContext& c) { c.view_pages = {1}; });
  draw(MainMenu{3});
  EXPECT_EQ(row(3), "- Param Views");
  EXPECT_FALSE(cell(2, 3).style.has(display::CROSSED_OUT));
  state->update_common([](CommonContext& c) { c.view_pages = {1, 1}; });
  draw(MainMenu{3});
  EXPECT_EQ(row(3), "> Param Views");
}

// The main menu turns Back off and every other screen lights it. The second main-menu draw sends
// nothing, because the message goes out only when the light changes.
TEST_F(RenderMainTest, MainMenuIsDarkAndEveryOtherScreenLightsBack) {
  draw(Transport{});
  EXPECT_EQ(sent_to_device(), std::vector<midi::Midi>{BACK_LIT});
  draw(MainMenu{0});
  draw(MainMenu{1});
  EXPECT_EQ(sent_to_device(), std::vector<midi::Midi>{BACK_OFF});  // once
  draw(About{});
  EXPECT_EQ(sent_to_device(), std::vector<midi::Midi>{BACK_LIT});
}

TEST_F(RenderMainTest, MenusMarkTheCurrentEntry) {
  state->set_set_names({"b", "a"});
  state->set_set_current_name("b");
  // Sorted, the list is "<empty>", "a", "b". Row 1 ("a") is selected with "- ", and "*" marks the
  // current set "b".
  EXPECT_EQ(screen_of(draw(GraphList{1})), Screen::GraphLoad);
  EXPECT_EQ(rows(), (Rows{"Load Graph", "<empty>", "- a", "*b"}));
}

TEST_F(RenderMainTest, TransportStatusTempoAndAbout) {
  state->transport().bpm = 120.0f;
  state->transport().bar = 3;
  state->transport().beat = 1;
  state->transport().beat_fraction = 0.5;
  state->transport().sync = false;
  EXPECT_EQ(screen_of(draw(Transport{0})), Screen::Transport);
  EXPECT_EQ(rows(), (Rows{"Transport", "> BPM: 120.0", "State: Paused", "Loc: 3:1.50"}));
  // Selection 4 scrolls the window down to the tempo-signature and sync rows.
  draw(Transport{4});
  EXPECT_EQ(rows(), (Rows{"Transport", "Loc: 3:1.50", "TimeSig: 4/4", "- Sync: Off"}));

  state->transport().cpu_load = 150.4;
  state->update_common([](CommonContext& c) {
    c.charge = 80;
    c.plugged = 1;
  });
  EXPECT_EQ(screen_of(draw(Status{})), Screen::Status);
  // CPU load 150.4 shows as "150%", and above 100 the gauge fills all 16 columns. plugged 1 draws
  // "↑" and 2 draws "↓".
  EXPECT_EQ(rows(), (Rows{"Status", "Audio CPU:  150%", "Charge:    ↑ 80%", ""}));
  for (int col = 0; col < 16; ++col) EXPECT_TRUE(cell(col, 1).style.bg) << col;  // full gauge

  state->update_common([](CommonContext& c) { c.plugged = 2; });
  draw(Status{});
  EXPECT_EQ(row(2), "Charge:    ↓ 80%");

  state->transport().bpm = 100.0f;
  EXPECT_EQ(screen_of(draw(Tempo{})), Screen::TransportTempo);
  EXPECT_EQ(rows(), (Rows{"Tempo", "", "100.0 BPM", ""}));

  EXPECT_EQ(screen_of(draw(About{})), Screen::About);
  // Until a package version is stored, About shows "unknown".
  EXPECT_EQ(rows(), (Rows{"About", "package version:", "unknown", ""}));
  state->session().package_version = "1.4.3";
  draw(About{});
  EXPECT_EQ(row(2), "1.4.3");
}

TEST_F(RenderMainTest, PresetListsTitleAndAnnounceTheirAction) {
  struct Case {
    PresetAction action;
    const char* title;
    Screen screen;
  };
  constexpr Case CASES[] = {
      {PresetAction::Load, "Load Preset", Screen::GraphPresetLoad},
      {PresetAction::Delete, "Delete Preset", Screen::GraphPresetDelete},
      {PresetAction::Overwrite, "Overwrite Preset", Screen::GraphPresetOverwrite},
      {PresetAction::SetInitial, "Set Initial", Screen::GraphPresetInitial}};
  state->set_set_preset_names({"initial", "warm"});
  state->menus().loaded_preset_index = 1;
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(screen_of(draw(PresetList{0, c.action})), c.screen);
    // The loaded preset, index 1, is marked "*" whatever the action. Only the title and the
    // announced Screen change.
    EXPECT_EQ(rows(), (Rows{c.title, "- initial", "*warm", ""}));
  }
  // The enumerator's number is pinned as well, so reordering Screen fails here.
  EXPECT_EQ(static_cast<int>(Screen::GraphPresetDelete), 8);
}

TEST_F(RenderMainTest, ListsThatAreNotThereShowTheEmptyFormAndAnnounceNothing) {
  struct Case {
    ScreenState screen;
    const char* title;
  };
  // Each list is empty, or its position 5 points past an empty list, so it draws the "Empty" form
  // and announces neither a screen nor a user view.
  const Case cases[] = {
      {ParamViewList{0}, "Param Views"},
      {DatarefList{5, 0, 0}, "Device Data"},
      {DataFileList{5, 0, 0, 0, 0}, "Data Load"},
      {DeviceParamDisplay{std::nullopt, 5, 0}, "Device Params"},
      {ParamViewDisplay{std::nullopt, 5, 0}, "Param View"},
      {UserViewDisplay{0}, "User View"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const RenderResult result = draw(c.screen);
    EXPECT_FALSE(result.screen);
    EXPECT_FALSE(result.user_view);
    EXPECT_EQ(rows(), (Rows{c.title, "", "Empty", ""}));
  }
}

TEST_F(RenderMainTest, EmptyMenusKeepTheirTitleAndScreen) {
  struct Case {
    ScreenState screen;
    const char* title;
    Screen shown;
  };
  // Unlike the lists above, these menus keep announcing their screen while empty.
  const Case cases[] = {
      {GraphList{0}, "Load Graph", Screen::GraphLoad},
      {PatcherList{0}, "Load Patcher", Screen::DeviceLoad},
      {InstanceList{0, 0, InstanceListKind::Params}, "Device Params", Screen::DeviceParam},
      {InstanceList{0, 0, InstanceListKind::Data}, "Device Data", Screen::DeviceData},
      {UserViewList{0}, "User Views", Screen::UserView},
      {PresetList{0, PresetAction::Load}, "Load Preset", Screen::GraphPresetLoad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(screen_of(draw(c.screen)), c.shown);
    EXPECT_EQ(rows(), (Rows{c.title, "", "Empty", ""}));
  }
}

TEST_F(RenderMainTest, DataScreensAnnounceInstanceAndDataReference) {
  add_instance(0, "a", 1);
  add_instance(3, "sampler", 1);
  // Both instances show data references, so "sampler" is listed at position 1.
  state->model().instances[0].visible_datarefs = {"x"};
  state->model().instances[1].data_refs["wave"].value = "two.wav";
  state->model().instances[1].visible_datarefs = {"table", "wave"};
  state->update_visible_datarefs();
  state->menus().data_files = {"one.wav", "two.wav"};
  state->menus().data_file_menu = {"(empty)", "one.wav", "two.wav"};

  const RenderResult list = draw(DatarefList{1, 1, 2});
  EXPECT_EQ(rows(), (Rows{"3: sampler Data", "table", "- wave", ""}));
  // The list announces the listed position 1 and selection 1, the selected "wave".
  EXPECT_EQ(list.screen, (ShownScreen{Screen::DeviceDataDisplay, 1, 1}));

  // The load screen speaks the runner's index of the instance (3), listed at position 1.
  const RenderResult files = draw(DataFileList{1, 1, 2, 0, 3});
  EXPECT_EQ(files.screen, (ShownScreen{Screen::DeviceDataLoad, 3, 1}));
  // The menu starts with "(empty)", and "*" marks the file stored in the reference, "two.wav".
  EXPECT_EQ(rows(), (Rows{"Load File", "- (empty)", "one.wav", "*two.wav"}));
  draw(DataFileList{1, 0, 2, 0, 3});  // "table" has no file: the empty row is current
  EXPECT_EQ(row(1), "-*(empty)");
}

}  // namespace
}  // namespace controller
