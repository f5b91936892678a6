// The state loader against the stand-in runner: reads that run out of time, find no runner or
// are cut short, one of the two set lists failing, retries, and large instance trees read
// beside the loop.
#include "main/runner/state_loader.hpp"

#include "link_world.hpp"

namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
using Answer = testkit::StandInRunner::Answer;
using testkit::StandInRunner;

constexpr const char* VIEWS = "/vorn/inst/control/sets/views/list";
constexpr const char* INSTANCES = "/vorn/inst";
constexpr const char* SETS = "/vorn/inst/control/sets/load?RANGE";
constexpr const char* PRESETS = "/vorn/inst/control/sets/presets/load?RANGE";
constexpr const char* PATCHERS = "/vorn/patchers";

nlohmann::json& inst(nlohmann::json& root) {
  return root["CONTENTS"]["vorn"]["CONTENTS"]["inst"]["CONTENTS"];
}

class LoaderTest : public LinkWorld {
 protected:
  // Starts and waits until the first full read has been applied.
  void start_loaded() {
    start();
    ASSERT_TRUE(StandInRunner::wait_until(
        [&] {
          return locked([&] {
            return !state.menus().patcher_names.empty() && state.views().view_names.size() == 2;
          });
        },
        10s));
  }
  bool wait_gets(const std::string& target, std::size_t count,
                 std::chrono::milliseconds timeout) const {
    return StandInRunner::wait_until([&] { return gets_of(target).size() >= count; }, timeout);
  }
  void announce(const std::string& path) {
    runner.notify({{"COMMAND", "PATH_ADDED"}, {"DATA", path}});
  }
  // Announces an instance, which arms the instance reload, and sends a tempo behind it: the
  // time until the tempo is in the controller state, or none within `timeout`.
  std::optional<Clock::duration> frames_handled_after(float bpm,
                                                      std::chrono::milliseconds timeout) {
    const auto sent = Clock::now();
    announce("/vorn/inst/0");
    runner.push_osc({"/vorn/jack/transport/bpm", {bpm}});
    if (!StandInRunner::wait_until(
            [&] { return locked([&] { return state.transport().bpm; }) == bpm; }, timeout)) {
      return std::nullopt;
    }
    return Clock::now() - sent;
  }
  void start_with_tempo() {
    start_loaded();
    // The answer to the link's tempo query lands first, so it cannot overwrite the one below.
    ASSERT_TRUE(StandInRunner::wait_until(
        [&] { return locked([&] { return state.transport().bpm; }) == 120.0f; }));
  }
};

// Frames are handled within 50 ms on a quiet machine; the bound leaves room for a busy one.
constexpr auto FRAME_BOUND = 400ms;

TEST_F(LoaderTest, HandlesRunnerFramesWhileAnInstanceReadWaitsForItsReply) {
  start_with_tempo();
  runner.answer(INSTANCES, Answer{.delay = 1500ms});
  runner.clear_records();
  announce("/vorn/inst/3");
  ASSERT_TRUE(wait_gets(INSTANCES, 1, 5s));
  const auto late = frames_handled_after(133.0f, 5s);
  ASSERT_TRUE(late);
  EXPECT_LT(*late, FRAME_BOUND);
  // The announcement made during the read is not lost: the instances are read once more.
  EXPECT_TRUE(wait_gets(INSTANCES, 2, 5s));
}

TEST_F(LoaderTest, HandlesRunnerFramesWhileAnInstanceTreeIsParsed) {
  std::atomic<bool> probe{false}, probed{false};
  std::optional<Clock::duration> late;
  // The worker holds the parse while the runner sends.
  loader.on_instance_parse = [&] {
    if (!probe.exchange(false)) return;
    late = frames_handled_after(133.0f, 3s);
    probed = true;
  };
  start_with_tempo();
  probe = true;
  announce("/vorn/inst/3");
  ASSERT_TRUE(StandInRunner::wait_until([&] { return probed.load(); }, 10s));
  ASSERT_TRUE(late);
  EXPECT_LT(*late, FRAME_BOUND);
}

