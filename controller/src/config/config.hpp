// The user's settings file and the startup file: records and their strict readers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace config {

struct Config {
  uint8_t volume = 178;
  std::optional<uint16_t> oscport = 2345;
  std::optional<uint8_t> param_step_detents = 1;

  friend bool operator==(const Config&, const Config&) = default;

  // Never fails: a missing, unreadable or invalid file gives the default record.
  static Config read_or_default(const std::filesystem::path& path);
};

inline constexpr uint16_t DEFAULT_OSC_PORT = 2345;
inline constexpr uint8_t DEFAULT_PARAM_STEP_DETENTS = 1;

// The written form: pretty JSON, keys in field order, absent values as null, no final newline.
std::string to_text(const Config& config);

// Writes the file atomically (temporary file in the same folder, then rename). Failures are
// reported only through the return value.
bool write(const std::filesystem::path& path, const Config& config);

}  // namespace config
