// One runner parameter of one patcher instance, as the controller keeps it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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
  std::optional<int64_t> steps = std::nullopt;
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
  nlohmann::json meta;          // null when the entry has none
  std::size_t instance = 0;     // runner index of the instance
  uint64_t index = 0;           // the runner's parameter index
  double normalized = 0;        // 0..1
  std::optional<double> delta;  // own knob step in normalized units; none = GLOBAL_DELTA
  bool delta_from_meta = false;
  std::optional<int64_t> display_order;
  // Normalized value last reported by the runner, with its arrival time.
  std::optional<std::pair<double, std::chrono::steady_clock::time_point>> pending;
  midi::Rgb knob_colour{};  // grey level of its knob LED

  // The parameters of one instance (runner index `instance`) from its "params" tree entry,
  // ascending by runner index; none when any of them is malformed.
  static std::optional<std::vector<Param>> parse_all(std::size_t instance,
                                                     const nlohmann::json& entry);
  // Appends the parameters below item (groups are walked recursively, keys in ascending
  // order); false when the tree is malformed.
  static bool get_all(std::size_t instance, const nlohmann::json& item, std::vector<Param>& list);

  bool is_number() const { return std::holds_alternative<Number>(detail); }
  // The value as the parameter pages show it: "0.500", "on", or the selected text.
  std::string render_value() const;
  // A text value from the runner: a bool's "1"/other, an enumeration's value text.
  void update_s(std::string_view text);
  // Stores new metadata (re-reading a metadata step); true when the hidden state changed.
  bool set_meta(nlohmann::json new_meta);
  bool hidden() const;
  bool visible() const { return !hidden(); }
  // A normalized value reported by the runner: colours the knob at once; the knob code
  // adopts it as `normalized` once it has rested.
  void set_norm_pending(
      double value, std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
};

// The grey of a knob LED for a normalized value: 10 at 0 rising to 255 at 1.
midi::Rgb knob_colour(double normalized);

// The own knob step that metadata gives: its numeric "delta", bounded to 0..1.
std::optional<double> meta_delta(const nlohmann::json& meta);

// The position of the first parameter of the instance (runner index) with that name.
std::optional<std::size_t> find_by_name(std::span<const Param> params, std::size_t instance,
                                        std::string_view name);

}  // namespace param
