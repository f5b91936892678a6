// The controller state: one object, owned by the main task behind one lock, made of records
// (the runner model, the parameter views, the menus' lists, the transport, what the device
// shows, the user views, both machines with their command queue, the session) that the
// commands, handlers and screens reach through its accessors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <jack/types.h>

#include <boost/asio/awaitable.hpp>

#include "config/config.hpp"
#include "controller/cmd.hpp"
#include "controller/context.hpp"
#include "controller/draw_top.hpp"
#include "controller/event.hpp"
#include "controller/instance_model.hpp"
#include "controller/osc_sink.hpp"
#include "controller/popup.hpp"
#include "controller/screen.hpp"
#include "controller/screen_machine.hpp"
#include "controller/state_records.hpp"
#include "controller/top/top_machine.hpp"
#include "midi/device_tx.hpp"
#include "midi/leds.hpp"
#include "param/param.hpp"
#include "patcher/patcher_inst.hpp"
#include "rt/shared.hpp"
#include "userview/user_views.hpp"
#include "userview/view_data.hpp"
#include "view/param_view.hpp"

namespace controller {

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
  // (none: no layer). Refreshes the menus' user_view_list and, when the set of views changed,
  // the machines' view count; true then (the caller posts UserViewsChanged).
  bool update_userview_layer(const std::string& key, std::optional<uint64_t> previous_view,
                             const std::optional<userview::ViewData>& data);

  // Copies the JACK figures of the "zorp-control" client once per frame; `transport` is none
  // when the query failed (the transport fields keep their values).
  void update_jack(float cpu_load_percent, const std::optional<TransportReading>& transport) {
    transport_.update(cpu_load_percent, transport);
  }

  // Stores the sending half of a new runner connection, dropping the previous one.
  void set_ws(std::shared_ptr<OscSink> sink) { ws_tx_ = std::move(sink); }
  // True once a runner connection has been stored.
  bool has_ws() const { return ws_tx_ != nullptr; }
  // Sends one OSC packet to the runner and waits until it has gone out. False when there is
  // no connection yet (the packet is dropped), the packet is empty (util::osc_packet refused
  // a non-finite number) or the send failed.
  boost::asio::awaitable<bool> send_osc(std::span<const char> packet);

  // The machines' shared context (both copies are equal).
  const CommonContext& common() const { return machines_.screen_machine.context.common; }
  // Changes the context: `change` edits a copy of the screen machine's, which is then stored
  // into both machines.
  template <typename F>
  void update_common(F&& change) {
    CommonContext updated = common().clone();
    change(updated);
    set_common(std::move(updated));
  }
  // Stores `context` into both machines.
  void set_common(CommonContext context);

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

  // Setters of the runner's names (called with the lock held); each posts its Event.
  void set_set_current_name(std::optional<std::string> name);
  // Sorted by bytes, "<empty>" in front; updates `set_count`.
  void set_set_names(std::vector<std::string> names);
  // "initial" first, then without case; updates `preset_count`.
  void set_set_preset_names(std::vector<std::string> names);
  // Rebuilds the views' `view_names`, `view_params` and the context's `view_pages` from
  // `param_views` (adding a "Default" view of every visible parameter when there are none).
  void update_views(CommonContext& context);

  // The records the state is made of; each piece takes the ones it reads or changes.
  InstanceModel& model() { return model_; }
  const InstanceModel& model() const { return model_; }
  ParamViews& views() { return views_; }
  const ParamViews& views() const { return views_; }
  Menus& menus() { return menus_; }
  const Menus& menus() const { return menus_; }
  TransportFigures& transport() { return transport_; }
  const TransportFigures& transport() const { return transport_; }
  DeviceDisplay& device() { return device_; }
  const DeviceDisplay& device() const { return device_; }
  userview::UserViewMap& user_views() { return user_views_; }  // by view number; index = position
  const userview::UserViewMap& user_views() const { return user_views_; }
  Machines& machines() { return machines_; }
  const Machines& machines() const { return machines_; }
  Session& session() { return session_; }
  const Session& session() const { return session_; }
  config::Config& config() { return config_; }
  const config::Config& config() const { return config_; }
  rt::Shared& shared() { return shared_; }  // volume byte, knob routing flag, meter peaks

 private:
  bool routes_knobs_to_controller() const;

  rt::Shared& shared_;
  std::filesystem::path config_path_;
  config::Config config_;
  Machines machines_;
  std::shared_ptr<OscSink> ws_tx_;  // none until the runner link has connected
  DeviceDisplay device_;
  InstanceModel model_;
  ParamViews views_;
  Menus menus_;
  userview::UserViewMap user_views_;
  TransportFigures transport_;
  Session session_;
};

}  // namespace controller
