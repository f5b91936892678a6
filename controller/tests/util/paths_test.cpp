/*
 * Checks that each util::paths getter returns its device path when its environment variable is
 * unset or empty, and otherwise the variable's value. Directory getters add a trailing slash where
 * it is missing, and scratch_dir appends "Scratch/" to the user-data directory. runner_port takes
 * its variable only as a valid port number, falling back to 5678 for 0, values above 65535, signs,
 * and trailing letters.
 */
#include "util/paths.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <string>

namespace {

// Per getter: its variable, the expected result when unset or empty, the value to set, and the
// expected result with that value.
struct Case {
  const char* variable;
  std::function<std::string()> get;
  const char* device_path;
  const char* override_value;
  const char* overridden;
};

// "/tmp/u/", already ending in a slash, gets no second one. The version file and datafiles_dir
// keep the value exactly as given.
const Case CASES[] = {
    {"VORNZORP_SYSLOG_SOCKET", util::paths::syslog_socket, "/dev/log", "/tmp/t/log", "/tmp/t/log"},
    {"VORNZORP_USERDATA_DIR", util::paths::userdata_dir, "/data/UserData/", "/tmp/u", "/tmp/u/"},
    {"VORNZORP_USERDATA_DIR", util::paths::scratch_dir, "/data/UserData/Scratch/", "/tmp/u/",
     "/tmp/u/Scratch/"},
    {"VORNZORP_LIB_DIR", util::paths::lib_dir, "/data/UserData/vorn/lib/", "/tmp/l", "/tmp/l/"},
    {"VORNZORP_PACKAGE_VERSION_FILE", util::paths::package_version_file,
     "/data/UserData/vorn/share/zorududariroruz/package-version.txt", "/tmp/v.txt", "/tmp/v.txt"},
    {"VORNZORP_DATAFILES_DIR", util::paths::datafiles_dir,
     "/data/UserData/Documents/vorn/datafiles", "/tmp/d", "/tmp/d"},
};

TEST(Paths, DevicePathUnlessOverridden) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.variable);
    // Every case ends with its variable unset, so later cases and tests see the device defaults.
    unsetenv(c.variable);
    EXPECT_EQ(c.get(), c.device_path);
    setenv(c.variable, "", 1);
    EXPECT_EQ(c.get(), c.device_path);
    setenv(c.variable, c.override_value, 1);
    EXPECT_EQ(c.get(), c.overridden);
    unsetenv(c.variable);
  }
}

TEST(Paths, RunnerPortUnlessOverriddenByAPortNumber) {
  struct PortCase {
    const char* value;
    uint16_t port;
  };
  const PortCase PORT_CASES[] = {{"", 5678},      {"6001", 6001}, {"0", 5678},
                                 {"65536", 5678}, {"12x", 5678},  {"-1", 5678}};
  unsetenv("VORNZORP_RUNNER_PORT");
  EXPECT_EQ(util::paths::runner_port(), 5678);
  for (const PortCase& c : PORT_CASES) {
    SCOPED_TRACE(c.value);
    setenv("VORNZORP_RUNNER_PORT", c.value, 1);
    EXPECT_EQ(util::paths::runner_port(), c.port);
  }
  unsetenv("VORNZORP_RUNNER_PORT");
}

}  // namespace
