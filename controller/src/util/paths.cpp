// Fixed device paths with their test overrides.
#include "util/paths.hpp"

#include <charconv>
#include <cstdlib>

namespace util::paths {
namespace {

// A variable that is unset and one set to the empty string both give the fallback; any other value
// is used as it stands.
std::string from_env(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

// Folder paths are joined by plain concatenation, so they keep their final "/".
std::string as_folder(std::string path) {
  // The path is never empty here, since from_env returns either a non-empty value or one of the
  // non-empty fallbacks in this file.
  if (path.back() != '/') path += '/';
  return path;
}

}  // namespace

std::string syslog_socket() {
  return from_env("VORNZORP_SYSLOG_SOCKET", "/dev/log");
}

std::string userdata_dir() {
  return as_folder(from_env("VORNZORP_USERDATA_DIR", "/data/UserData/"));
}

std::string scratch_dir() {
  // Relies on userdata_dir ending in "/": VORNZORP_USERDATA_DIR=/tmp/u gives "/tmp/u/Scratch/".
  return userdata_dir() + "Scratch/";
}

std::string lib_dir() {
  return as_folder(from_env("VORNZORP_LIB_DIR", "/data/UserData/vorn/lib/"));
}

std::string package_version_file() {
  return from_env("VORNZORP_PACKAGE_VERSION_FILE",
                  "/data/UserData/vorn/share/zorududariroruz/package-version.txt");
}

std::string datafiles_dir() {
  return from_env("VORNZORP_DATAFILES_DIR", "/data/UserData/Documents/vorn/datafiles");
}

uint16_t runner_port() {
  constexpr uint16_t DEVICE_PORT = 5678;
  const std::string text = from_env("VORNZORP_RUNNER_PORT", "");
  unsigned port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  // An unset variable gives "", which from_chars rejects, so the device port is used; "0",
  // "70000", "+80" and "80x" also fall back, while "8080" gives 8080.
  if (error != std::errc{} || end != text.data() + text.size() || port == 0 || port > 65535) {
    return DEVICE_PORT;
  }
  return uint16_t(port);
}

}  // namespace util::paths
