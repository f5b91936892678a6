// A runner that sends what no runner should: JSON nested 100,000 levels deep in a reply's
// metadata, in a notification and in OSC metadata, and addresses of 100,000 bytes. The
// controller refuses them, handles the rest, and keeps its connection.
#include "link_world.hpp"

namespace {

using namespace std::chrono_literals;
using testkit::OscMessage;
using testkit::StandInRunner;

// Arrays nested `depth` levels deep.
std::string nested(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

nlohmann::json& params_of(nlohmann::json& root, const char* instance) {
  return root["CONTENTS"]["vorn"]["CONTENTS"]["inst"]["CONTENTS"][instance]["CONTENTS"]["params"]
             ["CONTENTS"];
}

class HostileRunner : public LinkWorld {
 protected:
  const param::Param* param_named(const std::string& name) const {
    for (const auto& p : state.model().params) {
      if (p.name == name) return &p;
    }
    return nullptr;
  }
};

TEST_F(HostileRunner, ReadsAReplyWhoseMetadataIsNestedTooDeeply) {
  runner.edit_tree([](nlohmann::json& root) {
    params_of(root, "0")["calibration"]["CONTENTS"]["meta"]["VALUE"] = nested(100000);
    params_of(root, "3")["mix"]["CONTENTS"]["meta"] = {{"TYPE", "s"},
                                                       {"VALUE", "{\"a\":" + nested(20000) + "}"}};
  });
  start();
  ASSERT_TRUE(StandInRunner::wait_until(
      [&] { return locked([&] { return state.model().params.size() == 14; }); }, 10s));
  locked([&] {
    // Refused metadata counts as none: the parameter is there, and no longer hidden.
    ASSERT_TRUE(param_named("calibration"));
    EXPECT_TRUE(param_named("calibration")->meta.is_null());
    EXPECT_TRUE(param_named("calibration")->visible());
    EXPECT_TRUE(param_named("mix")->meta.is_null());
  });
}

TEST_F(HostileRunner, HandlesTheRestOfTheWebSocketAroundDeepJsonAndLongAddresses) {
  start();
  ASSERT_TRUE(StandInRunner::wait_until(
      [&] { return locked([&] { return state.model().params.size() == 14; }); }, 10s));
  ASSERT_TRUE(locked([&] { return param_named("calibration")->hidden(); }));
  // Let the answer to the tempo query land first, so it cannot overwrite the marker below.
  ASSERT_TRUE(StandInRunner::wait_until(
      [&] { return locked([&] { return state.transport().bpm; }) == 120.0f; }));

  const std::string deep = nested(100000);
  runner.send_text(R"({"COMMAND":"PATH_ADDED","DATA":)" + deep + "}");
  runner.send_text(
      R"({"COMMAND":"ATTRIBUTES_CHANGED","DATA":{"FULL_PATH":"/vorn/inst/control/sets/load","RANGE":)" +
      nested(20000) + "}}");
  runner.push_osc({"/vorn/inst/0/params/calibration/meta", {deep}});
  runner.push_osc({"/vorn/inst/0/params/cutoff/meta", {"{\"a\":" + nested(20000) + "}"}});
  runner.push_osc(
      {"/vorn/inst/0/params/" + std::string(100000, 'x') + "/meta", {std::string("{}")}});
  runner.push_osc({"/vorn/inst/0/params/" + std::string(100000, 'x') + "/meta/delta", {0.5}});
  runner.push_osc(
      {"/vorn/inst/" + std::string(100000, '9') + "/config/name_alias", {std::string("Lead")}});
  runner.push_osc({"/vorn/inst/0/params/" + std::string(100000, '/'), {1.0}});
  runner.push_osc({"/vorn/jack/transport/bpm", {133.0f}});  // handled after all of the above

  ASSERT_TRUE(StandInRunner::wait_until(
      [&] { return locked([&] { return state.transport().bpm; }) == 133.0f; }));
  locked([&] {
    EXPECT_TRUE(param_named("calibration")->meta.is_null());  // refused: as text that is not JSON
    EXPECT_TRUE(param_named("calibration")->visible());
    EXPECT_TRUE(param_named("cutoff")->meta.is_null());
    EXPECT_EQ(state.model().param_instance_names,
              (std::vector<std::string>{"0: voice", "3: reverb"}));
    EXPECT_EQ(state.menus().set_names, (std::vector<std::string>{"<empty>", "B", "a", "b"}));
  });
  EXPECT_EQ(upgrades().size(), 1u);  // still the first connection
  EXPECT_EQ(runner.connections(), 1u);
}

}  // namespace
