/*
 * Checks util::format_syslog's line layout and util::Syslog delivery to a socket named by
 * VORNZORP_SYSLOG_SOCKET, using testkit::SyslogSink as the listener. The failure case points the
 * variable at a path where nothing listens.
 */
#include "util/syslog.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <chrono>

#include "syslog_sink.hpp"
#include "temp_dir.hpp"

namespace {

using namespace std::chrono_literals;

// Priority is facility × 8 + severity. With facility 1 that is 8 plus 6 for Info, 4 for Warning
// and 3 for Error, giving 14, 12 and 11.
TEST(SyslogFormat, PriorityTimestampIdentityPid) {
  struct Case {
    util::Severity severity;
    int priority;
  };
  constexpr Case CASES[] = {
      {util::Severity::Info, 14}, {util::Severity::Warning, 12}, {util::Severity::Error, 11}};
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.priority);
    std::string line = util::format_syslog(c.severity, "jackd", 4242, "hello: world");
    EXPECT_EQ(line.rfind("<" + std::to_string(c.priority) + ">", 0), 0u) << line;
    auto parsed = testkit::parse_syslog(line);
    ASSERT_TRUE(parsed) << line;
    EXPECT_EQ(parsed->priority, c.priority);
    EXPECT_EQ(parsed->identity, "jackd");
    EXPECT_EQ(parsed->pid, 4242);
    EXPECT_EQ(parsed->text, "hello: world");
    // "Mmm dd hh:mm:ss", the day padded with a space.
    const std::string& stamp = parsed->timestamp;
    EXPECT_TRUE(std::isupper(stamp[0]) && std::islower(stamp[1]) && std::islower(stamp[2]));
    // Index 4 is the day's tens digit, or a space for days below 10. Indices 3, 6, 9 and 12 are
    // the two spaces and two colons of "Mmm dd hh:mm:ss".
    EXPECT_TRUE(stamp[4] == ' ' || std::isdigit(stamp[4]));
    std::string separators{stamp[3], stamp[6], stamp[9], stamp[12]};
    EXPECT_EQ(separators, "  ::") << stamp;
  }
}

TEST(Syslog, DeliversToTheSocketOverride) {
  testkit::TempDir dir;
  testkit::SyslogSink sink(dir.path());
  setenv("VORNZORP_SYSLOG_SOCKET", sink.path().c_str(), 1);
  std::error_code error;
  auto log = util::Syslog::open("fx", 77, error);
  // The variable is unset before anything is logged, and delivery still reaches the sink, so the
  // socket path is taken at open.
  unsetenv("VORNZORP_SYSLOG_SOCKET");
  ASSERT_TRUE(log) << error.message();

  log->warning("could not get requested capabilites");
  auto got = sink.wait_for_text("could not get requested capabilites", 2s);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->identity, "fx");
  EXPECT_EQ(got->pid, 77);
  // Facility 1 and severity 4 together make priority 12 for a warning, as in the format test.
  EXPECT_EQ(got->facility(), 1);
  EXPECT_EQ(got->severity(), 4);
}

// Opening a path where no socket listens returns no Syslog and sets the error.
TEST(Syslog, OpenFailsWithoutAListener) {
  testkit::TempDir dir;
  setenv("VORNZORP_SYSLOG_SOCKET", dir.file("nobody").c_str(), 1);
  std::error_code error;
  EXPECT_FALSE(util::Syslog::open("x", 1, error));
  EXPECT_TRUE(error);
  unsetenv("VORNZORP_SYSLOG_SOCKET");
}

}  // namespace
