// The top machine: everything that can take the display away from the screen machine
// (splash, start-up and power menus, volume overlay, popups, crash, launch, power-down) and
// the battery notices.
#pragma once

#include <cstddef>
#include <optional>
#include <variant>

#include "controller/context.hpp"
#include "controller/event.hpp"

namespace controller::top {

// Power menu rows: "Launch Zorp", "Power Down", "Clear Graph", "Reload Graph", "MIDI Reset".
enum PowerRow : std::size_t { LaunchRow, PowerDownRow, ClearRow, ReloadRow, MidiResetRow };
inline constexpr std::size_t POWER_MENU_ROWS = 5;
// Start-up menu rows: "Load Initial", "Load Empty".
inline constexpr std::size_t STARTUP_MENU_ROWS = 2;

struct Crashed {
  bool operator==(const Crashed&) const = default;
};
struct Splash {
  bool operator==(const Splash&) const = default;
};
struct Launching {
  bool operator==(const Launching&) const = default;
};
struct Running {
  bool operator==(const Running&) const = default;
};
struct Popup {
  bool operator==(const Popup&) const = default;
};
struct PowerMenu {
  std::size_t selection = 0;
  bool operator==(const PowerMenu&) const = default;
};
struct PoweringDown {
  bool operator==(const PoweringDown&) const = default;
};
struct StartupMenu {
  std::size_t selection = 0;
  bool operator==(const StartupMenu&) const = default;
};
struct Volume {
  bool operator==(const Volume&) const = default;
};

using TopState = std::variant<Crashed, Splash, Launching, Running, Popup, PowerMenu, PoweringDown,
                              StartupMenu, Volume>;

class StateMachine {
 public:
  StateMachine() = default;
  StateMachine(Context context, TopState state)
      : context(std::move(context)), state(std::move(state)) {}

  // True when the machine took a transition (also one to the state it was in, or one that
  // only moves the selection); false when it ignored the event. The new state is `state`.
  bool process_event(const Event& event);

  Context context;
  TopState state = Splash{};

 private:
  std::optional<TopState> common(const Event& event);
  void send(Cmd command) const { context.cmd_tx.send(std::move(command)); }
};

}  // namespace controller::top

namespace controller {
using top::TopState;
}
