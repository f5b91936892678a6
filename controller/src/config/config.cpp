// Reading and writing the settings file.
#include "config/config.hpp"

#include <sys/stat.h>

#include <iostream>

#include "config/record_reader.hpp"
#include "util/file.hpp"

namespace config {

// Any syntax or limit error from parse_json is returned as it is. Otherwise record_fields accepts
// an object or a three-element array in field order. Each Invalid thrown while reading fields is
// caught below and turned into a line and column through error_at.
std::variant<Config, JsonError> parse_config(std::string_view text) {
  auto tree = parse_json(text);
  if (auto* error = std::get_if<JsonError>(&tree)) return *error;
  const JsonValue& root = std::get<JsonValue>(tree);
  try {
    auto [volume, oscport, detents] = detail::record_fields<3>(
        root, "struct Config", {"volume", "oscport", "param_step_detents"});
    if (!volume) detail::missing_field(root, "volume");
    Config config;
    // A negative value, or one above 255, fails as "invalid value"; a float, string or other kind
    // fails as "invalid type". Either way the error points at where that value ended.
    config.volume = static_cast<uint8_t>(detail::read_unsigned(*volume, 255, "u8"));
    // The resets are needed because Config starts with oscport 2345 and detents 1, and a missing
    // or null field must read as absent. For example, {"volume": 10} gives volume 10 with both
    // optionals empty.
    config.oscport.reset();
    config.param_step_detents.reset();
    if (detail::given(oscport)) {
      config.oscport = static_cast<uint16_t>(detail::read_unsigned(*oscport, 65535, "u16"));
    }
    if (detail::given(detents)) {
      config.param_step_detents = static_cast<uint8_t>(detail::read_unsigned(*detents, 255, "u8"));
    }
    return config;
  } catch (const detail::Invalid& invalid) {
    return error_at(text, invalid.offset, invalid.message);
  }
}

// A failed stat, such as for a missing file, gives the defaults. The size check applies only to
// regular files, so other kinds of entry go straight to read_file.
Config Config::read_or_default(const std::filesystem::path& path) {
  struct stat entry {};
  if (::stat(path.c_str(), &entry) != 0) return Config{};
  // Not even read when it is too long to be one.
  if (S_ISREG(entry.st_mode) && static_cast<std::size_t>(entry.st_size) > MAX_JSON_BYTES) {
    std::cerr << "ignored the settings file " << path.string() << ": document of " << entry.st_size
              << " bytes, more than " << MAX_JSON_BYTES << std::endl;
    return Config{};
  }
  std::error_code error;
  std::optional<std::string> text = util::read_file(path, error);
  if (!text) return Config{};
  auto parsed = parse_config(*text);
  if (auto* config = std::get_if<Config>(&parsed)) return *config;
  // Only refusals for size or depth are reported. Syntax, type and range errors fall silently to
  // the defaults.
  if (const JsonError& refused = std::get<JsonError>(parsed); refused.beyond_limits) {
    std::cerr << "ignored the settings file " << path.string() << ": " << refused.to_string()
              << std::endl;
  }
  return Config{};
}

// std::to_string promotes the uint8_t values to int, so they print as digits. For example, {178,
// empty, 1} is written as volume 178, oscport null and param_step_detents 1, each on its own
// indented line.
std::string to_text(const Config& config) {
  auto number = [](const auto& value) -> std::string {
    return value ? std::to_string(*value) : "null";
  };
  return "{\n  \"volume\": " + std::to_string(config.volume) +
         ",\n  \"oscport\": " + number(config.oscport) +
         ",\n  \"param_step_detents\": " + number(config.param_step_detents) + "\n}";
}

// The error code from write_file_atomically is dropped; callers see only the bool.
bool write(const std::filesystem::path& path, const Config& config) {
  std::error_code error;
  return util::write_file_atomically(path, to_text(config), error);
}

}  // namespace config
