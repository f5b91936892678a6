// The screen machine: every screen's jog, Select, Back, knob and touch rows, screen requests
// and the two list clamping rules.
#include "controller/screen_machine.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "machine_helpers.hpp"

namespace controller {
namespace {

using namespace controller::testing;
using PA = PresetAction;
using IK = InstanceListKind;
// Fills the focus slot of the display states before any knob has been touched or stepped.
constexpr std::nullopt_t NO_FOCUS = std::nullopt;

// Three param instances with 3, 1 and 2 pages; two data instances with 2 and 4 visible data
// references; two views of 3 and 1 pages; 3 sets, 2 patchers, 4 presets, 5 data-file rows,
// 2 user views.
CommonContext rich_context() {
  // Every table row starts from this context. The counts differ from each other so that each clamp
  // in the table shows which count it used.
  CommonContext c;
  c.device_param_pages = {3, 1, 2};
  c.view_pages = {3, 1};
  c.dataref_counts = {2, 4};
  c.instance_counts = {{IK::Params, 3}, {IK::Data, 2}};
  c.set_count = 3;
  c.patcher_count = 2;
  c.preset_count = 4;
  c.data_file_count = 5;
  c.user_view_count = 2;
  return c;
}

// One instance of each kind, one view, one user view.
void single(CommonContext& c) {
  // Counts of exactly one make Select skip the list screens, and make Back from a display return
  // to the main menu. Sets, patchers and presets keep their rich_context values.
  c.instance_counts = {{IK::Params, 1}, {IK::Data, 1}};
  c.device_param_pages = {2};
  c.dataref_counts = {3};
  c.view_pages = {2};
  c.user_view_count = 1;
}

// Nothing loaded at all.
void empty(CommonContext& c) {
  // Clears sets, patchers and presets as well, so every list-backed main menu row refuses Select
  // and queues nothing.
  c = CommonContext{};
}

// One table case. events are fed in order, to is the final state, and cmds is the whole sequence
// of queued commands, compared as one list. tweak edits the context before the machine is built.
struct Row {
  std::string name;
  ScreenState from;
  std::vector<Event> events;
  ScreenState to;
  std::vector<Cmd> cmds;
  // With no tweak, rich_context is used unchanged.
  std::function<void(CommonContext&)> tweak = nullptr;
};

// Built once on first call. Knob steps name parameter knob + 8 × page: knob 2 on page 1 gives 10.
// View pages use 8 × page as well: knob 0 on page 2 gives 16. A page of SIZE_MAX / 4 overflows
// that product, and the expected index is SIZE_MAX. DataFileList fields read instance, dataref,
// dataref count, file row and file count. List clamps use the count stored in the state, not the
// current context.
const std::vector<Row>& rows() {
  // One case a row, wider than the column limit.
  // clang-format off
  static const std::vector<Row> ROWS = {
      // Main menu: rows 0..9 without wrapping, and where Select leads.
      {"main menu steps stop at the last row", MainMenu{8}, {jog_up(), jog_up(), jog_up()}, MainMenu{9}, {}},
      {"main menu steps stop at the first row", MainMenu{1}, {jog_down(), jog_down()}, MainMenu{0}, {}},
      {"device params with several instances", MainMenu{0}, {select()}, InstanceList{0, 3, IK::Params}, {}},
      {"device params with one instance", MainMenu{0}, {select()}, DeviceParamDisplay{NO_FOCUS, 0, 0}, {}, single},
      {"device params with none", MainMenu{0}, {select()}, MainMenu{0}, {}, empty},
      {"device data with several instances", MainMenu{1}, {select()}, InstanceList{0, 2, IK::Data}, {}},
      {"device data with one instance rescans", MainMenu{1}, {select()}, DatarefList{0, 0, 3}, {cmd::RescanDataFiles{}}, single},
      {"device data with none", MainMenu{1}, {select()}, MainMenu{1}, {}, empty},
      {"user views, several", MainMenu{2}, {select()}, UserViewList{0}, {}},
      {"user views, one", MainMenu{2}, {select()}, UserViewDisplay{0}, {}, single},
      {"user views, none", MainMenu{2}, {select()}, MainMenu{2}, {}, empty},
      {"param views, several", MainMenu{3}, {select()}, ParamViewList{0}, {}},
      {"param views, one", MainMenu{3}, {select()}, ParamViewDisplay{NO_FOCUS, 0, 0}, {}, single},
      {"param views, none", MainMenu{3}, {select()}, MainMenu{3}, {}, empty},
      {"graphs", MainMenu{4}, {select()}, GraphList{0}, {}},
      {"graphs, none", MainMenu{4}, {select()}, MainMenu{4}, {}, empty},
      {"graph presets even without presets", MainMenu{5}, {select()}, GraphPresets{0}, {}, empty},
      {"patchers", MainMenu{6}, {select()}, PatcherList{0}, {}},
      {"patchers, none", MainMenu{6}, {select()}, MainMenu{6}, {}, empty},
      {"transport", MainMenu{7}, {select()}, Transport{0}, {}},
      {"status", MainMenu{8}, {select()}, Status{}, {}},
      {"about", MainMenu{9}, {select()}, About{}, {}},
      {"back on the main menu", MainMenu{4}, {back()}, MainMenu{4}, {}},

      // Graph list: clamped into the list; Select loads.
      {"five steps up in three sets end on the last", GraphList{0}, {jog_up(), jog_up(), jog_up(), jog_up(), jog_up()}, GraphList{2}, {}},
      {"a selection past a shrunk list is pulled in", GraphList{7}, {jog_down()}, GraphList{2}, {}},
      {"any step without sets selects 0", GraphList{3}, {jog_up()}, GraphList{0}, {}, empty},
      {"any step down without sets selects 0", GraphList{3}, {jog_down()}, GraphList{0}, {}, empty},
      {"select loads the set", GraphList{2}, {select()}, GraphList{2}, {cmd::LoadSet{2}}},
      {"back to graphs", GraphList{2}, {back()}, MainMenu{4}, {}},

      // Graph presets and preset lists, including the delete flow.
      {"preset actions stop at delete", GraphPresets{3}, {jog_up(), jog_up()}, GraphPresets{4}, {}},
      {"load opens the load list", GraphPresets{0}, {select()}, PresetList{0, PA::Load}, {}},
      {"save queues a save", GraphPresets{1}, {select()}, GraphPresets{1}, {cmd::SavePreset{}}},
      {"save queues a save without presets", GraphPresets{1}, {select()}, GraphPresets{1}, {cmd::SavePreset{}}, empty},
      {"overwrite opens its list", GraphPresets{2}, {select()}, PresetList{0, PA::Overwrite}, {}},
      {"set initial opens its list", GraphPresets{3}, {select()}, PresetList{0, PA::SetInitial}, {}},
      {"delete opens its list", GraphPresets{4}, {select()}, PresetList{0, PA::Delete}, {}},
      {"delete without presets does nothing", GraphPresets{4}, {select()}, GraphPresets{4}, {}, empty},
      {"back to graph presets", GraphPresets{3}, {back()}, MainMenu{5}, {}},
      {"preset list stops at the last preset", PresetList{3, PA::Load}, {jog_up()}, PresetList{3, PA::Load}, {}},
      {"preset list stops at the first preset", PresetList{0, PA::Load}, {jog_down()}, PresetList{0, PA::Load}, {}},
      {"load a preset", PresetList{2, PA::Load}, {select()}, PresetList{2, PA::Load}, {cmd::LoadPreset{2}}},
      {"overwrite a preset", PresetList{1, PA::Overwrite}, {select()}, PresetList{1, PA::Overwrite}, {cmd::OverwritePreset{1}}},
      {"make a preset initial", PresetList{3, PA::SetInitial}, {select()}, PresetList{3, PA::SetInitial}, {cmd::MakePresetInitial{3}}},
      {"delete a preset and return to the menu", PresetList{1, PA::Delete}, {select()}, GraphPresets{4}, {cmd::DeletePreset{1}}},
      {"delete flow from the menu", GraphPresets{4}, {select(), jog_up(), select()}, GraphPresets{4}, {cmd::DeletePreset{1}}},
      {"an empty list still selects row 0", PresetList{0, PA::Load}, {select()}, PresetList{0, PA::Load}, {cmd::LoadPreset{0}}, empty},
      {"back from load", PresetList{2, PA::Load}, {back()}, GraphPresets{0}, {}},
      {"back from overwrite", PresetList{2, PA::Overwrite}, {back()}, GraphPresets{2}, {}},
      {"back from set initial", PresetList{2, PA::SetInitial}, {back()}, GraphPresets{3}, {}},
      {"back from delete", PresetList{2, PA::Delete}, {back()}, GraphPresets{4}, {}},

      // Patchers.
      {"patchers are clamped", PatcherList{0}, {jog_up(), jog_up(), jog_up()}, PatcherList{1}, {}},
      {"load a patcher", PatcherList{1}, {select()}, PatcherList{1}, {cmd::LoadPatcher{1}}},
      {"back to patchers", PatcherList{1}, {back()}, MainMenu{6}, {}},

      // Instance lists keep the count they were entered with.
      {"instance list stops below its count", InstanceList{1, 2, IK::Params}, {jog_up(), jog_up()}, InstanceList{1, 2, IK::Params}, {}},
      {"instance list opens the instance's pages", InstanceList{2, 3, IK::Params}, {select()}, DeviceParamDisplay{NO_FOCUS, 2, 0}, {}},
      {"data instance list rescans and lists data", InstanceList{1, 2, IK::Data}, {select()}, DatarefList{1, 0, 4}, {cmd::RescanDataFiles{}}},
      {"back from param instances", InstanceList{1, 3, IK::Params}, {back()}, MainMenu{0}, {}},
      {"back from data instances", InstanceList{1, 2, IK::Data}, {back()}, MainMenu{1}, {}},

      // Device parameter pages: paging, knob steps (index knob + 8 x page) and focus.
      {"page up within the instance's pages", DeviceParamDisplay{NO_FOCUS, 0, 1}, {jog_up(), jog_up()}, DeviceParamDisplay{NO_FOCUS, 0, 2}, {}},
      {"page down stops at 0", DeviceParamDisplay{NO_FOCUS, 0, 1}, {jog_down(), jog_down()}, DeviceParamDisplay{NO_FOCUS, 0, 0}, {}},
      {"an unknown instance has no pages", DeviceParamDisplay{NO_FOCUS, 9, 0}, {jog_up()}, DeviceParamDisplay{NO_FOCUS, 9, 0}, {}},
      {"knob 2 on page 1 steps parameter 10", DeviceParamDisplay{NO_FOCUS, 0, 1}, {knob_up(2)}, DeviceParamDisplay{2, 0, 1}, {cmd::OffsetDeviceParam{0, 10, +1}}},
      {"a knob step down takes the focus", DeviceParamDisplay{5, 2, 0}, {knob_down(7)}, DeviceParamDisplay{7, 2, 0}, {cmd::OffsetDeviceParam{2, 7, -1}}},
      {"a page beyond any index names no parameter", DeviceParamDisplay{NO_FOCUS, 0, SIZE_MAX / 4}, {knob_up(3)}, DeviceParamDisplay{3, 0, SIZE_MAX / 4}, {cmd::OffsetDeviceParam{0, SIZE_MAX, +1}}},
      {"a touch focuses its knob", DeviceParamDisplay{NO_FOCUS, 0, 0}, {touch(3)}, DeviceParamDisplay{3, 0, 0}, {}},
      {"other touches and encoders are ignored", DeviceParamDisplay{1, 0, 0}, {touch(8), touch(9), volume_up()}, DeviceParamDisplay{1, 0, 0}, {}},
      {"back to the instance list at this instance", DeviceParamDisplay{4, 2, 1}, {back()}, InstanceList{2, 3, IK::Params}, {}},
      {"back to the main menu with one instance", DeviceParamDisplay{4, 0, 1}, {back()}, MainMenu{0}, {}, single},

      // Data references and data files.
      {"data references stop below their count", DatarefList{1, 2, 4}, {jog_up(), jog_up(), jog_up()}, DatarefList{1, 3, 4}, {}},
      {"a data reference opens the file list", DatarefList{1, 2, 4}, {select()}, DataFileList{1, 2, 4, 0, 5}, {}},
      {"back to the data instance list", DatarefList{1, 2, 4}, {back()}, InstanceList{1, 2, IK::Data}, {}},
      {"back to the main menu with one data instance", DatarefList{0, 2, 3}, {back()}, MainMenu{1}, {}, single},
      {"file rows stop below their count", DataFileList{1, 2, 4, 3, 5}, {jog_up(), jog_up()}, DataFileList{1, 2, 4, 4, 5}, {}},
      {"load the selected file row", DataFileList{1, 2, 4, 3, 5}, {select()}, DataFileList{1, 2, 4, 3, 5}, {cmd::LoadDataFile{1, 2, 3}}},
      {"no files: the jog cannot move", DataFileList{1, 2, 4, 0, 0}, {jog_up()}, DataFileList{1, 2, 4, 0, 0}, {}},
      {"back to the data references", DataFileList{1, 2, 4, 3, 5}, {back()}, DatarefList{1, 2, 4}, {}},

      // Parameter views.
      {"view list stops below the view count", ParamViewList{0}, {jog_up(), jog_up()}, ParamViewList{1}, {}},
      {"open a view", ParamViewList{1}, {select()}, ParamViewDisplay{NO_FOCUS, 1, 0}, {}},
      {"back to param views", ParamViewList{1}, {back()}, MainMenu{3}, {}},
      {"view pages", ParamViewDisplay{NO_FOCUS, 0, 0}, {jog_up(), jog_up(), jog_up()}, ParamViewDisplay{NO_FOCUS, 0, 2}, {}},
      {"view knob step", ParamViewDisplay{NO_FOCUS, 1, 2}, {knob_down(0)}, ParamViewDisplay{0, 1, 2}, {cmd::OffsetViewParam{1, 16, -1}}},
      {"view touch", ParamViewDisplay{NO_FOCUS, 1, 0}, {touch(6)}, ParamViewDisplay{6, 1, 0}, {}},
      {"a page request past the end shows the last page", ParamViewDisplay{3, 0, 0}, {ev::ViewPage{7}}, ParamViewDisplay{3, 0, 2}, {}},
      {"a page request within the view", ParamViewDisplay{3, 0, 2}, {ev::ViewPage{1}}, ParamViewDisplay{3, 0, 1}, {}},
      {"a page request on a view without pages is taken as is", ParamViewDisplay{NO_FOCUS, 9, 0}, {ev::ViewPage{4}}, ParamViewDisplay{NO_FOCUS, 9, 4}, {}},
      {"back to the view list at this view", ParamViewDisplay{NO_FOCUS, 1, 0}, {back()}, ParamViewList{1}, {}},
      {"back to the main menu with one view", ParamViewDisplay{NO_FOCUS, 0, 0}, {back()}, MainMenu{3}, {}, single},

      // User views.
      {"user view list is clamped", UserViewList{0}, {jog_up(), jog_up()}, UserViewList{1}, {}},
      {"open a user view", UserViewList{1}, {select()}, UserViewDisplay{1}, {}},
      {"back to user views", UserViewList{1}, {back()}, MainMenu{2}, {}},
      {"the jog moves between user views", UserViewDisplay{0}, {jog_up(), jog_up()}, UserViewDisplay{1}, {}},
      {"user view knobs have no pages", UserViewDisplay{1}, {knob_up(5)}, UserViewDisplay{1}, {cmd::OffsetUserViewParam{1, 5, +1}}},
      {"user views ignore touches", UserViewDisplay{1}, {touch(2)}, UserViewDisplay{1}, {}},
      {"back to the user view list", UserViewDisplay{1}, {back()}, UserViewList{1}, {}},
      {"back to the main menu with one user view", UserViewDisplay{0}, {back()}, MainMenu{2}, {}, single},

      // Transport rows: tempo, state, location, time signature, sync.
      {"transport rows stop at sync", Transport{3}, {jog_up(), jog_up()}, Transport{4}, {}},
      {"tempo row opens the tempo editor", Transport{TempoRow}, {select()}, Tempo{}, {}},
      {"state row toggles rolling", Transport{StateRow}, {select()}, Transport{StateRow}, {cmd::ToggleRolling{}}},
      {"location row rewinds", Transport{LocationRow}, {select()}, Transport{LocationRow}, {cmd::RewindTransport{}}},
      {"time signature row does nothing", Transport{TimeSignatureRow}, {select()}, Transport{TimeSignatureRow}, {}},
      {"sync row toggles sync", Transport{SyncRow}, {select()}, Transport{SyncRow}, {cmd::ToggleSync{}}},
      {"back to transport", Transport{2}, {back()}, MainMenu{7}, {}},
      {"tempo steps, coarse while Select is held", Tempo{}, {jog_up(), select(), jog_down(), select_up()}, Tempo{},
       {cmd::OffsetTempo{+1}, cmd::SetTempoCoarse{true}, cmd::OffsetTempo{-1}, cmd::SetTempoCoarse{false}}},
      {"back from tempo", Tempo{}, {back()}, Transport{0}, {}},
      {"back from status", Status{}, {back()}, MainMenu{8}, {}},
      {"back from about", About{}, {back()}, MainMenu{9}, {}},

      // Notices and unlisted combinations change nothing.
      {"model notices are ignored", GraphList{1}, {ev::ParamsChanged{}, ev::SplashDone{}, ev::PopupShown{}}, GraphList{1}, {}},
      {"button up outside tempo is ignored", Transport{1}, {select_up()}, Transport{1}, {}},
  };
  // clang-format on
  return ROWS;
}

// Each row gets its own channel and context, so no commands from one row can reach the drain of
// another.
TEST(ScreenMachine, FollowsEveryRowOfItsTable) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    // The sender goes into the machine's Context. The receiver is drained afterwards to compare
    // the commands queued, in order.
    auto [tx, rx] = cmd_channel();
    CommonContext common = rich_context();
    // The tweak has to run here, because the context is handed to the machine when it is built.
    if (row.tweak) row.tweak(common);
    StateMachine machine(Context{tx, common}, row.from);
    for (const Event& e : row.events) machine.process_event(e);
    // The state is checked only after the last event, so rows with several events test where the
    // path ends, not the steps along it.
    EXPECT_EQ(machine.state, row.to);
    // Rows that expect {} prove that nothing at all was queued.
    EXPECT_EQ(drain(rx), row.cmds);
  }
}

