// The screen machine's transitions: one function per screen, a jog/Select/Back/knob row each.
#include "controller/screen_machine.hpp"

#include <algorithm>

#include "controller/input.hpp"

namespace controller {

namespace {

using input::jog_step;
using input::knob_step;
using input::knob_touch;
using input::paged_knob;
using input::pressed;

// Lists whose length is in the context: a step always lands inside the list (0 when empty).
std::size_t clamp_step(std::size_t selection, int64_t delta, std::size_t length) {
  // An empty list pins the selection to 0. Without this, length - 1 below would wrap around to the
  // largest size_t.
  if (length == 0) return 0;
  // Any positive delta moves exactly one row, however far the wheel turned. The min also pulls a
  // stale selection back inside a shrunken list, e.g. selection 7 in a list now of length 3 goes
  // to 2.
  if (delta > 0) return std::min(selection + 1, length - 1);
  // A zero or negative delta moves up one row, clamped to the current length; at row 0 the
  // selection stays.
  return selection == 0 ? 0 : std::min(selection - 1, length - 1);
}

// Lists with a bound: a step that would leave 0..bound-1 is dropped.
std::size_t bounded_step(std::size_t selection, int64_t delta, std::size_t bound) {
  // Unlike clamp_step, a selection already at or past bound is kept rather than pulled back, and a
  // bound of 0 blocks every forward step. For example, selection 4 with bound 5 stays at 4.
  if (delta > 0) return selection + 1 < bound ? selection + 1 : selection;
  return selection > 0 ? selection - 1 : selection;
}

// Fixed menus: one row up or down, never wrapping.
std::size_t menu_step(std::size_t selection, int64_t delta, std::size_t rows) {
  // rows must be at least 1, or rows - 1 would wrap. For example, selection 9 of MAIN_MENU_ROWS
  // stays at 9.
  if (delta > 0) return std::min(selection + 1, rows - 1);
  return selection == 0 ? 0 : selection - 1;
}

// An index past the end gives 0 instead of throwing, so a stale instance or view position reads as
// an empty count.
std::size_t entry_or_zero(const std::vector<std::size_t>& list, std::size_t i) {
  return i < list.size() ? list[i] : 0;
}

// Maps a preset list back to the graph-preset menu row that opened it, so Back re-highlights that
// row. Row 1 (Save) opens no list. The final return covers values outside the enumeration.
std::size_t preset_menu_row(PresetAction action) {
  switch (action) {
    case PresetAction::Load:
      return 0;
    case PresetAction::Overwrite:
      return 2;
    case PresetAction::SetInitial:
      return 3;
    case PresetAction::Delete:
      return 4;
  }
  return 0;
}

// One event applied to one screen: the screen's next state. Rows the table lacks keep the
// state as it is.
struct Step {
  // Built afresh for each event in process_event and visited over the current state; both
  // references are used only during that call.
  const Context& context;
  const Event& e;

  // Commands are only queued on the context's channel. The state this Step returns does not depend
  // on whether a command later succeeds.
  void send(Cmd command) const { context.cmd_tx.send(std::move(command)); }

  ScreenState operator()(const MainMenu& s) const {
    const CommonContext& c = context.common;
    // Jog is tested first, so an event that yields a jog step is never also treated as a press.
    if (auto d = jog_step(e)) return MainMenu{menu_step(s.selection, *d, MAIN_MENU_ROWS)};
    if (!pressed(e, Button::Select)) return s;
    switch (s.selection) {
      // Two or more parameter instances open a picker. Exactly one goes straight to its pages at
      // instance 0, page 0. None leaves the menu as it is.
      case 0: {
        const std::size_t n = context.instances_count(InstanceListKind::Params);
        if (n >= 2) return InstanceList{0, n, InstanceListKind::Params};
        if (n == 1) return DeviceParamDisplay{std::nullopt, 0, 0};
        return s;
      }
      case 1: {
        const std::size_t n = context.instances_count(InstanceListKind::Data);
        if (n >= 2) return InstanceList{0, n, InstanceListKind::Data};
        // A single data instance skips the picker: it requests a rescan of data files and opens
        // that instance's data references, counted from entry 0 of dataref_counts.
        if (n == 1) {
          send(cmd::RescanDataFiles{});
          return DatarefList{0, 0, entry_or_zero(c.dataref_counts, 0)};
        }
        return s;
      }
      case 2:
        if (c.user_view_count >= 2) return UserViewList{0};
        if (c.user_view_count == 1) return UserViewDisplay{0};
        return s;
      case 3:
        if (c.view_pages.size() >= 2) return ParamViewList{0};
        if (c.view_pages.size() == 1) return ParamViewDisplay{std::nullopt, 0, 0};
        return s;
      case 4:
        // Both branches are wrapped in ScreenState so the conditional has one type.
        return c.set_count > 0 ? ScreenState{GraphList{0}} : s;
      case 5:
        return GraphPresets{0};
      case 6:
        return c.patcher_count > 0 ? ScreenState{PatcherList{0}} : s;
      case 7:
        return Transport{0};
      case 8:
        return Status{};
      case 9:
        return About{};
    }
    return s;
  }

