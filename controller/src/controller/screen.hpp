// The screens that can be requested over OSC and announced under "/vornctl/show/".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace controller {

// Enumerators are numbered from 0 in declaration order, and screen_info uses that number as an
// index into SCREENS. The order here must therefore match the table's rows one for one.
enum class Screen : uint8_t {
  Power,
  Volume,
  Main,
  GraphLoad,
  GraphPreset,
  GraphPresetLoad,
  GraphPresetOverwrite,
  GraphPresetInitial,
  GraphPresetDelete,
  DeviceParam,
  DeviceData,
  DeviceLoad,
  DeviceParamDisplay,  // instance position, page
  DeviceDataDisplay,   // instance position
  DeviceDataLoad,      // instance position, data reference index
  ParamView,
  ParamViewDisplay,  // view position, page
  UserView,
  UserViewDisplay,  // user-view position
  Transport,
  TransportTempo,
  About,
  Status,
};

// Must equal the number of enumerators, 23. A shorter initializer list below would still compile,
// leaving value-initialized rows (Screen::Power, empty address, 0) at the end.
inline constexpr std::size_t SCREEN_COUNT = 23;

// A table row tying a screen to its OSC address and to how many unsigned arguments a request for
// it carries.
struct ScreenInfo {
  Screen screen;
  // Each view points at a string literal with static storage, so it stays valid for the whole
  // program.
  std::string_view address;
  uint8_t arg_count;  // unsigned arguments the address carries (0..2)
};

// Row i must describe the enumerator whose value is i. Neither screen_info nor anything else here
// checks this.
inline constexpr std::array<ScreenInfo, SCREEN_COUNT> SCREENS{{
    {Screen::Power, "/vornctl/show/power", 0},
    {Screen::Volume, "/vornctl/show/volume", 0},
    {Screen::Main, "/vornctl/show/main", 0},
    {Screen::GraphLoad, "/vornctl/show/graph/load", 0},
    {Screen::GraphPreset, "/vornctl/show/graph/preset", 0},
    {Screen::GraphPresetLoad, "/vornctl/show/graph/preset/load", 0},
    {Screen::GraphPresetOverwrite, "/vornctl/show/graph/preset/overwrite", 0},
    {Screen::GraphPresetInitial, "/vornctl/show/graph/preset/initial", 0},
    {Screen::GraphPresetDelete, "/vornctl/show/graph/preset/delete", 0},
    {Screen::DeviceParam, "/vornctl/show/device/param", 0},
    {Screen::DeviceData, "/vornctl/show/device/data", 0},
    {Screen::DeviceLoad, "/vornctl/show/device/load", 0},
    {Screen::DeviceParamDisplay, "/vornctl/show/device/param/display", 2},
    {Screen::DeviceDataDisplay, "/vornctl/show/device/data/display", 1},
    {Screen::DeviceDataLoad, "/vornctl/show/device/data/load", 2},
    {Screen::ParamView, "/vornctl/show/paramview", 0},
    {Screen::ParamViewDisplay, "/vornctl/show/paramview/display", 2},
    {Screen::UserView, "/vornctl/show/userview", 0},
    {Screen::UserViewDisplay, "/vornctl/show/userview/display", 1},
    {Screen::Transport, "/vornctl/show/transport", 0},
    {Screen::TransportTempo, "/vornctl/show/transport/tempo", 0},
    {Screen::About, "/vornctl/show/about", 0},
    {Screen::Status, "/vornctl/show/status", 0},
}};

// Constant-time lookup by the enumerator's value. For example, Screen::Main has value 2, so it
// gives row 2, "/vornctl/show/main".
constexpr const ScreenInfo& screen_info(Screen screen) {
  return SCREENS[static_cast<std::size_t>(screen)];
}

// Linear, exact, case-sensitive match over all 23 addresses; the first match wins. A prefix such
// as "/vornctl/show/graph" or an address with a trailing slash matches nothing and gives nullopt.
constexpr std::optional<Screen> screen_from_address(std::string_view address) {
  for (const ScreenInfo& info : SCREENS) {
    if (info.address == address) return info.screen;
  }
  return std::nullopt;
}

// A screen with its arguments, as drawn and as announced; arguments a screen does not take
// are 0.
struct ShownScreen {
  // Main with both arguments 0 is what a default-constructed value shows.
  Screen screen = Screen::Main;
  std::size_t arg0 = 0;
  std::size_t arg1 = 0;

  // Memberwise comparison: two shown screens differ if the screen or either argument differs.
  friend bool operator==(const ShownScreen&, const ShownScreen&) = default;
};

}  // namespace controller
