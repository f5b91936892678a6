// The commands that reach the runner: what the runner is sent, in which order, and which
// popups follow.
#include "controller/runner_cmds.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "controller/state_controller.hpp"
#include "machine_helpers.hpp"
#include "recording_sink.hpp"
#include "temp_dir.hpp"

namespace controller {
namespace {

using namespace std::chrono_literals;
using testing::RecordingSink;
using testing::run;
using testkit::OscMessage;
using Messages = std::vector<OscMessage>;

// Each test drives a controller that has handled the splash event and sends to a RecordingSink.
class RunnerCmdsTest : public ::testing::Test {
 protected:
  RunnerCmdsTest() {
    state.handle_event(ev::SplashDone{});
    state.set_ws(sink);
  }

  // Carries out the commands in order and gives what the runner was sent.
  Messages process(std::initializer_list<Cmd> commands) {
    // Each command runs to its end on its own io_context, in order. The sink's record is then
    // taken and cleared, so each call sees only its own messages.
    for (const Cmd& command : commands) run(process_runner_cmd(state, command));
    return std::exchange(sink->sent, {});
  }

  // Appends a parameter, named by its position, to the model and to listed instance 0, so it is
  // reachable as (0, local). The returned reference points into the vector, so a later add_param
  // can move it.
  param::Param& add_param(double normalized, std::optional<double> delta = std::nullopt) {
    param::Param p;
    p.full_path = "/vorn/inst/0/params/p" + std::to_string(state.model().params.size());
    p.normalized_path = p.full_path + "/normalized";
    p.normalized = normalized;
    p.delta = delta;
    state.model().params.push_back(p);
    if (state.model().instance_params.empty()) state.model().instance_params.emplace_back();
    state.model().instance_params[0].push_back(state.model().params.size() - 1);
    return state.model().params.back();
  }

  testkit::TempDir dir;
  std::unique_ptr<rt::Shared> shared = std::make_unique<rt::Shared>();
  StateController state{*shared, std::nullopt, dir.file("control.json"), true};
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
};

TEST_F(RunnerCmdsTest, LoadsOrUnloadsSets) {
  state.menus().set_names = {"<empty>", "B", "a"};
  // Row 0 is "<empty>" and unloads with -1. Row 1 loads "B" by name. Row 3 lies past the list and
  // sends nothing.
  EXPECT_EQ(process({cmd::LoadSet{0}, cmd::LoadSet{1}, cmd::LoadSet{3}}),
            (Messages{{"/vorn/inst/control/unload", {int32_t{-1}}},
                      {"/vorn/inst/control/sets/load", {std::string("B")}}}));
}

TEST_F(RunnerCmdsTest, UnloadsBeforeLoadingAPatcherEvenForAnUnknownRow) {
  state.menus().patcher_names = {"Delay", "voice"};
  // Row 2 lies past the list, yet the unload is still sent.
  EXPECT_EQ(process({cmd::LoadPatcher{1}, cmd::LoadPatcher{2}}),
            (Messages{{"/vorn/inst/control/unload", {int32_t{-1}}},
                      {"/vorn/inst/control/load", {int32_t{-1}, std::string("voice")}},
                      {"/vorn/inst/control/unload", {int32_t{-1}}}}));
}

TEST_F(RunnerCmdsTest, MakesAPresetInitialByDestroyingThenRenaming) {
  state.menus().preset_names = {"initial", "A"};
  // Preset 0 is already "initial", so nothing is sent and no popup opens.
  EXPECT_EQ(process({cmd::MakePresetInitial{0}}), Messages{});
  EXPECT_EQ(state.device().popup.title, "");
  const auto before = std::chrono::steady_clock::now();
  // The old "initial" is destroyed before "A" takes its name, and the popup stays for at least 4
  // seconds.
  EXPECT_EQ(process({cmd::MakePresetInitial{1}}),
            (Messages{{"/vorn/inst/control/sets/presets/destroy", {std::string("initial")}},
                      {"/vorn/inst/control/sets/presets/rename",
                       {std::string("A"), std::string("initial")}}}));
  EXPECT_EQ(state.device().popup.title, "Preset Renamed");
  EXPECT_EQ(state.device().popup.text, "A -> initial");
  EXPECT_GE(state.device().popup.until, before + 4s);
}

TEST_F(RunnerCmdsTest, SavesPresetsNamedByTheLocalTime) {
  const auto sent = process({cmd::SavePreset{}});
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].address, "/vorn/inst/control/sets/presets/save");
  const std::string name = std::get<std::string>(sent[0].args.at(0));
  // The name is three dash-separated two-digit fields, then three colon-separated ones. The popup
  // moves the top machine into its Popup state.
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(\d\d-\d\d-\d\d \d\d:\d\d:\d\d)"))) << name;
  EXPECT_EQ(state.device().popup.title, "Preset Saved");
  EXPECT_EQ(state.device().popup.text, name);
  EXPECT_EQ(state.machines().top_machine.state, TopState{top::Popup{}});
}

