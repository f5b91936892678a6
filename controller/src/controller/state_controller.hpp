// The controller state: both state machines, the command queue between them and the command
// processor, the model of the runner, the menus' lists, the popup, the LED caches, the
// transport figures and the volume. One object, owned by the main task behind one lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <jack/types.h>

#include <boost/asio/awaitable.hpp>

#include "config/config.hpp"
#include "controller/cmd.hpp"
#include "controller/context.hpp"
#include "controller/draw_top.hpp"
#include "controller/event.hpp"
#include "controller/osc_sink.hpp"
#include "controller/popup.hpp"
#include "controller/screen.hpp"
#include "controller/screen_machine.hpp"
#include "controller/top/top_machine.hpp"
#include "main/jack_api.hpp"
#include "main/rt_shared.hpp"
#include "midi/device_tx.hpp"
#include "midi/leds.hpp"
#include "param/param.hpp"
#include "patcher/patcher_inst.hpp"
#include "view/param_view.hpp"
#include "userview/user_views.hpp"
#include "userview/view_data.hpp"

namespace controller {

// A companion program that ended: its file name and its exit status or spawn error.
struct CrashedApp {
  std::string name;
  std::variant<int, std::string> result;
};

// One frame's reading of the JACK transport.
struct TransportReading {
  bool rolling = false;
  jack_position_t position{};  // bar/beat/tick are read only when JackPositionBBT is valid
};

// (position in `instances`, data reference name)
using DatarefLocation = std::pair<std::size_t, std::string>;

class StateController {
 public:
  // Builds the state once the JACK client is open: reads the volume from `config_path` (a
  // missing or broken file gives the defaults) into `shared.volume`, then sends the device
  // a MIDI System Reset and the status request through `shared.to_device`. `shared` must
  // outlive the state. The state is neither copied nor moved: construct it where it lives.
  StateController(rt::Shared& shared, std::optional<std::string> package_version,
                  std::filesystem::path config_path, bool full_capabilities);
  // Writes `config` back to `config_path`; a failed write is ignored.
  ~StateController();
  StateController(const StateController&) = delete;
  StateController& operator=(const StateController&) = delete;

  // Every input enters here: the top machine first, then, while running, the screen
  // machine; afterwards the knob routing flag is set.
  void handle_event(const Event& event);

  // Forgets what the device shows, so the next frame sends the LEDs and knob colours again.
  void redraw();

  // Adds, moves, updates or deletes the user-view layer with this key (dataref_key) after its
  // data reference changed: previous_view is the view it was in, data its new description
  // (none: no layer). Refreshes user_view_list and, when the set of views changed, the
  // menus' view count; true then (the caller posts UserViewsChanged).
  bool update_userview_layer(const std::string& key, std::optional<uint64_t> previous_view,
                             const std::optional<userview::ViewData>& data);

  // Copies the JACK figures of the "zorp-control" client once per frame.
  void update_jack(const app::JackApi& jack, jack_client_t* client);
  // The same from figures already read; `transport` is none when the query failed (the
  // transport fields keep their values).
  void update_jack(float cpu_load_percent, const std::optional<TransportReading>& transport);

  // Stores the sending half of a new runner connection, dropping the previous one.
  void set_ws(std::shared_ptr<OscSink> sink) { ws_tx = std::move(sink); }
  // Sends one OSC packet to the runner and waits until it has gone out. False when there is
  // no connection yet (the packet is dropped) or the send failed.
  boost::asio::awaitable<bool> send_osc(std::span<const char> packet);

  // The machines' shared context (both copies are equal).
  const CommonContext& common() const { return screen_machine.context.common; }
  // Changes the context: `change` edits a copy of the screen machine's, which is then stored
  // into both machines.
  template <typename F>
  void update_common(F&& change) {
    CommonContext updated = common().clone();
    change(updated);
    screen_machine.context.common = updated.clone();
    top_machine.context.common = std::move(updated);
  }

  // Draws the inner screen machine's screen into the grid (running state), applies its LED
  // layout and colours the knobs of the parameter pages and user views; returns the screen
  // to announce (none for a list that is not there) and the user view to compose.
  RenderResult render_main(display::TextGrid& grid, uint64_t frame_count);

  // Rebuilding the lists derived from the model (called with the lock held).
  // After a parameter's hidden state changed: the per-instance lists of visible parameters,
  // their menu names and page counts; posts ParamsChanged.
  void update_instance_params();
  // After a data reference's hidden state changed: the instances listed on the data menu.
  void update_visible_datarefs();
  // After an alias changed: both instance menus' names, entry by entry.
  void update_patcher_instance_names();
  // Puts `param_views` into the order of `view_order` (swap-remove, then the rest).
  void sort_param_views();
  void clear_param_views();
  // The position in `instances` of the instance with that runner index.
  std::optional<std::size_t> instance_position(std::size_t runner_index) const;