  ScreenState operator()(const GraphList& s) const {
    if (auto d = jog_step(e))
      return GraphList{clamp_step(s.selection, *d, context.common.set_count)};
    // Select queues a load of the highlighted set but stays on the list.
    if (pressed(e, Button::Select)) send(cmd::LoadSet{s.selection});
    if (pressed(e, Button::Back)) return MainMenu{4};
    return s;
  }

  ScreenState operator()(const GraphPresets& s) const {
    if (auto d = jog_step(e)) return GraphPresets{menu_step(s.selection, *d, GRAPH_PRESET_ROWS)};
    if (pressed(e, Button::Back)) return MainMenu{5};
    if (!pressed(e, Button::Select)) return s;
    // Save (row 1) needs no existing preset, so it is handled before the preset_count check. Every
    // other row needs at least one preset.
    if (s.selection == 1) {
      send(cmd::SavePreset{});
      return s;
    }
    if (context.common.preset_count == 0) return s;
    switch (s.selection) {
      case 0:
        return PresetList{0, PresetAction::Load};
      case 2:
        return PresetList{0, PresetAction::Overwrite};
      case 3:
        return PresetList{0, PresetAction::SetInitial};
      case 4:
        return PresetList{0, PresetAction::Delete};
    }
    return s;
  }

  ScreenState operator()(const PresetList& s) const {
    if (auto d = jog_step(e)) {
      // Bounded by the current preset_count. If the list has shrunk, a selection past its end is
      // kept, not clamped.
      return PresetList{bounded_step(s.selection, *d, context.common.preset_count), s.action};
    }
    // For example, an Overwrite list returns to row 2 and a Delete list to row 4.
    if (pressed(e, Button::Back)) return GraphPresets{preset_menu_row(s.action)};
    if (!pressed(e, Button::Select)) return s;
    switch (s.action) {
      case PresetAction::Load:
        send(cmd::LoadPreset{s.selection});
        break;
      case PresetAction::Overwrite:
        send(cmd::OverwritePreset{s.selection});
        break;
      case PresetAction::SetInitial:
        send(cmd::MakePresetInitial{s.selection});
        break;
      case PresetAction::Delete:
        send(cmd::DeletePreset{s.selection});
        // Only Delete leaves the list, landing on the Delete row of the preset menu. The other
        // actions keep the list and its selection.
        return GraphPresets{4};
    }
    return s;
  }

  ScreenState operator()(const PatcherList& s) const {
    if (auto d = jog_step(e)) {
      return PatcherList{clamp_step(s.selection, *d, context.common.patcher_count)};
    }
    if (pressed(e, Button::Select)) send(cmd::LoadPatcher{s.selection});
    if (pressed(e, Button::Back)) return MainMenu{6};
    return s;
  }

  ScreenState operator()(const InstanceList& s) const {
    // count was fixed when the list was entered, so steps are bounded by that count, not by the
    // current one.
    if (auto d = jog_step(e))
      return InstanceList{bounded_step(s.selection, *d, s.count), s.count, s.kind};
    const bool params = s.kind == InstanceListKind::Params;
    // Back highlights the main-menu row this list came from: 0 for parameters, 1 for data.
    if (pressed(e, Button::Back)) return MainMenu{params ? 0u : 1u};
    if (!pressed(e, Button::Select)) return s;
    if (params) return DeviceParamDisplay{std::nullopt, s.selection, 0};
    send(cmd::RescanDataFiles{});
    return DatarefList{s.selection, 0, entry_or_zero(context.common.dataref_counts, s.selection)};
  }

  ScreenState operator()(const DeviceParamDisplay& s) const {
    if (auto d = jog_step(e)) {
      // An instance position with no entry gives 0 pages, which blocks every forward page step.
      const std::size_t pages = entry_or_zero(context.common.device_param_pages, s.instance);
      return DeviceParamDisplay{s.focus, s.instance, bounded_step(s.page, *d, pages)};
    }
    if (auto k = knob_step(e)) {
      // The turned knob, passed through paged_knob with the current page, is queued with its
      // delta, and that knob becomes the focus.
      send(cmd::OffsetDeviceParam{s.instance, paged_knob(k->knob, s.page), k->delta});
      return DeviceParamDisplay{k->knob, s.instance, s.page};
    }
    // A touch only moves the focus; no command is queued.
    if (auto k = knob_touch(e)) return DeviceParamDisplay{*k, s.instance, s.page};
    if (pressed(e, Button::Back)) {
      const std::size_t n = context.instances_count(InstanceListKind::Params);
      // Uses the current instance count. With two or more instances, the picker reopens with this
      // instance highlighted; otherwise Back goes to main-menu row 0.
      if (n >= 2) return InstanceList{s.instance, n, InstanceListKind::Params};
      return MainMenu{0};
    }
    return s;
  }

