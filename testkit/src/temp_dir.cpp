// Temporary test folders.
#include "temp_dir.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace testkit {

// mkdtemp fills in the six trailing X characters in place, so it needs a writable, NUL-terminated
// copy of the pattern rather than the string's own buffer.
TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/vorn-test-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
  path_ = buffer.data();
}

// The error_code overload keeps a removal failure from throwing out of the destructor.
TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& contents,
                           bool executable) const {
  std::string path = file(name);
  // Names with slashes, such as "bin/tool", get their intermediate folders created first.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
  if (executable) ::chmod(path.c_str(), 0755);
  return path;
}

}  // namespace testkit