TEST_F(RunnerCmdsTest, ShowsNotSentInsteadOfASuccessThatDidNotHappen) {
  struct Case {
    Cmd command;
    std::string text;
  };
  state.menus().preset_names = {"A", "b"};
  state.menus().current_set_name = "B";
  const Case CASES[] = {{cmd::SavePreset{}, ""},
                        {cmd::OverwritePreset{1}, "b"},
                        {cmd::DeletePreset{0}, "A"},
                        {cmd::ReloadSet{}, "B"},
                        {cmd::ClearSet{}, "cleared"},
                        {cmd::MidiReset{}, "sent"},
                        {cmd::MakePresetInitial{0}, "A -> initial"}};
  // Both with no runner (nullptr) and with a sink whose send fails, every command shows "Not Sent"
  // with the text its success popup would have shown. SavePreset's text is a timestamp and isn't
  // checked.
  for (bool connected : {false, true}) {
    state.set_ws(connected ? std::make_shared<RecordingSink>(false) : nullptr);
    for (const Case& c : CASES) {
      SCOPED_TRACE(c.text + (connected ? " (send fails)" : " (no runner)"));
      state.device().popup = {};
      run(process_runner_cmd(state, c.command));
      EXPECT_EQ(state.device().popup.title, "Not Sent");
      if (!c.text.empty()) {
        EXPECT_EQ(state.device().popup.text, c.text);
      }
    }
  }
}

TEST_F(RunnerCmdsTest, StepsParametersWithinZeroToOne) {
  struct Case {
    const char* name;
    double normalized;
    std::optional<double> delta;
    int64_t step;
    double sent;
  };
  // Without its own step a parameter moves 0.01 (0.5 to 0.51), and with one it moves by that step
  // (0.5 to 0.75). Results are clamped to 0 to 1, so a step of -1.0 taken upward from 0.5 lands on
  // 0.
  const Case CASES[] = {{"global step up", 0.5, std::nullopt, +1, 0.51},
                        {"global step down stops at 0", 0.003, std::nullopt, -1, 0.0},
                        {"own step of five steps", 0.5, 0.25, +1, 0.75},
                        {"stops at 1", 0.9, 0.25, +1, 1.0},
                        {"lone value steps to the end", 0.0, 1.0, +1, 1.0},
                        {"lone value steps to the start", 1.0, 1.0, -1, 0.0},
                        {"no values step backwards", 0.5, -1.0, +1, 0.0}};
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    state.model().params.clear();
    state.model().instance_params.clear();
    add_param(c.normalized, c.delta);
    const auto sent = process({cmd::OffsetDeviceParam{0, 0, c.step}});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].address, "/vorn/inst/0/params/p0/normalized");
    EXPECT_DOUBLE_EQ(std::get<double>(sent[0].args.at(0)), c.sent);
    // The value sent is also written into the model at once.
    EXPECT_DOUBLE_EQ(state.model().params[0].normalized, c.sent);
  }
  // A local index past the list, an unlisted instance, or SIZE_MAX sends nothing.
  EXPECT_EQ(process({cmd::OffsetDeviceParam{0, 1, +1}, cmd::OffsetDeviceParam{1, 0, +1},
                     cmd::OffsetDeviceParam{0, SIZE_MAX, +1}}),
            Messages{});
}

