// JSON from outside: limits on size and depth, each refusal one line, and what stays readable.
#include "util/outside_json.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using nlohmann::json;

// Arrays nested `depth` levels deep: "[[...]]".
std::string nested(std::size_t depth) {
  // For example, nested(2) is "[[]]", so the text is always 2 × depth bytes.
  return std::string(depth, '[') + std::string(depth, ']');
}

// Runs f and returns what it wrote to standard error.
template <typename F>
std::string stderr_of(F&& f) {
  // Only what f writes between the start and end of the capture is returned.
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

// With limits {64, 3}, text of up to 64 bytes and 3 levels reads. By default a repeated key keeps
// its last value, and surrounding whitespace is allowed. Malformed text, trailing data, empty
// text, and out-of-range or non-finite numbers give nullopt without writing anything to standard
// error.
TEST(OutsideJson, ReadsWhatIsWithinTheLimits) {
  const util::JsonLimits limits{64, 3};
  struct Case {
    std::string text;
    std::optional<json> value;
  };
  const Case cases[] = {
      {R"({"hidden":true})", json{{"hidden", true}}},
      {R"({"a":[[1]]})", json{{"a", json::array({json::array({1})})}}},
      {R"({"a":1,"a":2})", json{{"a", 2}}},
      {" 3 ", json(3)},
      {"{not json", std::nullopt},
      {"1 2", std::nullopt},
      {"", std::nullopt},
      // No number read is NaN or infinite: beyond a double, the whole text does not read.
      {R"({"a":1e999})", std::nullopt},
      {"[-1e400]", std::nullopt},
      {"NaN", std::nullopt},
      {"-Infinity", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<json> value;
    EXPECT_EQ(stderr_of([&] { value = util::read_outside_json(c.text, limits, "in a test"); }), "");
    EXPECT_EQ(value, c.value);
  }
}

// With RepeatedKeys::Refused, the same key twice in one object fails, but the same key in an
// object and its child object still reads.
TEST(OutsideJson, RefusesARepeatedKeyWhenAsked) {
  EXPECT_FALSE(util::read_outside_json(R"({"a":1,"a":2})", util::META_JSON, "in a test",
                                       util::RepeatedKeys::Refused));
  EXPECT_EQ(util::read_outside_json(R"({"a":{"a":1}})", util::META_JSON, "in a test",
                                    util::RepeatedKeys::Refused),
            (json{{"a", {{"a", 1}}}}));
}

// Each refusal writes exactly one line naming the context passed in and the limit passed. Depth
// counts arrays and objects alike, wherever the deep branch sits. The byte count is the whole
// text: 65 spaces plus "1" gives 66. Unclosed text under REPLY_JSON is still reported for depth.
TEST(OutsideJson, RefusesTextBeyondItsLimitsWithOneLine) {
  struct Case {
    std::string text;
    util::JsonLimits limits;
    std::string line;
  };
  const Case cases[] = {
      {nested(4), {64, 3}, "refused JSON in a test: nested deeper than 3 levels\n"},
      {"[" + nested(3) + ",1]", {64, 3}, "refused JSON in a test: nested deeper than 3 levels\n"},
      {"{\"a\":" + nested(3) + "}",
       {64, 3},
       "refused JSON in a test: nested deeper than 3 levels\n"},
      {std::string(65, ' ') + "1", {64, 3}, "refused JSON in a test: 66 bytes, more than 64\n"},
      {nested(100000), util::META_JSON, "refused JSON in a test: 200000 bytes, more than 65536\n"},
      {nested(100000), util::NOTIFICATION_JSON,
       "refused JSON in a test: nested deeper than 128 levels\n"},
      {"{\"a\":" + nested(100000), util::REPLY_JSON,
       "refused JSON in a test: nested deeper than 128 levels\n"},
  };
  for (const Case& c : cases) {
    // Only the first 16 characters are traced, keeping failures for the 100000-level texts short.
    SCOPED_TRACE(c.text.substr(0, 16));
    std::optional<json> value;
    EXPECT_EQ(stderr_of([&] { value = util::read_outside_json(c.text, c.limits, "in a test"); }),
              c.line);
    EXPECT_FALSE(value);
  }
  // Exactly 128 levels (256 bytes) still reads under META_JSON.
  EXPECT_TRUE(util::read_outside_json(nested(128), util::META_JSON, "in a test"));
}

}  // namespace
