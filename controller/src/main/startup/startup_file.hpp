// Locating, reading and parsing the startup file.
#pragma once

#include <string>
#include <variant>

#include "config/startup.hpp"

namespace app {

// Resolves the path (links followed), reads the file and parses it. Throws SetupError "to
// parse startup file path" (a missing file included) or "Unable to read startup file" (also
// for anything but a regular file of at most util::MAX_FILE_BYTES); a file that is not a
// valid StartupConfig gives its parse error.
std::variant<config::StartupConfig, config::JsonError> read_startup_file(const std::string& path);

}  // namespace app
