// Shorthands for feeding the state machines in tests.
#pragma once

#include <vector>

#include "controller/cmd.hpp"
#include "controller/event.hpp"

namespace controller::testing {

// Each helper builds one Event the way the device would report it. The step helpers name their
// encoder by JOG_ENCODER, by VOLUME_ENCODER, or by the raw knob number passed in.
inline Event jog_up() {
  return ev::StepUp{JOG_ENCODER};
}
inline Event jog_down() {
  return ev::StepDown{JOG_ENCODER};
}
inline Event volume_up() {
  return ev::StepUp{VOLUME_ENCODER};
}
inline Event volume_down() {
  return ev::StepDown{VOLUME_ENCODER};
}
inline Event knob_up(uint8_t k) {
  return ev::StepUp{k};
}
inline Event knob_down(uint8_t k) {
  return ev::StepDown{k};
}
inline Event select() {
  return ev::ButtonDown{Button::Select};
}
inline Event select_up() {
  return ev::ButtonUp{Button::Select};
}
inline Event back() {
  return ev::ButtonDown{Button::Back};
}
inline Event power() {
  return ev::ButtonDown{Button::Power};
}
inline Event power_off() {
  return ev::ButtonDown{Button::PowerOff};
}
inline Event touch(uint8_t t) {
  return ev::Touch{t};
}
// Both list positions default to 0, so `show(s)` asks for the first entry of screen `s`.
inline Event show(Screen s, std::size_t a = 0, std::size_t b = 0) {
  return ev::Show{s, a, b};
}

// Pulls commands until try_recv comes back empty. The vector keeps them in the order they were
// queued, and the channel is left empty for the next check.
inline std::vector<Cmd> drain(CmdRx& rx) {
  std::vector<Cmd> out;
  while (auto c = rx.try_recv()) out.push_back(*c);
  return out;
}

}  // namespace controller::testing
