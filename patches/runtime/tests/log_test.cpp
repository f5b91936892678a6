// The built-in logger's output and the growable text behind it.
#include "runtime/log.hpp"

#include <gtest/gtest.h>

#include "runtime/string.hpp"

namespace {

// capture is a plain function with no state of its own, so what the logger handed it is kept in
// these two globals for the test to read after log returns.
VORN::LogLevel last_level;
std::string last_message;
void capture(VORN::LogLevel level, const char* message) {
  last_level = level;
  last_message = message;
}

TEST(LoggerImpl, WritesPrefixTabMessageAndTwoLineFeeds) {
  struct Case {
    VORN::LogLevel level;
    const char* expected;
  };
  // Each line is the bracketed level name, a tab, the message and two line feeds; for example,
  // Warning with "x" gives "[WARNING]\tx\n\n".
  constexpr Case CASES[] = {{VORN::Info, "[INFO]\tx\n\n"},
                            {VORN::Warning, "[WARNING]\tx\n\n"},
                            {VORN::Error, "[ERROR]\tx\n\n"}};
  VORN::LoggerImpl logger;
  for (auto c : CASES) {
    // The expected text labels any failure, so the level that went wrong shows in the report.
    SCOPED_TRACE(c.expected);
    // Capture starts afresh for each case because GetCapturedStdout ends the capture it reads.
    testing::internal::CaptureStdout();
    logger.log(c.level, "x");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
  }
}

TEST(LoggerImpl, CallbackTakesTheMessageInstead) {
  VORN::LoggerImpl logger;
  logger.setLoggerOutputCallback(capture);
  testing::internal::CaptureStdout();
  logger.log(VORN::Warning, "careful");
  // While a callback is set, nothing reaches stdout; the callback alone gets the level and text.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(last_level, VORN::Warning);
  EXPECT_EQ(last_message, "careful");

  // Setting the callback to nullptr brings back the printed format.
  logger.setLoggerOutputCallback(nullptr);
  testing::internal::CaptureStdout();
  logger.log(VORN::Info, "back");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[INFO]\tback\n\n");
}

TEST(Console, StartsAtTheInternalLogger) {
  EXPECT_EQ(VORN::console, &VORN::internalLogger);
}

TEST(String, GrowsByDoublingFromSixteen) {
  VORN::String s;
  // The starting capacity of 16 is too small for 20 characters, so it doubles once to 32.
  s.append("abcdefghijklmnopqrst");  // 20 characters
  EXPECT_EQ(s.len(), 20u);
  EXPECT_EQ(s.cap(), 32u);
  EXPECT_STREQ(s.c_str(), "abcdefghijklmnopqrst");
  // Adding 12 gives 20 + 12 = 32, which equals the capacity of 32, so it doubles again to 64.
  s.append("0123456789ab");  // 32: capacity must stay above the length
  EXPECT_EQ(s.len(), 32u);
  EXPECT_EQ(s.cap(), 64u);
  // Nine characters fit in the starting 16, so no growth happens.
  VORN::String prefix("[WARNING]");
  EXPECT_EQ(prefix.cap(), 16u);
}

}  // namespace
