// Metadata of tree entries and the unsigned keys of the runner's tree.
#include "util/contents_meta.hpp"

#include <gtest/gtest.h>

#include "util/parse_index.hpp"

namespace {

using nlohmann::json;

// parse_contents_meta parses the string stored at meta.VALUE as JSON. A VALUE that is already an
// object, a missing VALUE, a non-object meta, a non-object entry, or text that is not JSON all
// give nullopt.
TEST(ContentsMeta, ParsesTheTextUnderMetaValue) {
  struct Case {
    const char* entry;
    std::optional<json> meta;
  };
  const Case cases[] = {
      {R"({"meta":{"VALUE":"{\"hidden\":true}"}})", json{{"hidden", true}}},
      {R"({"meta":{"VALUE":"3"}})", json(3)},
      {R"({"meta":{"VALUE":"{not json"}})", std::nullopt},
      {R"({"meta":{"VALUE":{"hidden":true}}})", std::nullopt},
      {R"({"meta":{}})", std::nullopt},
      {R"({"meta":"x"})", std::nullopt},
      {R"({})", std::nullopt},
      {R"([])", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(util::parse_contents_meta(json::parse(c.entry)), c.meta);
  }
}

// parse_index accepts decimal digits with at most one leading plus, up to UINT64_MAX. One past it
// overflows to nullopt, as do a lone sign, a minus, leading spaces, and trailing letters.
TEST(ParseIndex, ReadsUnsignedDecimalsWithAnOptionalPlus) {
  struct Case {
    const char* text;
    std::optional<uint64_t> value;
  };
  const Case cases[] = {
      {"0", 0},
      {"+1", 1},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"-1", std::nullopt},
      {"1a", std::nullopt},
      {"control", std::nullopt},
      {" 1", std::nullopt},
      {"++1", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(util::parse_index(c.text), c.value);
  }
}

}  // namespace
