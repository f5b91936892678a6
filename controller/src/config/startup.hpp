// The startup file: which JACK server and which companion programs to start.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "config/json_tree.hpp"

namespace config {

struct StartupProcess {
  std::string cmd;                               // a path, or a name looked up in PATH
  std::optional<std::vector<std::string>> args;  // absent: no arguments

  friend bool operator==(const StartupProcess&, const StartupProcess&) = default;
};

struct StartupConfig {
  std::optional<StartupProcess> jack;               // absent: no JACK server is started
  std::optional<std::vector<StartupProcess>> apps;  // absent: no companion programs

  friend bool operator==(const StartupConfig&, const StartupConfig&) = default;
};

// One StartupConfig from JSON text, with the same strict record rules as the settings file.
std::variant<StartupConfig, JsonError> parse_startup(std::string_view text);

}  // namespace config
