// The commands that reach the runner or show popups.
#include "controller/runner_cmds.hpp"

#include <algorithm>
#include <ctime>
#include <string>

#include "controller/folder_names.hpp"
#include "controller/popups.hpp"
#include "controller/state_controller.hpp"
#include "display/utf8.hpp"
#include "util/osc_packet.hpp"
#include "util/paths.hpp"

namespace controller {

namespace {

namespace asio = boost::asio;
using util::osc_packet;

// The prefix of the preset commands; the verbs save, load, rename and destroy are appended to it.
constexpr std::string_view PRESETS = "/vorn/inst/control/sets/presets/";
constexpr std::string_view UNLOAD = "/vorn/inst/control/unload";

template <typename List>
const std::string* row_of(const List& list, std::size_t row) {
  return row < list.size() ? &list[row] : nullptr;
}

// Local date and time as "yy-mm-dd HH:MM:SS".
std::string preset_timestamp() {
  // localtime_r fills the local struct instead of a shared static one.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  // The 17-character result fits the 32-byte buffer.
  std::strftime(text, sizeof text, "%y-%m-%d %H:%M:%S", &local);
  return text;
}

asio::awaitable<void> offset_listed(StateController& state,
                                    const std::vector<std::vector<std::size_t>>& lists,
                                    std::size_t list, std::size_t entry, int64_t delta) {
  // Checks both indices, and sends nothing when either is out of range. lists[list][entry] is a
  // position in params, which offset_param checks again.
  if (list < lists.size() && entry < lists[list].size())
    co_await offset_param(state, lists[list][entry], delta);
}

// A user view edits the parameter view it is bound to; one bound to a view that is not
// listed edits nothing (rather than some unrelated view's parameters).
asio::awaitable<void> offset_user_view(StateController& state, const cmd::OffsetUserViewParam& c) {
  if (c.user_view >= state.user_views().size()) co_return;
  const userview::UserView& user_view =
      std::next(state.user_views().begin(), std::ptrdiff_t(c.user_view))->second;
  if (!user_view.paramview) co_return;
  const auto found = std::find(state.views().view_names.begin(), state.views().view_names.end(),
                               *user_view.paramview);
  if (found == state.views().view_names.end()) co_return;
  // The view's position in view_names is its index into view_params. c.knob picks the entry
  // directly, with no page offset.
  co_await offset_listed(state, state.views().view_params,
                         std::size_t(found - state.views().view_names.begin()), c.knob, c.delta);
}

asio::awaitable<void> offset_tempo(StateController& state, int64_t delta) {
  // For example, bpm 120, step 0.5 and delta -3 give 118.5. The result stays within 0.5..500, and
  // a value unchanged after clamping sends nothing.
  const float bpm =
      std::clamp(state.transport().bpm + state.transport().bpm_step * float(delta), 0.5f, 500.0f);
  // The shown tempo follows the runner's report, not this request.
  if (bpm == state.transport().bpm) co_return;
  // Nothing local changes here; only the request goes out.
  const auto packet = osc_packet("/vorn/jack/transport/bpm", {bpm});
  co_await state.send_osc(packet);
}

// False when the file row is beyond the list.
asio::awaitable<bool> load_data_file(StateController& state, const cmd::LoadDataFile& c) {
  std::string file;
  // Row 0 is "(empty)", so the file stays an empty string. A row r above 0 maps to
  // data_files[r-1].
  if (c.row > 0) {
    // This is the only case that returns false and ends the drain. c.row - 1 cannot underflow here
    // because c.row > 0.
    if (c.row - 1 >= state.menus().data_files.size()) co_return false;
    file = state.menus().data_files[c.row - 1];
  }
  // A vanished instance or data ref skips the command but lets the drain continue.
  if (c.instance >= state.model().dataref_instances.size()) co_return true;
  const std::size_t position = state.model().dataref_instances[c.instance].first;
  if (position >= state.model().instances.size()) co_return true;
  const patcher::PatcherInst& instance = state.model().instances[position];
  if (c.dataref >= instance.visible_datarefs.size()) co_return true;
  // For example, instance.index 2 and the data ref "samples" give
  // "/vorn/inst/2/data_refs/samples".
  const std::string address = "/vorn/inst/" + std::to_string(instance.index) + "/data_refs/" +
                              instance.visible_datarefs[c.dataref];
  const auto packet = osc_packet(address, {file});
  co_await state.send_osc(packet);
  co_return true;
}

asio::awaitable<void> make_preset_initial(StateController& state, std::size_t row) {
  const std::string* name = row_of(state.menus().preset_names, row);
  // Nothing is sent when the row is gone or the preset is already named "initial".
  if (!name || *name == "initial") co_return;
  // Copied before the first await, since preset_names may change while the sends wait.
  const std::string preset = *name;
  // Destroys first, then renames, each send awaited in turn. "Not Sent" is shown if either failed,
  // even when the first one went out.
  const auto destroy = osc_packet(std::string(PRESETS) + "destroy", {std::string("initial")});
  const bool destroyed = co_await state.send_osc(destroy);
  const auto rename = osc_packet(std::string(PRESETS) + "rename", {preset, std::string("initial")});
  const bool renamed = co_await state.send_osc(rename);
  request_long_popup(state, destroyed && renamed ? "Preset Renamed" : "Not Sent",
                     preset + " -> initial");
}

void set_plugged(StateController& state, bool plugged) {
  // A previous value of 2 suppresses the popup. So does an open Status screen, which draws the
  // plug state itself.
  const uint8_t old = state.common().plugged;
  state.update_common([&](CommonContext& common) { common.plugged = plugged ? 1 : 0; });
  const bool status_shown = std::holds_alternative<Status>(state.machines().screen_machine.state);
  if (old == 2 || status_shown) return;
  request_popup(state, plugged ? "Plugged In" : "Unplugged",
                std::to_string(state.common().charge) + " %");
}

// Unloads the graph (also for a row out of range), then loads the patcher of that row.
asio::awaitable<void> load_patcher(StateController& state, std::size_t row) {
  // The unload goes out first whatever the row. A row beyond patcher_names leaves the graph
  // unloaded.
  const auto unload = osc_packet(UNLOAD, {int32_t{-1}});
  co_await state.send_osc(unload);
  if (const std::string* name = row_of(state.menus().patcher_names, row)) {
    const auto load = osc_packet("/vorn/inst/control/load", {int32_t{-1}, *name});
    co_await state.send_osc(load);
  }
}

// One command per alternative, as the running screens draw one state per alternative; each
// returns what process_runner_cmd returns. Each awaitable takes what it sends by value, so a
// list that changes while it waits changes nothing that is on its way.
struct RunnerCommands {
  StateController& state;

