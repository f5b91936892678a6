// Every input of the two state machines: buttons, encoders, touches, screen requests and
// notices that the model, the battery, a companion program or the display loop raise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>

#include "controller/screen.hpp"

namespace controller {

enum class Button : uint8_t {
  Select,    // jog wheel press, Control Change 3
  Back,      // Control Change 51
  PowerOff,  // power-off request in the device's status message
  Power,     // power button in the device's status message
};

// Encoders as numbered in StepDown/StepUp: 0..7 the parameter knobs (CC 71..78).
inline constexpr uint8_t KNOB_COUNT = 8;
inline constexpr uint8_t VOLUME_ENCODER = 9;  // CC 79
inline constexpr uint8_t JOG_ENCODER = 10;    // CC 14
// Touch sensors as numbered in Touch: 0..7 the parameter knobs.
inline constexpr uint8_t VOLUME_TOUCH = 8;
inline constexpr uint8_t JOG_TOUCH = 9;

namespace ev {

struct Show {
  Screen screen = Screen::Main;
  std::size_t arg0 = 0;  // as the screen needs them, unbounded
  std::size_t arg1 = 0;
  bool operator==(const Show&) const = default;
};
struct ButtonDown {
  Button button;
  bool operator==(const ButtonDown&) const = default;
};
struct ButtonUp {
  Button button;
  bool operator==(const ButtonUp&) const = default;
};
struct StepDown {
  uint8_t encoder;
  bool operator==(const StepDown&) const = default;
};
struct StepUp {
  uint8_t encoder;
  bool operator==(const StepUp&) const = default;
};
struct Touch {
  uint8_t touch;
  bool operator==(const Touch&) const = default;
};
struct ParamsChanged {
  bool operator==(const ParamsChanged&) const = default;
};
struct DatarefValueChanged {
  bool operator==(const DatarefValueChanged&) const = default;
};
struct DatarefMetaChanged {
  bool operator==(const DatarefMetaChanged&) const = default;
};
struct UserViewsChanged {
  bool operator==(const UserViewsChanged&) const = default;
};
struct SetNamesChanged {
  bool operator==(const SetNamesChanged&) const = default;
};
struct PresetNamesChanged {
  bool operator==(const PresetNamesChanged&) const = default;
};
struct PatchersChanged {
  bool operator==(const PatchersChanged&) const = default;
};
struct CurrentSetChanged {
  bool operator==(const CurrentSetChanged&) const = default;
};
struct PresetLoaded {
  bool operator==(const PresetLoaded&) const = default;
};
struct ParamViewsChanged {
  bool operator==(const ParamViewsChanged&) const = default;
};
struct ChildExited {
  bool operator==(const ChildExited&) const = default;
};
struct PopupShown {
  bool operator==(const PopupShown&) const = default;
};
struct PopupExpired {
  bool operator==(const PopupExpired&) const = default;
};
struct PluggedChanged {
  bool plugged;
  bool operator==(const PluggedChanged&) const = default;
};
struct LowBatteryChanged {
  bool low;
  bool operator==(const LowBatteryChanged&) const = default;
};
struct ChargeChanged {
  uint8_t percent;
  bool operator==(const ChargeChanged&) const = default;
};
struct SplashDone {
  bool operator==(const SplashDone&) const = default;
};  // the splash has been shown for its time
struct ViewPage {
  std::size_t page;
  bool operator==(const ViewPage&) const = default;
};

}  // namespace ev

// A small value: copied freely.
using Event = std::variant<
    ev::Show, ev::ButtonDown, ev::ButtonUp, ev::StepDown, ev::StepUp, ev::Touch, ev::ParamsChanged,
    ev::DatarefValueChanged, ev::DatarefMetaChanged, ev::UserViewsChanged, ev::SetNamesChanged,
    ev::PresetNamesChanged, ev::PatchersChanged, ev::CurrentSetChanged, ev::PresetLoaded,
    ev::ParamViewsChanged, ev::ChildExited, ev::PopupShown, ev::PopupExpired, ev::PluggedChanged,
    ev::LowBatteryChanged, ev::ChargeChanged, ev::SplashDone, ev::ViewPage>;

}  // namespace controller
