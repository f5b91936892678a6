// What each read makes of a whole reply: a body that is not JSON, the wrong shape.
#include "oscquery/reads.hpp"

#include <gtest/gtest.h>

#include "testkit/runner_tree.hpp"
#include "testkit/stand_in_runner.hpp"

namespace oscquery {
namespace {

// Runs f and returns what it wrote to standard error.
template <typename F>
std::string stderr_of(F&& f) {
  // Only output written while f runs is captured.
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

TEST(StringRangeReply, ReadsExactlyOneRangeOfStrings) {
  struct Case {
    const char* body;
    std::optional<Names> names;
  };
  // A reply is accepted only with exactly one RANGE element whose VALS are all strings; extra keys
  // such as MIN or TYPE are ignored. A missing or null RANGE gives an empty list. An empty or
  // two-element RANGE, a range with no VALS, a number in VALS, a RANGE object, a top-level array,
  // non-JSON text, or a repeated RANGE or VALS key is refused.
  const Case cases[] = {
      {R"({"RANGE":[{"VALS":["a","b"]}],"TYPE":"s","FULL_PATH":"/x"})", Names{"a", "b"}},
      {R"({"RANGE":[{"VALS":["a"],"MIN":0}]})", Names{"a"}},
      {R"({})", Names{}},
      {R"({"RANGE":null})", Names{}},
      {R"({"RANGE":[]})", std::nullopt},
      {R"({"RANGE":[{"VALS":["a"]},{"VALS":["b"]}]})", std::nullopt},
      {R"({"RANGE":[{}]})", std::nullopt},
      {R"({"RANGE":[{"VALS":["a",1]}]})", std::nullopt},
      {R"({"RANGE":{"VALS":["a"]}})", std::nullopt},
      {R"({"RANGE":[{"VALS":["a"]}],"RANGE":[{"VALS":["b"]}]})", std::nullopt},
      {R"({"RANGE":[{"VALS":["a"],"VALS":["b"]}]})", std::nullopt},
      {R"([{"VALS":["a"]}])", std::nullopt},
      {R"(not json)", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(string_range_from_reply(std::string(c.body)), c.names);
  }
}

TEST(InstancesReply, ReportsAMalformedTree) {
  std::optional<patcher::InstanceMap> result;
  // Text that is not JSON is refused without a log line.
  EXPECT_EQ(stderr_of([&] { result = instances_from_reply("{"); }), "");
  EXPECT_FALSE(result);
  // Valid JSON whose CONTENTS is not an object is refused and logged.
  EXPECT_EQ(stderr_of([&] { result = instances_from_reply(R"({"CONTENTS":3})"); }),
            "err parsing instances\n");
  EXPECT_FALSE(result);
  // An empty CONTENTS object is a valid tree with no instances.
  EXPECT_EQ(stderr_of([&] { result = instances_from_reply(R"({"CONTENTS":{}})"); }), "");
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->empty());
}

TEST(InstancesReply, RefusesMetadataNestedTooDeeplyAndKeepsTheParameter) {
  nlohmann::json root = testkit::StandInRunner::fixture();
  auto& params = root["CONTENTS"]["vorn"]["CONTENTS"]["inst"]["CONTENTS"]["0"]["CONTENTS"]["params"]
                     ["CONTENTS"];
  // 200000 bytes is over the 65536-byte cap on meta text.
  params["calibration"]["CONTENTS"]["meta"]["VALUE"] =
      std::string(100000, '[') + std::string(100000, ']');
  // This meta is 40000 bytes, under the size cap, but its 20000 levels of nesting exceed the
  // 128-level limit.
  params["cutoff"]["CONTENTS"]["meta"] = {
      {"TYPE", "s"}, {"VALUE", std::string(20000, '[') + std::string(20000, ']')}};
  std::optional<patcher::InstanceMap> result;
  // RunnerTree serves the edited tree, and answer() gives the reply for the instances path.
  const Reply reply = *testkit::RunnerTree(std::move(root)).answer(INSTANCES_PATH);
  const std::string log = stderr_of([&] { result = instances_from_reply(reply); });
  EXPECT_EQ(log,
            "refused JSON in a tree entry's meta: 200000 bytes, more than 65536\n"
            "refused JSON in a tree entry's meta: nested deeper than 128 levels\n");
  // Refusing a meta logs one line per parameter but still keeps the parameter with null meta; all
  // 12 fixture parameters survive.
  ASSERT_TRUE(result);
  const auto& voice = result->at(0).params;
  ASSERT_EQ(voice.size(), 12u);
  for (const auto& p : voice) {
    SCOPED_TRACE(p.name);
    EXPECT_TRUE(p.meta.is_null());
  }
}

// Too much nesting in the reply itself refuses the whole reply, not just one entry.
TEST(InstancesReply, RefusesATreeNestedTooDeeply) {
  std::optional<patcher::InstanceMap> result;
  const std::string deep =
      R"({"CONTENTS":{"0":)" + std::string(100000, '[') + std::string(100000, ']') + "}}";
  EXPECT_EQ(stderr_of([&] { result = instances_from_reply(deep); }),
            "refused JSON in a reply: nested deeper than 128 levels\n");
  EXPECT_FALSE(result);
}

TEST(CurrentSetNameReply, AnswersNoCurrentSetForAnythingButAString) {
  struct Case {
    const char* body;
    std::optional<std::optional<std::string>> answer;
  };
  // The outer optional is empty only when the body is not JSON. Any JSON whose VALUE is not a
  // string means there is no current set.
  const Case cases[] = {
      {R"({"VALUE":"live"})", std::optional<std::string>("live")},
      {R"({"VALUE":null})", std::optional<std::string>()},
      {R"({"VALUE":3})", std::optional<std::string>()},
      {R"({})", std::optional<std::string>()},
      {R"([1])", std::optional<std::string>()},
      {R"(<html>)", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(current_set_name_from_reply(std::string(c.body)), c.answer);
  }
}

TEST(ViewsReply, GivesNothingForABodyThatIsNotJson) {
  // A body that is not JSON gives no result.
  EXPECT_FALSE(views_from_reply("not json"));

  std::optional<std::vector<view::ParamView>> result;
  // JSON that holds no views is logged but still gives an empty list, not a failure.
  EXPECT_EQ(stderr_of([&] { result = views_from_reply(R"({"CONTENTS":{"0":{"CONTENTS":{}}}})"); }),
            "failed to parse views\n");
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->empty());
}

TEST(PatcherNamesReply, NeedsEveryCreatedAtText) {
  struct Case {
    const char* body;
    std::optional<Names> names;
  };
  // Names come back in key order (reverb before synth). An entry without CONTENTS is accepted. A
  // CONTENTS that lacks created_at, or has a created_at that is not text, refuses the whole list.
  const Case cases[] = {
      {R"({"CONTENTS":{"synth":{"CONTENTS":{"created_at":{"VALUE":"t1"}}},
                       "reverb":{"CONTENTS":{"created_at":{"VALUE":"t2"}}}}})",
       Names{"reverb", "synth"}},
      {R"({"CONTENTS":{"empty":{}}})", Names{"empty"}},
      {R"({})", Names{}},
      {R"({"CONTENTS":{"synth":{"CONTENTS":{}}}})", std::nullopt},
      {R"({"CONTENTS":{"synth":{"CONTENTS":{"created_at":{"VALUE":1}}}}})", std::nullopt},
      {R"(nope)", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(patcher_names_from_reply(std::string(c.body)), c.names);
  }
}

TEST(VersionReply, TakesOnlyAStringValue) {
  EXPECT_EQ(version_from_reply(std::string(R"({"VALUE":"0.9.1"})")), "0.9.1");
  // A numeric VALUE and text that is not JSON both give no version.
  EXPECT_EQ(version_from_reply(std::string(R"({"VALUE":9})")), std::nullopt);
  EXPECT_EQ(version_from_reply(std::string("garbage")), std::nullopt);
}

}  // namespace
}  // namespace oscquery
