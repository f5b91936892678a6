#include "util/syslog.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <regex>

#include "syslog_sink.hpp"
#include "temp_dir.hpp"

namespace {

using namespace std::chrono_literals;

TEST(SyslogFormat, PriorityTimestampIdentityPid) {
  struct Case {
    util::Severity severity;
    const char* priority;
  };
  constexpr Case CASES[] = {{util::Severity::Info, "<14>"},
                            {util::Severity::Warning, "<12>"},
                            {util::Severity::Error, "<11>"}};
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.priority);
    std::string line = util::format_syslog(c.severity, "jackd", 4242, "hello world");
    EXPECT_TRUE(std::regex_match(
        line, std::regex(std::string("^") + c.priority +
                         R"([A-Z][a-z]{2} [ 1-3]\d \d\d:\d\d:\d\d jackd\[4242\]: hello world$)")))
        << line;
  }
}

TEST(Syslog, DeliversToTheSocketOverride) {
  testkit::TempDir dir;
  testkit::SyslogSink sink(dir.path());
  setenv("VORNZORP_SYSLOG_SOCKET", sink.path().c_str(), 1);
  std::error_code error;
  auto log = util::Syslog::open("fx", 77, error);
  unsetenv("VORNZORP_SYSLOG_SOCKET");
  ASSERT_TRUE(log) << error.message();

  log->warning("could not get requested capabilites");
  auto got = sink.wait_for_text("could not get requested capabilites", 2s);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->identity, "fx");
  EXPECT_EQ(got->pid, 77);
  EXPECT_EQ(got->facility(), 1);
  EXPECT_EQ(got->severity(), 4);
}

TEST(Syslog, OpenFailsWithoutAListener) {
  testkit::TempDir dir;
  setenv("VORNZORP_SYSLOG_SOCKET", dir.file("nobody").c_str(), 1);
  std::error_code error;
  EXPECT_FALSE(util::Syslog::open("x", 1, error));
  EXPECT_TRUE(error);
  unsetenv("VORNZORP_SYSLOG_SOCKET");
}

}  // namespace
