// Reading the control events the way both machines use them: steps of one encoder as a
// delta, knob steps and touches, button presses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <variant>

#include "controller/event.hpp"

namespace controller::input {

// -1 for a StepDown and +1 for a StepUp of `encoder`; none for anything else.
inline std::optional<int64_t> step_of(const Event& event, uint8_t encoder) {
  if (auto* down = std::get_if<ev::StepDown>(&event); down && down->encoder == encoder) return -1;
  if (auto* up = std::get_if<ev::StepUp>(&event); up && up->encoder == encoder) return +1;
  return std::nullopt;
}
inline std::optional<int64_t> jog_step(const Event& event) {
  return step_of(event, JOG_ENCODER);
}
inline std::optional<int64_t> volume_step(const Event& event) {
  return step_of(event, VOLUME_ENCODER);
}

struct KnobStep {
  uint8_t knob;  // 0..7
  int64_t delta;
};
inline std::optional<KnobStep> knob_step(const Event& event) {
  if (auto* down = std::get_if<ev::StepDown>(&event); down && down->encoder < KNOB_COUNT) {
    return KnobStep{down->encoder, -1};
  }
  if (auto* up = std::get_if<ev::StepUp>(&event); up && up->encoder < KNOB_COUNT) {
    return KnobStep{up->encoder, +1};
  }
  return std::nullopt;
}

// The parameter index of `knob` on `page` (knob + 8 x page). A page so far out that the index
// would wrap around gives the largest index, which names no parameter.
inline std::size_t paged_knob(uint8_t knob, std::size_t page) {
  constexpr std::size_t LAST = std::numeric_limits<std::size_t>::max();
  if (page > (LAST - knob) / KNOB_COUNT) return LAST;
  return knob + KNOB_COUNT * page;
}

inline std::optional<uint8_t> touch(const Event& event) {
  if (auto* t = std::get_if<ev::Touch>(&event)) return t->touch;
  return std::nullopt;
}
// The knob (0..7) whose touch sensor was touched.
inline std::optional<uint8_t> knob_touch(const Event& event) {
  auto t = touch(event);
  return t && *t < KNOB_COUNT ? t : std::nullopt;
}

inline bool pressed(const Event& event, Button button) {
  auto* down = std::get_if<ev::ButtonDown>(&event);
  return down && down->button == button;
}
inline bool released(const Event& event, Button button) {
  auto* up = std::get_if<ev::ButtonUp>(&event);
  return up && up->button == button;
}

}  // namespace controller::input