  static asio::awaitable<bool> done() { co_return true; }
  // Turns a step that returns nothing into the bool result. Such steps never end the drain.
  static asio::awaitable<bool> after(asio::awaitable<void> step) {
    co_await std::move(step);
    co_return true;
  }
  asio::awaitable<bool> send(std::vector<char> packet) {
    co_await state.send_osc(packet);
    co_return true;
  }
  // Sends one packet, then shows the popup `title` over `text` (or "Not Sent" over it).
  asio::awaitable<bool> send(std::vector<char> packet, std::string title, std::string text) {
    const bool sent = co_await state.send_osc(packet);
    request_popup_if_sent(state, sent, std::move(title), std::move(text));
    co_return true;
  }

  asio::awaitable<bool> operator()(const cmd::OffsetDeviceParam& c) {
    // c.instance and c.param index instance_params; out of range, nothing is sent.
    return after(offset_listed(state, state.model().instance_params, c.instance, c.param, c.delta));
  }
  asio::awaitable<bool> operator()(const cmd::OffsetViewParam& c) {
    return after(offset_listed(state, state.views().view_params, c.view, c.param, c.delta));
  }
  asio::awaitable<bool> operator()(const cmd::OffsetUserViewParam& c) {
    return after(offset_user_view(state, c));
  }
  asio::awaitable<bool> operator()(const cmd::OffsetTempo& c) {
    return after(offset_tempo(state, c.delta));
  }
  asio::awaitable<bool> operator()(const cmd::ToggleRolling&) {
    // Sends the negation of the last reported state and leaves the local flag unchanged. The same
    // holds for sync.
    return send(osc_packet("/vorn/jack/transport/rolling", {!state.transport().rolling}));
  }
  asio::awaitable<bool> operator()(const cmd::ToggleSync&) {
    return send(osc_packet("/vorn/jack/transport/sync", {!state.transport().sync}));
  }
  asio::awaitable<bool> operator()(const cmd::RewindTransport&) {
    return send(osc_packet("/vorn/jack/transport/position", {0.0f}));
  }
  asio::awaitable<bool> operator()(const cmd::RescanDataFiles&) {
    // Runs locally without sending anything, then lets the drain continue.
    rescan_data_files(state);
    return done();
  }
  asio::awaitable<bool> operator()(const cmd::LoadDataFile& c) { return load_data_file(state, c); }
  asio::awaitable<bool> operator()(const cmd::LoadSet& c) {
    // Row 0 unloads the graph. Any other row looks up set_names at the same row, and nothing is
    // sent past its end.
    if (c.row == 0) return send(osc_packet(UNLOAD, {int32_t{-1}}));
    const std::string* name = row_of(state.menus().set_names, c.row);
    return name ? send(osc_packet("/vorn/inst/control/sets/load", {*name})) : done();
  }
  asio::awaitable<bool> operator()(const cmd::SavePreset&) {
    // The timestamp serves as both the preset's name and the popup text.
    const std::string name = preset_timestamp();
    return send(osc_packet(std::string(PRESETS) + "save", {name}), "Preset Saved", name);
  }
  asio::awaitable<bool> operator()(const cmd::LoadPreset& c) {
    const std::string* name = row_of(state.menus().preset_names, c.row);
    return name ? send(osc_packet(std::string(PRESETS) + "load", {*name})) : done();
  }
  asio::awaitable<bool> operator()(const cmd::OverwritePreset& c) {
    const std::string* name = row_of(state.menus().preset_names, c.row);
    if (!name) return done();
    return send(osc_packet(std::string(PRESETS) + "save", {*name}), "Overwritten", *name);
  }
  asio::awaitable<bool> operator()(const cmd::MakePresetInitial& c) {
    return after(make_preset_initial(state, c.row));
  }
  asio::awaitable<bool> operator()(const cmd::DeletePreset& c) {
    const std::string* name = row_of(state.menus().preset_names, c.row);
    if (!name) return done();
    return send(osc_packet(std::string(PRESETS) + "destroy", {*name}), "Preset Deleted", *name);
  }
  asio::awaitable<bool> operator()(const cmd::LoadPatcher& c) {
    return after(load_patcher(state, c.row));
  }
  asio::awaitable<bool> operator()(const cmd::SetLowBattery& c) {
    state.update_common([&](CommonContext& common) { common.low_battery = c.low; });
    // Only a low report raises the day-long popup. A not-low report just clears the flag and
    // leaves any popup already shown in place.
    if (c.low) request_infinite_popup(state, "Low Battery", "plug in device");
    return done();
  }
  asio::awaitable<bool> operator()(const cmd::SetPlugged& c) {
    set_plugged(state, c.plugged);
    return done();
  }
  asio::awaitable<bool> operator()(const cmd::ReloadSet&) {
    // Without a current set name there is nothing to reload.
    const std::optional<std::string>& name = state.menus().current_set_name;
    if (!name) return done();
    return send(osc_packet("/vorn/inst/control/sets/load", {*name}), "Reload Graph", *name);
  }
  asio::awaitable<bool> operator()(const cmd::ClearSet&) {
    return send(osc_packet(UNLOAD, {int32_t{-1}}), "Clear Graph", "cleared");
  }
  asio::awaitable<bool> operator()(const cmd::MidiReset&) {
    return send(osc_packet("/vorn/jack/control/midi_reset"), "MIDI Reset", "sent");
  }
  // The local commands (process_local_cmd) are none of the runner's.
  asio::awaitable<bool> operator()(const auto&) { return done(); }
};

}  // namespace

asio::awaitable<void> offset_param(StateController& state, std::size_t index, int64_t delta) {
  if (index >= state.model().params.size()) co_return;
  param::Param& param = state.model().params[index];
  const auto now = std::chrono::steady_clock::now();
  // A pending value older than PENDING_SETTLE becomes the base before stepping. For example,
  // pending 0.7 from 80 ms ago with normalized 0.5 and step 0.01 up gives 0.71. If the pending
  // value is 20 ms old, the result is 0.51 and pending stays.
  if (param.pending && param.pending->second + PENDING_SETTLE < now) {
    param.normalized = param.pending->first;
    param.pending.reset();
  }
  double step = param.delta.value_or(param::GLOBAL_DELTA);
  // Zero and negative deltas both step down, and the size of delta is ignored, so -5 and -1 each
  // make one step.
  if (!(delta > 0)) step = -step;
  param.normalized = std::clamp(param.normalized + step, 0.0, 1.0);
  // normalized is updated before the send, so the next step builds on it even when no echo
  // arrives.
  const auto packet = osc_packet(param.normalized_path, {param.normalized});
  co_await state.send_osc(packet);
}

void rescan_data_files(StateController& state) {
  Menus& menus = state.menus();
  menus.data_files.clear();
  for (const std::string& name : folder_names(util::paths::datafiles_dir()))
    menus.data_files.push_back(display::utf8::lossy(name));
  // Sorted by byte value. stable_sort keeps names that compare equal in listing order.
  std::stable_sort(menus.data_files.begin(), menus.data_files.end());
  // Row 0 of the menu is "(empty)", so menu row r is data_files[r-1], as load_data_file and the
  // data-file screen expect.
  menus.data_file_menu = {"(empty)"};
  menus.data_file_menu.insert(menus.data_file_menu.end(), menus.data_files.begin(),
                              menus.data_files.end());
  state.update_common(
      [&](CommonContext& common) { common.data_file_count = menus.data_file_menu.size(); });
}

asio::awaitable<bool> process_runner_cmd(StateController& state, const Cmd& command) {
  // The RunnerCommands temporary lasts to the end of this full expression, which includes the
  // co_await, so coroutines started from its members still reach its state member.
  co_return co_await std::visit(RunnerCommands{state}, command);
}

}  // namespace controller
