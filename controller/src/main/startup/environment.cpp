// HOME, TMPDIR and the expansion of "~/".
#include "main/startup/environment.hpp"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

#include "main/startup/setup_error.hpp"
#include "util/paths.hpp"

namespace app {

void prepare_environment() {
  // Only an absent HOME is replaced; an empty one is kept. TMPDIR is always overwritten.
  if (!::getenv("HOME")) ::setenv("HOME", util::paths::userdata_dir().c_str(), 1);
  ::setenv("TMPDIR", util::paths::scratch_dir().c_str(), 1);
}

std::string home_directory() {
  if (const char* home = ::getenv("HOME")) return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when it knows no limit; 16384 bytes are used then.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r returns 0 with found null when there is no entry, so both are checked.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir) {
    return found->pw_dir;
  }
  throw SetupError("to get home directory");
}

std::string expand_home(const std::string& path, const std::string& home) {
  // "~" alone and "~user/..." are returned unchanged.
  if (path.size() < 2 || path.compare(0, 2, "~/") != 0) return path;
  std::string rest = path.substr(2);
  if (rest.empty()) return home;
  // Joined as paths are: an absolute rest stands alone, an empty home adds nothing.
  if (home.empty() || rest.front() == '/') return rest;
  // Example: home "/root/" or "/root" with rest "a" both give "/root/a".
  return home.back() == '/' ? home + rest : home + "/" + rest;
}

}  // namespace app
