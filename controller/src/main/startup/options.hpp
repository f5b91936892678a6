// The command line of vornzorpcontrol.
#pragma once

#include <optional>
#include <string>
#include <variant>

namespace app {

inline constexpr const char* PROGRAM_NAME = "vornzorpcontrol";
inline constexpr const char* PROGRAM_VERSION = "0.1.0-beta.29";

struct Args {
  std::string config = "/data/UserData/vorn/config/control.json";
  std::optional<std::string> startup = "/data/UserData/vorn/config/control-startup.json";
};

// The parsed options, or the exit status after help, version or a usage error has been
// printed.
std::variant<Args, int> parse_args(int argc, const char* const* argv);

}  // namespace app
