// Reading parameter views and their parameter references.
#include "view/param_view.hpp"

#include <gtest/gtest.h>

namespace view {
namespace {

// parse_param_s splits at the first colon. The part before must be an unsigned index, with an
// optional plus, and the name runs to the next colon, if any, and may be empty. A missing colon, a
// non-digit index, an empty index or a minus gives nullopt.
TEST(ParseParamS, ReadsAnInstanceIndexAndAName) {
  struct Case {
    const char* text;
    std::optional<ParamRef> ref;
  };
  const Case cases[] = {
      {"3:gain", ParamRef{3, "gain"}}, {"3:a:b", ParamRef{3, "a"}},
      {"+3:", ParamRef{3, ""}},        {"3", std::nullopt},
      {"x:gain", std::nullopt},        {":gain", std::nullopt},
      {"-1:gain", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParamView::parse_param_s(c.text), c.ref);
  }
}

// parse_all keeps only CONTENTS entries with a numeric key, a name and params that all parse. One
// bad reference drops the whole view ("Bad"), and an object without CONTENTS yields no views.
TEST(ParamViewParse, SkipsViewsThatDoNotRead) {
  const auto reply = nlohmann::json::parse(R"({"CONTENTS":{
      "0":{"CONTENTS":{"name":{"VALUE":"Mix"},"params":{"VALUE":["0:gain","1:osc/freq"]}}},
      "1":{"CONTENTS":{"name":{"VALUE":"Bad"},"params":{"VALUE":["0:gain","oops"]}}},
      "x":{"CONTENTS":{"name":{"VALUE":"Key"},"params":{"VALUE":[]}}},
      "2":{}}})");
  const auto views = ParamView::parse_all(reply);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].name, "Mix");
  EXPECT_EQ(views[0].index, 0u);
  EXPECT_EQ(views[0].params, (std::vector<ParamRef>{{0, "gain"}, {1, "osc/freq"}}));
  EXPECT_TRUE(ParamView::parse_all(nlohmann::json::object()).empty());
}

}  // namespace
}  // namespace view
