// The startup file as the program reads it before anything is started.
#include "main/startup/startup_file.hpp"

#include <filesystem>

#include "main/startup/setup_error.hpp"
#include "util/file.hpp"

namespace app {

std::variant<config::StartupConfig, config::JsonError> read_startup_file(const std::string& path) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::canonical(path, error);
  if (error) throw SetupError("to parse startup file path: " + error.message());
  std::optional<std::string> text = util::read_file(resolved, error);
  if (!text) throw SetupError("Unable to read startup file: " + error.message());
  return config::parse_startup(*text);
}

}  // namespace app