TEST_F(LoaderTest, AnswersTheLoopWhileALargeViewsReplyIsParsed) {
  // Some 4 MB of JSON that is not a view list: its parse takes the better part of a second.
  std::string large = R"({"x":[)";
  for (int i = 0; i < 2000000; ++i) large += "1,";
  large += "1]}";
  start_with_tempo();
  runner.answer(VIEWS, Answer{.body = std::move(large)});
  announce("/vorn/inst/control/sets/views/list/2");
  // The loop is asked every 2 ms until the reply's answer (the default view) is in.
  Clock::duration longest{};
  bool parsed = false;
  for (const auto end = Clock::now() + 20s; !parsed && Clock::now() < end;) {
    const auto asked = Clock::now();
    parsed = locked([&] { return state.views().view_names == Strings{"Default"}; });
    longest = std::max(longest, Clock::now() - asked);
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_TRUE(parsed);
  EXPECT_LT(longest, FRAME_BOUND);
}

TEST_F(LoaderTest, KeepsTheViewsWhileTheirReadRunsOutOfTimeAndWaitsLongerNextTime) {
  start_loaded();
  runner.edit_tree([](nlohmann::json& root) {
    inst(root)["control"]["CONTENTS"]["sets"]["CONTENTS"]["views"]["CONTENTS"]["list"]["CONTENTS"]
              ["0"]["CONTENTS"]["name"]["VALUE"] = "Tone";
  });
  runner.answer(VIEWS, Answer{.delay = 2500ms});
  runner.clear_records();
  announce("/vorn/inst/control/sets/views/list/2");
  // The first read gives up after 2 s; the loader tries again 200 ms later.
  ASSERT_TRUE(wait_gets(VIEWS, 2, 10s));
  EXPECT_EQ(locked([&] { return state.views().view_names; }), (Strings{"Filter", "Envelope"}));
  // The second read waits 4 s, long enough for the answer.
  EXPECT_TRUE(StandInRunner::wait_until(
      [&] {
        return locked([&] { return state.views().view_names == Strings{"Tone", "Envelope"}; });
      },
      10s));
  EXPECT_EQ(gets_of(VIEWS).size(), 2u);
}

TEST_F(LoaderTest, LoadsASlowInstanceTreeInTheEnd) {
  start_loaded();
  runner.edit_tree([](nlohmann::json& root) {
    inst(root)["3"]["CONTENTS"]["config"]["CONTENTS"]["name_alias"]["VALUE"] = "Room";
  });
  runner.answer(INSTANCES, Answer{.delay = 2500ms});
  runner.clear_records();
  announce("/vorn/inst/3");
  EXPECT_TRUE(StandInRunner::wait_until(
      [&] {
        return locked([&] {
          return state.model().param_instance_names == Strings{"0: voice", "Room"};
        });
      },
      15s));
  EXPECT_GE(gets_of(INSTANCES).size(), 2u);
}

struct CutReply {
  const char* what;
  Answer answer;
};
void PrintTo(const CutReply& c, std::ostream* out) {
  *out << c.what;
}

class CutViewsReply : public LoaderTest, public ::testing::WithParamInterface<CutReply> {};

TEST_P(CutViewsReply, KeepsTheViewsAndReadsThemAgain) {
  start_loaded();
  runner.edit_tree([](nlohmann::json& root) {
    inst(root)["control"]["CONTENTS"]["sets"]["CONTENTS"]["views"]["CONTENTS"]["list"]["CONTENTS"]
              ["0"]["CONTENTS"]["name"]["VALUE"] = "Tone";
  });
  runner.answer(VIEWS, GetParam().answer);
  runner.clear_records();
  announce("/vorn/inst/control/sets/views/list/2");
  // A failed read is no answer: the views stay, and the read is tried again 200 ms later.
  ASSERT_TRUE(wait_gets(VIEWS, 3, 5s));
  EXPECT_EQ(locked([&] { return state.views().view_names; }), (Strings{"Filter", "Envelope"}));
  runner.clear_answers();
  EXPECT_TRUE(StandInRunner::wait_until([&] {
    return locked([&] { return state.views().view_names == Strings{"Tone", "Envelope"}; });
  }));
}

INSTANTIATE_TEST_SUITE_P(
    Loader, CutViewsReply,
    ::testing::Values(CutReply{"ClosedBeforeTheReply", Answer{.hang_up = true}},
                      // Resets past the head (some 75 bytes), inside the body.
                      CutReply{"ResetInTheBody", Answer{.reset_after = 120}}),
    [](const ::testing::TestParamInfo<CutReply>& info) { return std::string(info.param.what); });

TEST_F(LoaderTest, ReadsTheSetListsOnceWhenOnlyOneAnswers) {
  runner.answer(PRESETS, Answer{.hang_up = true});
  start();
  ASSERT_TRUE(StandInRunner::wait_until([&] {
    return locked([&] { return state.menus().set_names == Strings{"<empty>", "B", "a", "b"}; });
  }));
  std::this_thread::sleep_for(600ms);
  EXPECT_EQ(gets_of(SETS).size(), 1u);
  EXPECT_EQ(gets_of(PRESETS).size(), 1u);
  EXPECT_TRUE(locked([&] { return state.menus().preset_names.empty(); }));

  // A new connection asks for both again.
  runner.clear_answers();
  runner.close_connections();
  EXPECT_TRUE(StandInRunner::wait_until([&] {
    return locked([&] { return state.menus().preset_names == Strings{"initial", "A", "b"}; });
  }));
  EXPECT_EQ(gets_of(PRESETS).size(), 2u);
}

TEST_F(LoaderTest, RepeatsAReadWithoutReplyEvery200Ms) {
  runner.answer(PATCHERS, Answer{.hang_up = true});
  start();
  ASSERT_TRUE(wait_gets(PATCHERS, 4, 10s));
  const auto times = gets_of(PATCHERS);
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 200ms);
  EXPECT_TRUE(locked([&] { return state.menus().patcher_names.empty(); }));
  runner.clear_answers();
  EXPECT_TRUE(StandInRunner::wait_until(
      [&] { return locked([&] { return state.menus().patcher_names.size() == 3; }); }));
}

