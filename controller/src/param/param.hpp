// One runner parameter of one patcher instance, as the controller keeps it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "midi/device_protocol.hpp"

namespace param {

// Normalized knob step of a parameter without its own step; changed over OSC.
inline double GLOBAL_DELTA = 0.01;
// Knob detents per parameter step, >= 1; set once from the configuration before parameters
// are built.
inline double STEPPED_DETENT_MUL = 1.0;

struct Number {
  double value = 0, min = 0, max = 1;
  std::optional<int64_t> steps;
};
struct Bool {
  bool value = false;
};
struct Enum {
  std::vector<std::string> values;
  std::size_t selected = 0;  // position in values
};
using ParamDetail = std::variant<Number, Bool, Enum>;

struct Param {
  std::string full_path;
  std::string normalized_path;  // full_path + "/normalized"
  std::string name;             // below the instance's "params"; may contain "/"
  ParamDetail detail;
  std::optional<std::string> display_name;
  nlohmann::json meta;  // null when the entry has none
  std::size_t instance = 0;  // runner index of the instance
  uint64_t index = 0;        // the runner's parameter index
  double normalized = 0;     // 0..1
  std::optional<double> delta;  // own knob step in normalized units; none = GLOBAL_DELTA
  bool delta_from_meta = false;
  std::optional<int64_t> display_order;
  // Normalized value last reported by the runner, with its arrival time.
  std::optional<std::pair<double, std::chrono::steady_clock::time_point>> pending;
  midi::Rgb knob_colour{};  // grey level of its knob LED
};

}  // namespace param
