// The top machine: splash, start-up and power menus, volume overlay, popup, crash, launch,
// power-down and the battery reports.
#include "controller/top/top_machine.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "machine_helpers.hpp"

namespace controller::top {
namespace {

using namespace controller::testing;

// One table case: a machine is built in `from` with a fresh CommonContext, optionally changed by
// `tweak`, then given every event in order; the test expects the state `to`, exactly `cmds` in
// queue order, and for `moved` the result of the last event only.
struct Row {
  std::string name;
  TopState from;
  std::vector<Event> events;
  TopState to;
  std::vector<Cmd> cmds;
  bool moved = true;  // whether the last event took a transition
  // Left null, the default context is used; otherwise it runs on the context before the machine is
  // built, so the machine starts with the changed values.
  std::function<void(CommonContext&)> tweak = nullptr;
};

// With this set, back in the power menu takes no transition, while a select on reload still moves
// to Running and queues ReloadSet.
void crashed_apps(CommonContext& c) {
  c.apps_running = false;
}
// Presets the three battery values so that equal reports queue nothing: with this set,
// PluggedChanged{true}, LowBatteryChanged{true} and ChargeChanged{57} queue no command, while
// PluggedChanged{false} still queues SetPlugged{false}.
void battery_known(CommonContext& c) {
  c.plugged = 1;
  c.low_battery = true;
  c.charge = 57;
}

// Built once on the first call as a function-local static and handed out by reference. Each row
// gets its own machine, so rows don't depend on each other or on their order. In the two
// clamped-jog rows the last jog leaves the index where it is and still counts as a transition, for
// example StartupMenu{1} plus jog_up stays StartupMenu{1} with moved true.
const std::vector<Row>& rows() {
  // One case a row, wider than the column limit.
  // clang-format off
  static const std::vector<Row> ROWS = {
      // Rows shared by every state.
      {"power during the splash opens the start-up menu", Splash{}, {power()}, StartupMenu{0}, {cmd::DeviceCommand{2}}},
      {"power while running opens the power menu", Running{}, {power()}, PowerMenu{0}, {cmd::DeviceCommand{2}}},
      {"power in the power menu resets its selection", PowerMenu{3}, {power()}, PowerMenu{0}, {cmd::DeviceCommand{2}}},
      {"power while crashed selects power down", Crashed{}, {power()}, PowerMenu{1}, {cmd::DeviceCommand{2}}},
      {"power-off request while running", Running{}, {power_off()}, PoweringDown{}, {cmd::DeviceCommand{5}}},
      {"power-off request while powering down", PoweringDown{}, {power_off()}, PoweringDown{}, {cmd::DeviceCommand{5}}},
      {"a companion program ended", Volume{}, {ev::ChildExited{}}, Crashed{}, {}},
      {"show power", Running{}, {show(Screen::Power)}, PowerMenu{0}, {cmd::ResetMeters{}}},
      {"show volume", Splash{}, {show(Screen::Volume)}, Volume{}, {}},
      {"show main while crashed", Crashed{}, {show(Screen::Main)}, Running{}, {cmd::ResetMeters{}}},
      {"show a screen while running stays running", Running{}, {show(Screen::About)}, Running{}, {cmd::ResetMeters{}}},
      {"show a screen from the launch state", Launching{}, {show(Screen::Status)}, Running{}, {cmd::ResetMeters{}}},

      // Battery reports only queue commands.
      {"first plugged report is always passed on", Running{}, {ev::PluggedChanged{false}}, Running{}, {cmd::SetPlugged{false}}, false},
      {"plugged report equal to the known state", Running{}, {ev::PluggedChanged{true}}, Running{}, {}, false, battery_known},
      {"plugged report that differs", Splash{}, {ev::PluggedChanged{false}}, Splash{}, {cmd::SetPlugged{false}}, false, battery_known},
      {"low battery reported", Running{}, {ev::LowBatteryChanged{true}}, Running{}, {cmd::SetLowBattery{true}}, false},
      {"low battery unchanged", Running{}, {ev::LowBatteryChanged{true}}, Running{}, {}, false, battery_known},
      {"a report before the first was carried out queues again", Running{}, {ev::LowBatteryChanged{true}, ev::LowBatteryChanged{true}}, Running{},
       {cmd::SetLowBattery{true}, cmd::SetLowBattery{true}}, false},
      {"charge changed", Popup{}, {ev::ChargeChanged{80}}, Popup{}, {cmd::SetCharge{80}}, false},
      {"charge unchanged", Popup{}, {ev::ChargeChanged{57}}, Popup{}, {}, false, battery_known},

      // Splash.
      {"splash ends by itself", Splash{}, {ev::SplashDone{}}, Running{}, {}},
      {"select closes the splash", Splash{}, {select()}, Running{}, {}},
      {"back closes the splash", Splash{}, {back()}, Running{}, {}},
      {"a knob touch closes the splash", Splash{}, {touch(4)}, Running{}, {}},
      {"a jog touch closes the splash", Splash{}, {touch(9)}, Running{}, {}},
      {"a volume touch opens the overlay", Splash{}, {touch(8)}, Volume{}, {}},
      {"a volume step opens the overlay", Splash{}, {volume_down()}, Volume{}, {cmd::OffsetVolume{-1}}},
      {"the jog does not close the splash", Splash{}, {jog_up()}, Splash{}, {}, false},

      // Start-up menu.
      {"start-up rows stop at load empty", StartupMenu{0}, {jog_up(), jog_up()}, StartupMenu{1}, {}},
      {"start-up rows stop at load initial", StartupMenu{1}, {jog_down(), jog_down()}, StartupMenu{0}, {}},
      {"select closes the start-up menu", StartupMenu{1}, {select()}, Running{}, {}},
      {"back loads the initial set", StartupMenu{1}, {back()}, Running{}, {cmd::LoadInitialSet{}}},
      {"power, then select", Splash{}, {power(), select()}, Running{}, {cmd::DeviceCommand{2}}},
      {"power, then back", Splash{}, {power(), back()}, Running{}, {cmd::DeviceCommand{2}, cmd::LoadInitialSet{}}},

      // Running and the overlays.
      {"a popup is shown while running", Running{}, {ev::PopupShown{}}, Popup{}, {}},
      {"a volume touch while running", Running{}, {touch(8)}, Volume{}, {}},
      {"a volume step while running", Running{}, {volume_up()}, Volume{}, {cmd::OffsetVolume{+1}}},
      {"knobs are the screen machine's", Running{}, {knob_up(3), select(), back()}, Running{}, {}, false},
      {"volume steps in the overlay", Volume{}, {volume_up(), volume_down()}, Volume{}, {cmd::OffsetVolume{+1}, cmd::OffsetVolume{-1}}},
      {"back closes the overlay", Volume{}, {back()}, Running{}, {cmd::ResetMeters{}}},
      {"a knob touch closes the overlay", Volume{}, {touch(3)}, Running{}, {cmd::ResetMeters{}}},
      {"a volume touch keeps the overlay", Volume{}, {touch(8)}, Volume{}, {}, false},
      {"a page request closes the overlay", Volume{}, {ev::ViewPage{1}}, Running{}, {cmd::ResetMeters{}}},
      {"select keeps the overlay", Volume{}, {select()}, Volume{}, {}, false},
      {"the popup expires", Popup{}, {ev::PopupExpired{}}, Running{}, {}},
      {"a jog touch closes the popup", Popup{}, {touch(9)}, Running{}, {}},
      {"a knob touch keeps the popup", Popup{}, {touch(2)}, Popup{}, {}, false},
      {"a popup request outside running is not shown", PowerMenu{2}, {ev::PopupShown{}}, PowerMenu{2}, {}, false},

      // Power menu.
      {"power menu rows stop at midi reset", PowerMenu{3}, {jog_up(), jog_up()}, PowerMenu{4}, {}},
      {"power menu rows stop at launch", PowerMenu{1}, {jog_down(), jog_down()}, PowerMenu{0}, {}},
      {"launch", PowerMenu{0}, {select()}, Launching{}, {}},
      {"power down", PowerMenu{1}, {select()}, PoweringDown{}, {}},
      {"clear graph", PowerMenu{2}, {select()}, Running{}, {cmd::ClearSet{}}},
      {"reload graph", PowerMenu{3}, {select()}, Running{}, {cmd::ReloadSet{}}},
      {"midi reset", PowerMenu{4}, {select()}, Running{}, {cmd::MidiReset{}}},
      {"back closes the power menu", PowerMenu{2}, {back()}, Running{}, {}},
      {"back is ignored once a companion has ended", PowerMenu{2}, {back()}, PowerMenu{2}, {}, false, crashed_apps},
      {"reload still works once a companion has ended", PowerMenu{3}, {select()}, Running{}, {cmd::ReloadSet{}}, true, crashed_apps},

      // States left only through the shared rows.
      {"crashed ignores the controls", Crashed{}, {select(), back(), touch(9), volume_up()}, Crashed{}, {}, false},
      {"powering down ignores the controls", PoweringDown{}, {back(), ev::SplashDone{}}, PoweringDown{}, {}, false},
  };
  // clang-format on
  return ROWS;
}

// Runs every row with SCOPED_TRACE naming it, so a failure report shows which case broke while the
// loop goes on to the rest.
TEST(TopMachine, FollowsEveryRowOfItsTable) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    // A new channel for each row keeps commands queued by one row out of the next row's drain.
    auto [tx, rx] = cmd_channel();
    CommonContext common;
    if (row.tweak) row.tweak(common);
    // The machine starts directly in `row.from`, so a row tests one state's handling without
    // driving the machine there first.
    StateMachine machine(Context{tx, common}, row.from);
    // Only the last event's result is kept: the "knobs" row ends with back, which takes no
    // transition, so it expects false even though the events before it were passed as well.
    bool moved = false;
    for (const Event& e : row.events) moved = machine.process_event(e);
    EXPECT_EQ(machine.state, row.to);
    // The channel is drained once after all events, so a command queued by an early event is
    // compared in order with the later ones; the repeated low-battery row relies on this to see
    // two SetLowBattery commands.
    EXPECT_EQ(drain(rx), row.cmds);
    EXPECT_EQ(moved, row.moved);
  }
}

}  // namespace
}  // namespace controller::top
