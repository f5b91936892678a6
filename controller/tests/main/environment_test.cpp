/*
 * Tests the expansion of a leading home prefix, the variables prepare_environment sets, and where
 * home_directory finds the home directory.
 */
#include "main/startup/environment.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "program_runner.hpp"

namespace {

TEST(ExpandHome, OnlyALeadingTildeSlash) {
  struct Case {
    const char* path;
    const char* home;
    const char* expanded;
  };
  // Only a leading "~/" is replaced. A trailing slash in home is not doubled, an empty home leaves
  // a relative path, and "~/" alone gives home without its slash. A bare "~", "~user" or a tilde
  // elsewhere stays as given.
  constexpr Case CASES[] = {
      {"~/cfg.json", "/data/UserData/", "/data/UserData/cfg.json"},
      {"~/cfg.json", "/home/u", "/home/u/cfg.json"},
      {"~/cfg.json", "", "cfg.json"},
      {"~/", "/home/u", "/home/u"},
      {"~", "/home/u", "~"},
      {"/etc/~/cfg.json", "/home/u", "/etc/~/cfg.json"},
      {"a~/cfg.json", "/home/u", "a~/cfg.json"},
      {"~user/cfg.json", "/home/u", "~user/cfg.json"},
      {"", "/home/u", ""},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(std::string(c.path) + " with home " + c.home);
    EXPECT_EQ(app::expand_home(c.path, c.home), c.expanded);
  }
}

TEST(Environment, HomeOnlyWhenUnsetTmpdirAlways) {
  test::ScopedEnv userdata("VORNZORP_USERDATA_DIR", nullptr);
  test::ScopedEnv tmp("TMPDIR", "/tmp/elsewhere");
  {
    test::ScopedEnv home("HOME", nullptr);
    // With HOME unset, prepare_environment sets it to the user data path, and TMPDIR becomes that
    // path's Scratch directory even though it was already set.
    app::prepare_environment();
    EXPECT_STREQ(getenv("HOME"), "/data/UserData/");
    EXPECT_STREQ(getenv("TMPDIR"), "/data/UserData/Scratch/");
    EXPECT_EQ(app::home_directory(), "/data/UserData/");
  }
  {
    test::ScopedEnv home("HOME", "");
    // An empty HOME counts as set and is kept as it is.
    app::prepare_environment();
    EXPECT_STREQ(getenv("HOME"), "");
    EXPECT_EQ(app::home_directory(), "");
  }
}

TEST(Environment, HomeFromTheUserDatabaseWhenUnset) {
  test::ScopedEnv home("HOME", nullptr);
  passwd* entry = getpwuid(getuid());
  ASSERT_NE(entry, nullptr);
  // Without prepare_environment, an unset HOME falls back to the user database entry for this
  // user.
  EXPECT_EQ(app::home_directory(), entry->pw_dir);
}

}  // namespace