// 3000 parameters in one instance, each with its metadata text.
nlohmann::json large_tree() {
  nlohmann::json root = StandInRunner::fixture();
  nlohmann::json& params = inst(root)["3"]["CONTENTS"]["params"]["CONTENTS"];
  const nlohmann::json mix = params["mix"];
  for (int i = 0; i < 3000; ++i) {
    nlohmann::json p = mix;
    p["CONTENTS"]["index"]["VALUE"] = i + 2;
    p["CONTENTS"]["meta"] = {{"TYPE", "s"}, {"VALUE", R"({"delta": 0.05})"}};
    params["p" + std::to_string(i)] = std::move(p);
  }
  return root;
}

TEST_F(LoaderTest, LeavesTheControllerLockFreeWhileAnInstanceTreeIsParsed) {
  runner.edit_tree([](nlohmann::json& root) { root = large_tree(); });
  // The worker holds the parse until the loop has taken and released the controller lock.
  std::atomic<int> parses{0}, probes{0};
  loader.on_instance_parse = [&] {
    ++parses;
    auto taken = std::make_shared<std::promise<void>>();
    boost::asio::co_spawn(
        io,
        [this, taken]() -> boost::asio::awaitable<void> {
          auto guard = co_await lock.lock();
          taken->set_value();
        },
        boost::asio::detached);
    if (taken->get_future().wait_for(5s) == std::future_status::ready) ++probes;
  };
  start();
  EXPECT_TRUE(StandInRunner::wait_until(
      [&] { return locked([&] { return state.model().params.size() == 3014; }); }, 20s));
  EXPECT_GE(parses.load(), 1);
  EXPECT_EQ(probes.load(), parses.load());
}

}  // namespace