// A show request paired with the screen it should produce.
struct ShowCase {
  Event show;
  ScreenState to;
};

// List requests start at selection 0 and take their counts from rich_context: 3 param instances
// and 2 data instances. Display requests keep out-of-range arguments as they are, such as instance
// 40 and page 9. Data instance 6 has no references, so its count is 0.
TEST(ScreenMachine, ShowsRequestedScreensWithoutQueueingAnything) {
  const ShowCase cases[] = {
      {show(Screen::Main), MainMenu{0}},
      {show(Screen::GraphLoad), GraphList{0}},
      {show(Screen::GraphPreset), GraphPresets{0}},
      {show(Screen::GraphPresetLoad), PresetList{0, PA::Load}},
      {show(Screen::GraphPresetDelete), PresetList{0, PA::Delete}},
      {show(Screen::GraphPresetOverwrite), PresetList{0, PA::Overwrite}},
      {show(Screen::GraphPresetInitial), PresetList{0, PA::SetInitial}},
      {show(Screen::DeviceParam), InstanceList{0, 3, IK::Params}},
      {show(Screen::DeviceData), InstanceList{0, 2, IK::Data}},
      {show(Screen::DeviceLoad), PatcherList{0}},
      {show(Screen::DeviceParamDisplay, 2, 1), DeviceParamDisplay{NO_FOCUS, 2, 1}},
      {show(Screen::DeviceParamDisplay, 40, 9), DeviceParamDisplay{NO_FOCUS, 40, 9}},
      {show(Screen::DeviceDataDisplay, 1), DatarefList{1, 0, 4}},
      {show(Screen::DeviceDataDisplay, 6), DatarefList{6, 0, 0}},
      {show(Screen::DeviceDataLoad, 1, 0), DataFileList{1, 0, 4, 0, 5}},
      {show(Screen::ParamView), ParamViewList{0}},
      {show(Screen::ParamViewDisplay, 1, 3), ParamViewDisplay{NO_FOCUS, 1, 3}},
      {show(Screen::UserView), UserViewList{0}},
      {show(Screen::UserViewDisplay, 5), UserViewDisplay{5}},
      {show(Screen::Transport), Transport{0}},
      {show(Screen::TransportTempo), Tempo{}},
      {show(Screen::About), About{}},
      {show(Screen::Status), Status{}},
      // The top machine keeps these two.
      {show(Screen::Power), Status{}},
      {show(Screen::Volume), Status{}},
  };
  for (const ShowCase& c : cases) {
    // Traces each case by the address string from the screen table, since Event has no readable
    // name.
    SCOPED_TRACE(std::string(screen_info(std::get<ev::Show>(c.show).screen).address));
    auto [tx, rx] = cmd_channel();
    // Starting from Status makes the Power and Volume cases observable: the state is simply
    // unchanged.
    StateMachine machine(Context{tx, rich_context()}, Status{});
    machine.process_event(c.show);
    EXPECT_EQ(machine.state, c.to);
    // Unlike Select on the data menu row, a DeviceDataDisplay request queues no rescan.
    EXPECT_EQ(rx.size(), 0u);
  }
}

// The list keeps the count 3 it was entered with. Raising the context count to 5 does not widen
// it, so four jog steps from 0 stop at 2.
TEST(ScreenMachine, KeepsCountsTakenWhenAListWasEntered) {
  auto [tx, rx] = cmd_channel();
  StateMachine machine(Context{tx, rich_context()}, InstanceList{0, 3, IK::Params});
  machine.context.common.instance_counts[IK::Params] = 5;  // a reload meanwhile
  for (int i = 0; i < 4; ++i) machine.process_event(jog_up());
  EXPECT_EQ(machine.state, (ScreenState{InstanceList{2, 3, IK::Params}}));
}

}  // namespace
}  // namespace controller