  ScreenState operator()(const DatarefList& s) const {
    if (auto d = jog_step(e))
      return DatarefList{s.instance, bounded_step(s.selection, *d, s.count), s.count};
    if (pressed(e, Button::Select)) {
      // Opens on row 0 with the data-file count as the context has it now. The dataref and its
      // count are carried along so Back can rebuild this list.
      return DataFileList{s.instance, s.selection, s.count, 0, context.common.data_file_count};
    }
    if (pressed(e, Button::Back)) {
      const std::size_t n = context.instances_count(InstanceListKind::Data);
      if (n >= 2) return InstanceList{s.instance, n, InstanceListKind::Data};
      return MainMenu{1};
    }
    return s;
  }

  ScreenState operator()(const DataFileList& s) const {
    if (auto d = jog_step(e)) {
      // Copies the whole record so instance, dataref and both counts survive; only the selection
      // moves.
      DataFileList moved = s;
      moved.selection = bounded_step(s.selection, *d, s.file_count);
      return moved;
    }
    // Queues a load of the highlighted row, including row 0, for this instance and data reference.
    if (pressed(e, Button::Select)) send(cmd::LoadDataFile{s.instance, s.dataref, s.selection});
    // Rebuilds the data-reference list with the same data reference highlighted and the count it
    // had.
    if (pressed(e, Button::Back)) return DatarefList{s.instance, s.dataref, s.dataref_count};
    return s;
  }

  ScreenState operator()(const ParamViewList& s) const {
    if (auto d = jog_step(e)) {
      return ParamViewList{bounded_step(s.selection, *d, context.common.view_pages.size())};
    }
    if (pressed(e, Button::Select)) return ParamViewDisplay{std::nullopt, s.selection, 0};
    if (pressed(e, Button::Back)) return MainMenu{3};
    return s;
  }

  ScreenState operator()(const ParamViewDisplay& s) const {
    // Computed before any case because both the jog and the page request below need it.
    const std::size_t pages = entry_or_zero(context.common.view_pages, s.view);
    if (auto d = jog_step(e))
      return ParamViewDisplay{s.focus, s.view, bounded_step(s.page, *d, pages)};
    if (auto k = knob_step(e)) {
      send(cmd::OffsetViewParam{s.view, paged_knob(k->knob, s.page), k->delta});
      return ParamViewDisplay{k->knob, s.view, s.page};
    }
    if (auto k = knob_touch(e)) return ParamViewDisplay{*k, s.view, s.page};
    // A ViewPage event jumps straight to a page, clamped to the last one: a request for page 7 of
    // 3 pages gives 2. When the page count is 0, the requested page is taken as it is. A request
    // for the current page falls through.
    if (auto* request = std::get_if<ev::ViewPage>(&e); request && request->page != s.page) {
      const std::size_t page = pages == 0 ? request->page : std::min(request->page, pages - 1);
      return ParamViewDisplay{s.focus, s.view, page};
    }
    if (pressed(e, Button::Back)) {
      // With several views, Back returns to the view list with this view highlighted; otherwise it
      // goes to main-menu row 3.
      if (context.common.view_pages.size() >= 2) return ParamViewList{s.view};
      return MainMenu{3};
    }
    return s;
  }

  ScreenState operator()(const UserViewList& s) const {
    if (auto d = jog_step(e)) {
      // clamp_step, so with no user views the selection goes to 0.
      return UserViewList{clamp_step(s.selection, *d, context.common.user_view_count)};
    }
    if (pressed(e, Button::Select)) return UserViewDisplay{s.selection};
    if (pressed(e, Button::Back)) return MainMenu{2};
    return s;
  }

  ScreenState operator()(const UserViewDisplay& s) const {
    if (auto d = jog_step(e)) {
      return UserViewDisplay{bounded_step(s.index, *d, context.common.user_view_count)};
    }
    // The knob number is sent without paging and no focus is kept; the state stays as it is.
    if (auto k = knob_step(e)) send(cmd::OffsetUserViewParam{s.index, k->knob, k->delta});
    if (pressed(e, Button::Back)) {
      if (context.common.user_view_count >= 2) return UserViewList{s.index};
      return MainMenu{2};
    }
    return s;
  }

