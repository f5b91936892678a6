// The top machine's transitions: the rows every state shares, then one function per state.
#include "controller/top/top_machine.hpp"

#include <algorithm>

#include "controller/input.hpp"
#include "midi/device_protocol.hpp"

namespace controller::top {

namespace {

using input::jog_step;
using input::pressed;
using input::touch;
using input::volume_step;

using Next = std::optional<TopState>;

// Any positive delta moves one row down and any other delta one row up, clamped to 0..rows-1: a
// jog of +3 on row 0 of the five-row power menu lands on row 1, and a jog of -2 on row 0 stays on
// 0.
std::size_t menu_step(std::size_t selection, int64_t delta, std::size_t rows) {
  if (delta > 0) return std::min(selection + 1, rows - 1);
  return selection == 0 ? 0 : selection - 1;
}

// One event applied to one top state; none when the state ignores it.
struct Step {
  // Built afresh for each event by process_event and visited over the current state; it holds only
  // references, so it must not outlive that call.
  const Context& context;
  const Event& e;

  void send(Cmd command) const { context.cmd_tx.send(std::move(command)); }

  // Ending the splash, Select, Back, or touching a knob or the jog all lead to Running; touching
  // or turning the volume opens the overlay, and a turn also queues the offset.
  Next operator()(const Splash&) const {
    if (std::holds_alternative<ev::SplashDone>(e)) return Running{};
    if (pressed(e, Button::Select) || pressed(e, Button::Back)) return Running{};
    if (auto t = touch(e)) {
      if (*t == VOLUME_TOUCH) return Volume{};
      if (*t < KNOB_COUNT || *t == JOG_TOUCH) return Running{};
    }
    if (auto d = volume_step(e)) {
      send(cmd::OffsetVolume{*d});
      return Volume{};
    }
    return std::nullopt;
  }

  // The selection only moves with the jog; Select leaves without a command whatever the row, and
  // Back queues LoadInitialSet before leaving.
  Next operator()(const StartupMenu& s) const {
    if (auto d = jog_step(e)) return StartupMenu{menu_step(s.selection, *d, STARTUP_MENU_ROWS)};
    if (pressed(e, Button::Select)) return Running{};
    if (pressed(e, Button::Back)) {
      send(cmd::LoadInitialSet{});
      return Running{};
    }
    return std::nullopt;
  }

  Next operator()(const Running&) const {
    if (std::holds_alternative<ev::PopupShown>(e)) return Popup{};
    if (touch(e) == VOLUME_TOUCH) return Volume{};
    if (auto d = volume_step(e)) {
      send(cmd::OffsetVolume{*d});
      return Volume{};
    }
    return std::nullopt;
  }

  // A volume turn returns Volume, so it counts as a transition while staying put; Back, any other
  // touch or a view page change closes the overlay and clears its meters.
  Next operator()(const Volume&) const {
    if (auto d = volume_step(e)) {
      send(cmd::OffsetVolume{*d});
      return Volume{};
    }
    auto t = touch(e);
    if (pressed(e, Button::Back) || (t && *t != VOLUME_TOUCH) ||
        std::holds_alternative<ev::ViewPage>(e)) {
      send(cmd::ResetMeters{});
      return Running{};
    }
    return std::nullopt;
  }

  Next operator()(const Popup&) const {
    if (std::holds_alternative<ev::PopupExpired>(e) || touch(e) == JOG_TOUCH) return Running{};
    return std::nullopt;
  }

  // Back closes the menu only while the companion apps run; otherwise the event is ignored and the
  // menu stays.
  Next operator()(const PowerMenu& s) const {
    if (auto d = jog_step(e)) return PowerMenu{menu_step(s.selection, *d, POWER_MENU_ROWS)};
    if (pressed(e, Button::Back)) {
      if (context.common.apps_running) return Running{};
      return std::nullopt;
    }
    if (!pressed(e, Button::Select)) return std::nullopt;
    // Launch and Power Down only change state here; the other three rows queue their command and
    // go back to Running. A selection outside the five rows is ignored.
    switch (s.selection) {
      case LaunchRow:
        return Launching{};
      case PowerDownRow:
        return PoweringDown{};
      case ClearRow:
        send(cmd::ClearSet{});
        return Running{};
      case ReloadRow:
        send(cmd::ReloadSet{});
        return Running{};
      case MidiResetRow:
        send(cmd::MidiReset{});
        return Running{};
    }
    return std::nullopt;
  }

  // Left only through the rows every state shares.
  Next operator()(const Crashed&) const { return std::nullopt; }
  // These two states react to nothing of their own, so they are left only through the shared rows.
  Next operator()(const Launching&) const { return std::nullopt; }
  Next operator()(const PoweringDown&) const { return std::nullopt; }
};

}  // namespace

// The shared rows run first and win. For example, Power pressed in Volume gives
// PowerMenu{LaunchRow}, and the Volume handler never sees the event. Battery reports return none
// from common, so the state's own handler still gets them.
bool StateMachine::process_event(const Event& event) {
  Next next = common(event);
  if (!next) next = std::visit(Step{context, event}, state);
  if (!next) return false;
  state = std::move(*next);
  return true;
}

// Rows that are the same in every state: the power buttons, a crashed companion, screen
// requests and the battery reports (which only queue commands).
std::optional<TopState> StateMachine::common(const Event& e) {
  const CommonContext& c = context.common;
  if (pressed(e, Button::PowerOff)) {
    send(cmd::DeviceCommand{midi::DEVICE_POWER_OFF});
    return PoweringDown{};
  }
  // The target depends on the state. From Splash it opens the start-up menu on row 0, and from
  // Crashed the power menu on Power Down. Any other state opens the power menu on Launch.
  if (pressed(e, Button::Power)) {
    send(cmd::DeviceCommand{midi::DEVICE_POWER_PRESSED});
    if (std::holds_alternative<Splash>(state)) return StartupMenu{0};
    if (std::holds_alternative<Crashed>(state)) return PowerMenu{PowerDownRow};
    return PowerMenu{LaunchRow};
  }
  if (std::holds_alternative<ev::ChildExited>(e)) return Crashed{};
  // Only a jump to the volume overlay keeps the meters; every other screen resets them first.
  if (auto* show = std::get_if<ev::Show>(&e)) {
    if (show->screen == Screen::Volume) return Volume{};
    send(cmd::ResetMeters{});
    if (show->screen == Screen::Power) return PowerMenu{LaunchRow};
    return Running{};
  }
  // A command is queued only when the report differs from what the context holds. A stored plugged
  // value of 2 sends every report: with 1 stored, a report of true sends nothing, but with 2
  // stored it sends SetPlugged.
  if (auto* report = std::get_if<ev::PluggedChanged>(&e)) {
    if (c.plugged == 2 || c.plugged != (report->plugged ? 1 : 0)) {
      send(cmd::SetPlugged{report->plugged});
    }
  } else if (auto* report = std::get_if<ev::LowBatteryChanged>(&e)) {
    if (report->low != c.low_battery) send(cmd::SetLowBattery{report->low});
  } else if (auto* report = std::get_if<ev::ChargeChanged>(&e)) {
    if (report->percent != c.charge) send(cmd::SetCharge{report->percent});
  }
  return std::nullopt;
}

}  // namespace controller::top
