/*
 * Checks that the startup file parser turns JSON text into a StartupConfig, holding one server
 * process and a list of companion processes, or into a JsonError with a message, line and column.
 * Each test passes raw text to config::parse_startup and looks at the variant it returns. The
 * parsed helper turns the error branch into a test failure so that equality checks still run.
 */
#include "config/startup.hpp"

#include <gtest/gtest.h>

namespace {

using config::JsonError;
using config::StartupConfig;
using config::StartupProcess;

// On a JsonError the failure is recorded with the error's text and an empty config is returned, so
// the caller's EXPECT_EQ still runs and shows the mismatch instead of the test stopping.
StartupConfig parsed(const char* text) {
  auto result = config::parse_startup(text);
  if (auto* error = std::get_if<JsonError>(&result)) {
    ADD_FAILURE() << error->to_string();
    return {};
  }
  return std::get<StartupConfig>(result);
}

TEST(StartupFile, ReadsServerAndCompanions) {
  StartupConfig expected{StartupProcess{"jackd", std::vector<std::string>{"-d", "dummy"}},
                         std::vector<StartupProcess>{{"/usr/bin/foo", std::nullopt},
                                                     {"bar", std::vector<std::string>{}}}};
  // Unknown keys such as "other" are ignored. A companion without "args" gets std::nullopt, while
  // "args": [] gives an empty list, and the expected value keeps the two apart.
  EXPECT_EQ(parsed(R"({"jack":{"cmd":"jackd","args":["-d","dummy"]},
                       "apps":[{"cmd":"/usr/bin/foo"},{"cmd":"bar","args":[]}],
                       "other":1})"),
            expected);
  // The same config in positional form: first the server as [cmd, args], then the companions, each
  // either an array whose null stands for no argument list or an object.
  EXPECT_EQ(parsed(R"([["jackd",["-d","dummy"]],[["/usr/bin/foo",null],{"cmd":"bar","args":[]}]])"),
            expected);
}

TEST(StartupFile, EmptyOrNullStartsNothing) {
  EXPECT_EQ(parsed("{}"), StartupConfig{});
  EXPECT_EQ(parsed(R"({"jack":null})"), StartupConfig{});
  EXPECT_EQ(parsed(R"({"jack":null,"apps":null})"), StartupConfig{});
}

TEST(StartupFile, ErrorsNameTheProblemAndItsPosition) {
  struct Case {
    const char* text;
    const char* message;
    std::size_t line;
  };
  const Case CASES[] = {
      {"{\n  \"apps\": [{\"args\": []}]\n}", "missing field `cmd`", 2},
      {"{\n\"jack\": {\"cmd\": \"j\", \"args\": [1]}}",
       "invalid type: integer `1`, expected a string", 2},
      {"{\"jack\": {\"cmd\": \"a\"},\n \"jack\": null}", "duplicate field `jack`", 2},
      {"[1]", "invalid length 1, expected struct StartupConfig with 2 elements", 1},
      {"\"x\"", "invalid type: string \"x\", expected struct StartupConfig", 1},
      {"{\"apps\": {}}", "invalid type: map, expected a sequence", 1},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.text);
    auto result = config::parse_startup(c.text);
    ASSERT_TRUE(std::holds_alternative<JsonError>(result));
    const JsonError& error = std::get<JsonError>(result);
    EXPECT_EQ(error.message, c.message);
    EXPECT_EQ(error.line, c.line);
    EXPECT_GE(error.column, 1u);
  }
}

TEST(StartupFile, SyntaxErrorsCarryLineAndColumn) {
  auto result = config::parse_startup("{\n  \"jack\": {\"cmd\": \"x\",}\n}");
  ASSERT_TRUE(std::holds_alternative<JsonError>(result));
  const JsonError& error = std::get<JsonError>(result);
  EXPECT_EQ(error.line, 2u);
  EXPECT_EQ(error.column, 23u);
  EXPECT_NE(error.to_string().find("at line 2 column 23"), std::string::npos) << error.to_string();
}

}  // namespace