// A pending value only 20 ms old is ignored: the step starts from 0.5 and the pending value stays.
// At 60 ms it is adopted, 0.8 + 0.01 = 0.81, and then cleared.
TEST_F(RunnerCmdsTest, AdoptsTheRunnersValueOnlyOnceItIsOlderThan50Ms) {
  param::Param& p = add_param(0.5);
  p.pending = {{0.8, std::chrono::steady_clock::now() - 20ms}};
  auto sent = process({cmd::OffsetDeviceParam{0, 0, +1}});
  EXPECT_DOUBLE_EQ(std::get<double>(sent.at(0).args.at(0)), 0.51);
  EXPECT_TRUE(state.model().params[0].pending);
  state.model().params[0].pending = {{0.8, std::chrono::steady_clock::now() - 60ms}};
  sent = process({cmd::OffsetDeviceParam{0, 0, +1}});
  EXPECT_DOUBLE_EQ(std::get<double>(sent.at(0).args.at(0)), 0.81);
  EXPECT_FALSE(state.model().params[0].pending);
}

TEST_F(RunnerCmdsTest, AsksForATempoAndLeavesTheShownOneToTheRunner) {
  state.transport().bpm = 120.0f;
  state.transport().bpm_step = 5.0f;
  // 120 + 5 gives 125 for the runner, while the shown tempo waits for the runner's report.
  EXPECT_EQ(process({cmd::OffsetTempo{+1}}), (Messages{{"/vorn/jack/transport/bpm", {125.0f}}}));
  EXPECT_EQ(state.transport().bpm, 120.0f);
  state.transport().bpm = 500.0f;
  // At 500 BPM a step up sends nothing.
  EXPECT_EQ(process({cmd::OffsetTempo{+1}}), Messages{});
}

TEST_F(RunnerCmdsTest, EditsOnlyTheListedViewAUserViewIsBoundTo) {
  add_param(0.5);
  add_param(0.5, 0.25);
  state.views().view_names = {"Filter", "Env"};
  state.views().view_params = {{0}, {1}};
  state.user_views()[4].paramview = "Env";
  state.user_views()[7].paramview = "Gone";
  // User view 0 edits "Env", whose parameter 1 steps by its own 0.25 to 0.75. User view 1 is bound
  // to "Gone", and user view 2 has no binding; neither sends anything.
  EXPECT_EQ(process({cmd::OffsetUserViewParam{0, 0, +1}}),
            (Messages{{"/vorn/inst/0/params/p1/normalized", {0.75}}}));
  EXPECT_EQ(process({cmd::OffsetUserViewParam{1, 0, +1}, cmd::OffsetUserViewParam{2, 0, +1}}),
            Messages{});
}

TEST_F(RunnerCmdsTest, ListsDataFilesInByteOrderAndLoadsThem) {
  testkit::TempDir files;
  files.write("b.wav", "");
  files.write("A.wav", "");
  ::setenv("VORNZORP_DATAFILES_DIR", files.path().c_str(), 1);
  process({cmd::RescanDataFiles{}});
  ::unsetenv("VORNZORP_DATAFILES_DIR");
  // "(empty)" comes first and names then sort by byte, so "A.wav" precedes "b.wav". The count
  // includes the "(empty)" row.
  EXPECT_EQ(state.menus().data_file_menu, (std::vector<std::string>{"(empty)", "A.wav", "b.wav"}));
  EXPECT_EQ(state.common().data_file_count, 3u);

  patcher::PatcherInst instance;
  instance.index = 3;
  instance.visible_datarefs = {"sample"};
  state.model().instances = {instance};
  state.model().dataref_instances = {{0, 3}};
  // Menu row 0 sends an empty string and row 2 sends "b.wav". The address uses runner index 3, not
  // listed position 0.
  EXPECT_EQ(process({cmd::LoadDataFile{0, 0, 0}, cmd::LoadDataFile{0, 0, 2}}),
            (Messages{{"/vorn/inst/3/data_refs/sample", {std::string()}},
                      {"/vorn/inst/3/data_refs/sample", {std::string("b.wav")}}}));
  // Row 3 lies past the menu, and the coroutine returns false.
  EXPECT_FALSE(run(process_runner_cmd(state, cmd::LoadDataFile{0, 0, 3})));
}

TEST_F(RunnerCmdsTest, ReadsAMissingDataFolderAsEmpty) {
  ::setenv("VORNZORP_DATAFILES_DIR", dir.file("missing").c_str(), 1);
  process({cmd::RescanDataFiles{}});
  ::unsetenv("VORNZORP_DATAFILES_DIR");
  // A folder that doesn't exist leaves only the "(empty)" row.
  EXPECT_EQ(state.menus().data_file_menu, (std::vector<std::string>{"(empty)"}));
  EXPECT_EQ(state.common().data_file_count, 1u);
}

}  // namespace
}  // namespace controller
