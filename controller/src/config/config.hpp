// The user's settings file: the Config record, its strict reader and its writer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "config/json_tree.hpp"

namespace config {

struct Config {
  uint8_t volume = 178;
  std::optional<uint16_t> oscport = 2345;         // absent: the user supplies 2345
  std::optional<uint8_t> param_step_detents = 1;  // absent: the user supplies 1

  friend bool operator==(const Config&, const Config&) = default;

  // Never fails and never reports: a missing, unreadable or invalid file gives the default
  // record.
  static Config read_or_default(const std::filesystem::path& path);
};

inline constexpr uint16_t DEFAULT_OSC_PORT = 2345;
inline constexpr uint8_t DEFAULT_PARAM_STEP_DETENTS = 1;

// One Config from JSON text: an object with a required "volume" and optional "oscport" and
// "param_step_detents" (missing or null means absent), or the array of the three values.
std::variant<Config, JsonError> parse_config(std::string_view text);

// The written form: pretty JSON, keys in field order, absent values as null, no final newline.
std::string to_text(const Config& config);

// Writes the file atomically (temporary file in the same folder, then rename), so a crash
// never leaves the settings half written. Failures are reported only through the return value.
bool write(const std::filesystem::path& path, const Config& config);

}  // namespace config
