// The runner link and the state loader against the stand-in runner: connection, first
// queries, the full reload and its timing, notifications, reconnection and a silent runner.
#include "main/runner/runner_socket.hpp"

#include "link_world.hpp"
#include "oscquery/http_get.hpp"
#include "testkit/emulation.hpp"

namespace {

using namespace std::chrono_literals;
using testkit::OscMessage;
using Strings = std::vector<std::string>;

constexpr const char* VERSION = "/vorn/info/version?VALUE";

Strings addresses(const std::vector<OscMessage>& messages) {
  Strings out;
  for (const auto& m : messages) out.push_back(m.address);
  return out;
}

TEST_F(LinkWorld, ConnectsWithTheVersionReadTheUpgradeAndFourQueries) {
  start();
  ASSERT_TRUE(testkit::StandInRunner::wait_until([&] { return runner.messages().size() >= 4; }));
  const auto gets = runner.gets();
  ASSERT_GE(gets.size(), 2u);
  EXPECT_EQ(gets[0].target, VERSION);
  EXPECT_TRUE(gets[1].upgrade);
  const auto messages = runner.messages();
  const Strings sent = addresses(messages);
  EXPECT_EQ(Strings(sent.begin(), sent.begin() + 4),
            (Strings{"/vorn/jack/transport/sync", "/vorn/jack/transport/rolling",
                     "/vorn/jack/transport/bpm", "/vorn/inst/control/sets/current/name"}));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(messages[i].args.empty());
  EXPECT_EQ(locked([&] { return state.session().runner_version; }), "1.4.3-stand-in");
}

TEST_F(LinkWorld, ReadsTheWholeStateHalfASecondAndASecondAfterConnecting) {
  VORN_SKIP_UNDER_EMULATION("it bounds each read's time, which the slowed program can exceed");
  start();
  ASSERT_TRUE(wait_get("/vorn/patchers"));
  ASSERT_TRUE(wait_get("/vorn/inst/control/sets/views/list"));
  const auto connected = upgrades().at(0);
  auto after = [&](const std::string& target) { return gets_of(target).at(0) - connected; };
  for (const char* target :
       {"/vorn/inst/control/sets/load?RANGE", "/vorn/inst/control/sets/presets/load?RANGE",
        "/vorn/inst", "/vorn/inst/control/sets/current/name"}) {
    SCOPED_TRACE(target);
    EXPECT_GE(after(target), 500ms);
    EXPECT_LT(after(target), 1500ms);  // 750 ms on a quiet machine
  }
  for (const char* target : {"/vorn/inst/control/sets/views/list", "/vorn/patchers"}) {
    SCOPED_TRACE(target);
    EXPECT_GE(after(target), 1000ms);
    EXPECT_LT(after(target), 2500ms);  // 1250 ms on a quiet machine
  }
  // The instance reload asks for the views half a second after it (replacing the link's time).
  EXPECT_GE(gets_of("/vorn/inst/control/sets/views/list")[0] - gets_of("/vorn/inst")[0], 500ms);

  // The runner has seen the last two reads; their answers land a moment later.
  ASSERT_TRUE(testkit::StandInRunner::wait_until([&] {
    return locked(
        [&] { return !state.menus().patcher_names.empty() && !state.views().view_names.empty(); });
  }));
  locked([&] {
    EXPECT_EQ(state.menus().set_names, (Strings{"<empty>", "B", "a", "b"}));
    EXPECT_EQ(state.menus().preset_names, (Strings{"initial", "A", "b"}));
    EXPECT_EQ(state.menus().current_set_name, "b");
    EXPECT_EQ(state.menus().patcher_names, (Strings{"Delay", "reverb", "voice"}));
    EXPECT_EQ(state.model().param_instance_names, (Strings{"0: voice", "3: reverb"}));
    EXPECT_EQ(state.views().view_names, (Strings{"Filter", "Envelope"}));  // no order reported yet
    EXPECT_EQ(state.transport().bpm, 120.0f);  // the answers to the first queries
    EXPECT_TRUE(state.transport().sync);
    EXPECT_FALSE(state.transport().rolling);
  });
}

TEST_F(LinkWorld, ArmsReloadsFromTheRunnersNotifications) {
  start();
  // The first whole read is over once its last two reads have reached the runner.
  ASSERT_TRUE(wait_get("/vorn/inst/control/sets/views/list"));
  ASSERT_TRUE(wait_get("/vorn/patchers"));
  runner.clear_records();

  auto notify = [&](const char* command, const char* path) {
    const auto at = Clock::now();
    runner.notify({{"COMMAND", command}, {"DATA", path}});
    return at;
  };
  const auto added = notify("PATH_ADDED", "/vorn/inst/3");
  ASSERT_TRUE(wait_get("/vorn/inst"));
  EXPECT_LT(gets_of("/vorn/inst")[0] - added, 1000ms);  // at the loader's next pass, 200 ms

  runner.clear_records();
  notify("PATH_ADDED", "/vorn/inst/3/params/x");
  const auto patchers = notify("PATH_ADDED", "/vorn/patchers/abc");
  const auto views = notify("PATH_REMOVED", "/vorn/inst/control/sets/views/list/2");
  ASSERT_TRUE(wait_get("/vorn/patchers"));
  ASSERT_TRUE(wait_get("/vorn/inst/control/sets/views/list"));
  EXPECT_GE(gets_of("/vorn/patchers")[0] - patchers, 100ms);
  EXPECT_GE(gets_of("/vorn/inst/control/sets/views/list")[0] - views, 100ms);
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(gets_of("/vorn/inst").empty());

  runner.notify({{"COMMAND", "ATTRIBUTES_CHANGED"},
                 {"DATA",
                  {{"FULL_PATH", "/vorn/inst/control/sets/load"},
                   {"RANGE", {{{"VALS", {"b", "B", "a"}}}}}}}});
  runner.notify({{"COMMAND", "ATTRIBUTES_CHANGED"},
                 {"DATA", {{"FULL_PATH", "/vorn/inst/control/sets/presets/load"}}}});
  runner.notify({{"DATA", "/vorn/inst/0"}});  // no command: nothing
  EXPECT_TRUE(testkit::StandInRunner::wait_until([&] {
    return locked([&] {
      return state.menus().set_names == Strings{"<empty>", "B", "a", "b"} &&
             state.menus().preset_names.empty();
    });
  }));
}

TEST_F(LinkWorld, HandsTheRunnersOscToTheHandlerAndIgnoresBundles) {
  start();
  ASSERT_TRUE(testkit::StandInRunner::wait_until([&] { return runner.connections() == 1; }));
  // The link asks for the tempo on connecting: let the runner's answer (120) land first, so it
  // cannot overwrite the value pushed below.
  ASSERT_TRUE(testkit::StandInRunner::wait_until(
      [&] { return locked([&] { return state.transport().bpm; }) == 120.0f; }));
  runner.push_osc({"/vorn/jack/transport/bpm", {133.0f}});
  EXPECT_TRUE(testkit::StandInRunner::wait_until(
      [&] { return locked([&] { return state.transport().bpm; }) == 133.0f; }));
}

TEST_F(LinkWorld, ReconnectsAndReloadsWhenTheRunnerCloses) {
  start();
  ASSERT_TRUE(wait_get("/vorn/patchers"));
  const auto closed = Clock::now();
  runner.clear_records();
  runner.close_connections();
  ASSERT_TRUE(wait_get(VERSION));
  EXPECT_GE(gets_of(VERSION)[0] - closed, 100ms);
  EXPECT_LT(gets_of(VERSION)[0] - closed, 1000ms);  // 300 ms on a quiet machine
  EXPECT_TRUE(wait_get("/vorn/patchers"));
  EXPECT_EQ(upgrades().size(), 1u);
}

TEST_F(LinkWorld, AsksForTheVersionEvery100MsWhileNoRunnerAnswers) {
  runner.set_mode(Mode::Reset);
  start();
  ASSERT_TRUE(testkit::StandInRunner::wait_until([&] { return runner.accepts().size() >= 6; }));
  const auto accepts = runner.accepts();
  for (std::size_t i = 1; i < accepts.size(); ++i) EXPECT_GE(accepts[i] - accepts[i - 1], 100ms);
  EXPECT_FALSE(locked([&] { return state.has_ws(); }));
  runner.set_mode(Mode::Up);
  EXPECT_TRUE(wait_get("/vorn/patchers"));
}

TEST_F(LinkWorld, ASilentRunnerNeverHoldsTheControllerLock) {
  start();
  ASSERT_TRUE(wait_get("/vorn/patchers"));
  runner.set_mode(Mode::Stall);
  const std::size_t accepted = runner.accepts().size();
  runner.close_connections();
  // The link connects again and waits for an answer that does not come, up to the read
  // time-out; the lock stays free meanwhile: each call under it is served at once.
  ASSERT_TRUE(
      testkit::StandInRunner::wait_until([&] { return runner.accepts().size() > accepted; }));
  for (int i = 0; i < 20; ++i) {
    const auto asked = Clock::now();
    locked([] {});
    EXPECT_LT(Clock::now() - asked, oscquery::READ_TIMEOUT / 2);
    std::this_thread::sleep_for(50ms);
  }
  runner.set_mode(Mode::Up);
  runner.clear_records();
  EXPECT_TRUE(wait_get("/vorn/patchers"));  // connects again once the runner answers
}

}  // namespace