  // Setters of the runner's names (called with the lock held); each posts its Event.
  void set_set_current_name(std::optional<std::string> name);
  // Sorted by bytes, "<empty>" in front; updates `set_count`.
  void set_set_names(std::vector<std::string> names);
  // "initial" first, then without case; updates `preset_count`.
  void set_set_preset_names(std::vector<std::string> names);
  // Rebuilds `view_names`, `view_params` and the context's `view_pages` from `param_views`
  // (adding a "Default" view of every visible parameter when there are none).
  void update_views(CommonContext& context);

  // What the device's LEDs are known to show: button LEDs with the layout applied last,
  // and the wanted and last sent knob colours.
  midi::LedCache leds;
  midi::KnobColours knob_colours;

  std::optional<std::string> current_set_name;
  std::optional<std::size_t> current_set_index;  // position in set_names
  std::optional<std::string> loaded_preset;
  std::optional<std::size_t> loaded_preset_index;  // position in preset_names
  std::vector<uint8_t> sysex;                      // device SysEx being collected

  StateMachine screen_machine;
  top::StateMachine top_machine;
  CmdRx cmd_rx;
  std::shared_ptr<OscSink> ws_tx;  // none until the runner link has connected

  rt::Shared& shared;  // volume byte, knob routing flag, meter peaks
  midi::DeviceTx device_tx;  // LED, knob-colour, reset and SysEx messages to the device
  config::Config config;
  std::filesystem::path config_path;

  // Model of the runner.
  std::vector<patcher::PatcherInst> instances;  // ascending runner index
  std::vector<param::Param> params;             // all instances'; global index = position
  std::vector<std::vector<std::size_t>> instance_params;  // per param instance, display order
  std::map<std::pair<std::size_t, std::string>, std::pair<std::size_t, std::size_t>>
      param_by_name;  // (runner index, name)
  std::unordered_map<std::size_t, std::string> instance_names;  // by runner index
  std::unordered_map<std::string, std::size_t> param_by_address;
  std::unordered_map<std::string, std::size_t> param_by_normalized_address;
  std::unordered_map<std::string, DatarefLocation> dataref_by_address;
  std::unordered_map<std::string, DatarefLocation> dataref_by_meta_address;
  std::unordered_map<std::string, DatarefLocation> dataref_by_shm_address;
  std::vector<view::ParamView> param_views;
  std::vector<std::size_t> view_order;
  std::vector<std::string> view_names;               // listed views, in view order
  std::vector<std::vector<std::size_t>> view_params;  // per listed view, knob order
  std::unordered_map<std::string, std::size_t> view_by_address;

  // Menu lists.
  std::vector<std::string> set_names;  // sorted; "<empty>" first once loaded
  std::vector<std::string> patcher_names;
  std::vector<std::string> preset_names;
  std::vector<std::string> user_view_list;
  std::vector<std::string> param_instance_names;
  std::vector<std::string> dataref_instance_names;
  std::vector<std::pair<std::size_t, std::size_t>> param_instances;    // (position, runner index)
  std::vector<std::pair<std::size_t, std::size_t>> dataref_instances;  // (position, runner index)

  std::optional<CrashedApp> crashed_app;  // once set, stays set
  std::optional<std::string> runner_version;
  std::optional<std::string> package_version;
  std::vector<std::string> data_files;      // sorted file names of the data-file folder
  std::vector<std::string> data_file_menu;  // "(empty)" + data_files
  Popup popup;
  userview::UserViewMap user_views;  // by view number; a view's index is its position

  std::array<float, 2> meter_levels{0, 0};   // smoothed levels of the volume overlay
  std::optional<ShownScreen> shown_screen;  // last announced under "/vornctl/show/"
  double cpu_load = 100.0;                  // percent
  std::size_t bar = 1, beat = 1;
  double beat_fraction = 1.0;                      // tick / ticks per beat
  std::pair<float, float> time_signature{4.0f, 4.0f};  // beats per bar, beat type
  float bpm = 100.0f;
  float bpm_step = 1.0f;  // 5.0 while the coarse tempo mode is held
  bool load_initial = true;
  bool initial_sent = false;
  bool quit = false;  // set on launch; ends the main loop
  bool full_capabilities;
  bool rolling = false;
  bool sync = true;
  bool jack_rolling = false;

 private:
  bool routes_knobs_to_controller() const;
};

}  // namespace controller