  ScreenState operator()(const Transport& s) const {
    // Steps are bounded to the five transport rows.
    if (auto d = jog_step(e)) return Transport{bounded_step(s.selection, *d, TRANSPORT_ROWS)};
    if (pressed(e, Button::Back)) return MainMenu{7};
    if (!pressed(e, Button::Select)) return s;
    // TimeSignatureRow has no case, so Select on it does nothing. Tempo opens the tempo screen;
    // the other rows queue a command and stay.
    switch (s.selection) {
      case TempoRow:
        return Tempo{};
      case StateRow:
        send(cmd::ToggleRolling{});
        break;
      case LocationRow:
        send(cmd::RewindTransport{});
        break;
      case SyncRow:
        send(cmd::ToggleSync{});
        break;
    }
    return s;
  }

  ScreenState operator()(const Tempo& s) const {
    // Every jog queues its delta as a tempo offset; this screen's state never changes except on
    // Back.
    if (auto d = jog_step(e)) send(cmd::OffsetTempo{*d});
    // Press turns coarse tempo steps on and release turns them off, so coarse mode lasts only
    // while Select is held.
    if (pressed(e, Button::Select)) send(cmd::SetTempoCoarse{true});
    if (input::released(e, Button::Select)) send(cmd::SetTempoCoarse{false});
    if (pressed(e, Button::Back)) return Transport{TempoRow};
    return s;
  }

  ScreenState operator()(const Status& s) const {
    // Back returns to main-menu row 8, the Status row.
    return pressed(e, Button::Back) ? ScreenState{MainMenu{8}} : ScreenState{s};
  }

  ScreenState operator()(const About& s) const {
    // Back returns to main-menu row 9, the About row.
    return pressed(e, Button::Back) ? ScreenState{MainMenu{9}} : ScreenState{s};
  }
};

}  // namespace

void StateMachine::process_event(const Event& event) {
  // A Show request replaces the state whatever the current screen is, bypassing the per-screen
  // table. Power and Volume requests are consumed here and leave the state unchanged.
  if (auto* s = std::get_if<ev::Show>(&event)) {
    if (s->screen != Screen::Power && s->screen != Screen::Volume) state = show(*s);
    return;
  }
  // Every other event goes to the handler for the state's current alternative.
  state = std::visit(Step{context, event}, state);
}

// Lists open at selection 0. Display screens take their position and page from arg0 and arg1
// without checking them against the context. Counts come from the context as it is at the time of
// the request.
ScreenState StateMachine::show(const ev::Show& s) const {
  const CommonContext& c = context.common;
  switch (s.screen) {
    case Screen::Power:
    case Screen::Volume:
    case Screen::Main:
      return MainMenu{0};
    case Screen::GraphLoad:
      return GraphList{0};
    case Screen::GraphPreset:
      return GraphPresets{0};
    case Screen::GraphPresetLoad:
      return PresetList{0, PresetAction::Load};
    case Screen::GraphPresetDelete:
      return PresetList{0, PresetAction::Delete};
    case Screen::GraphPresetOverwrite:
      return PresetList{0, PresetAction::Overwrite};
    case Screen::GraphPresetInitial:
      return PresetList{0, PresetAction::SetInitial};
    case Screen::DeviceParam:
      return InstanceList{0, context.instances_count(InstanceListKind::Params),
                          InstanceListKind::Params};
    case Screen::DeviceData:
      return InstanceList{0, context.instances_count(InstanceListKind::Data),
                          InstanceListKind::Data};
    case Screen::DeviceLoad:
      return PatcherList{0};
    case Screen::DeviceParamDisplay:
      return DeviceParamDisplay{std::nullopt, s.arg0, s.arg1};
    case Screen::DeviceDataDisplay:
      // For example, a request with arg0 2 opens instance 2's data references, counted from
      // dataref_counts[2], or 0 if that entry is missing.
      return DatarefList{s.arg0, 0, entry_or_zero(c.dataref_counts, s.arg0)};
    case Screen::DeviceDataLoad:
      return DataFileList{s.arg0, s.arg1, entry_or_zero(c.dataref_counts, s.arg0), 0,
                          c.data_file_count};
    case Screen::ParamView:
      return ParamViewList{0};
    case Screen::ParamViewDisplay:
      return ParamViewDisplay{std::nullopt, s.arg0, s.arg1};
    case Screen::UserView:
      return UserViewList{0};
    case Screen::UserViewDisplay:
      return UserViewDisplay{s.arg0};
    case Screen::Transport:
      return Transport{0};
    case Screen::TransportTempo:
      return Tempo{};
    case Screen::About:
      return About{};
    case Screen::Status:
      return Status{};
  }
  // Reached only for a value outside the enumeration; the current state is kept.
  return state;
}

}  // namespace controller
