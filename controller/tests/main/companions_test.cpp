/*
 * Tests companion programs in two parts: a companion's name is derived from its command, and a
 * CompanionSet starts shell scripts, logs their output under that name to a syslog sink in a
 * temporary directory, and reports exits, failed starts, stops and kills. Each script first echoes
 * its pid, so tests find the process from the log. Tasks run on a two-thread pool, while next_exit
 * and stop are driven on the main io_context for at most 5 s each. Clearing the shared running
 * flag ends a task after its program's next line.
 */
#include "main/startup/companions.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <fstream>
#include <thread>

#include "main/startup/setup_error.hpp"
#include "program_runner.hpp"
#include "syslog_sink.hpp"
#include "temp_dir.hpp"
#include "testkit/emulation.hpp"
#include "testkit/jack_server.hpp"

namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

TEST(CompanionName, LastPathComponent) {
  struct Case {
    const char* cmd;
    const char* name;  // nullptr: fatal
    const char* error;
  };
  // Trailing slashes and a final dot are dropped before the last component is taken. A path ending
  // in .. or consisting only of the root has no file name, and bytes that do not form a string
  // fail with their own message.
  constexpr Case CASES[] = {
      {"/usr/bin/foo", "foo", nullptr},    {"foo", "foo", nullptr},
      {"/usr/bin/", "bin", nullptr},       {"./foo/.", "foo", nullptr},
      {"..", nullptr, "to get file name"}, {"/usr/..", nullptr, "to get file name"},
      {"/", nullptr, "to get file name"},  {"/opt/\xff\xfe", nullptr, "to get string"},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.cmd);
    if (c.name) {
      EXPECT_EQ(app::companion_name(c.cmd), c.name);
    } else {
      // A null name marks a case that must throw SetupError; returning at all counts as a failure.
      try {
        app::companion_name(c.cmd);
        ADD_FAILURE() << "no error";
      } catch (const app::SetupError& e) {
        EXPECT_STREQ(e.what(), c.error);
      }
    }
  }
}

// Members are built in declaration order: the sink needs the directory, and the socket variable
// must be set before log is opened so the log reaches the sink.
class Companions : public ::testing::Test {
 protected:
  testkit::TempDir dir;
  testkit::SyslogSink sink{dir.path()};
  test::ScopedEnv syslog{"VORNZORP_SYSLOG_SOCKET", sink.path().c_str()};
  asio::thread_pool workers{2};
  asio::io_context main;
  std::atomic<bool> running{true};
  util::Syslog log = open_log();

  // Stopping and joining the pool first keeps its tasks from running while log, main and running,
  // all declared after it, are destroyed.
  ~Companions() override {
    workers.stop();
    workers.join();
  }

  util::Syslog open_log() {
    std::error_code error;
    auto opened = util::Syslog::open("vornzorpcontrol", ::getpid(), error);
    if (!opened) throw std::runtime_error(error.message());
    return std::move(*opened);
  }

  // The script echoes its own pid before the body, which pid_of reads back from the log.
  std::string script(const std::string& name, const std::string& body) {
    return dir.write(name, "#!/bin/sh\necho \"pid $$\"\n" + body, true);
  }

  // restart is needed because an earlier run left main stopped; run_for bounds the wait to 5 s.
  app::CompanionOutcome next_exit(app::CompanionSet& set) {
    auto future = asio::co_spawn(main, set.next_exit(), asio::use_future);
    main.restart();
    main.run_for(5s);
    return future.get();
  }

  // Waits up to 2 s for a line from that identity starting with "pid ", and parses the number
  // after those four characters; gives -1 when none arrives.
  long pid_of(const std::string& identity) {
    auto m = sink.wait_for(
        [&](auto& m) { return m.identity == identity && m.text.rfind("pid ", 0) == 0; }, 2s);
    return m ? std::stol(m->text.substr(4)) : -1;
  }
};

// The script's stdout and stderr lines are logged under its file name and its own pid, at
// severities 6 and 3. The spawning line comes from the controller's identity, and next_exit
// reports exit status 3.
TEST_F(Companions, OutputUnderTheFileNameAndExitReported) {
  app::CompanionSet set(workers.get_executor(), running);
  config::StartupProcess app{
      script("comp-a", "echo hello \"$1\"\necho oops >&2\nsleep 0.2\nexit 3\n"),
      std::vector<std::string>{"world"}};
  EXPECT_EQ(set.start(app, log), std::nullopt);
  EXPECT_FALSE(set.empty());

  app::CompanionOutcome outcome = next_exit(set);
  ASSERT_TRUE(std::holds_alternative<app::CompanionExit>(outcome));
  const auto& exit = std::get<app::CompanionExit>(outcome);
  EXPECT_EQ(exit.name, "comp-a");
  EXPECT_EQ(exit.result.to_string(), "exit status: 3");

  long pid = pid_of("comp-a");
  ASSERT_GT(pid, 0);
  auto spawning = sink.wait_for_text("spawning " + app.cmd, 1s);
  ASSERT_TRUE(spawning);
  EXPECT_EQ(spawning->identity, "vornzorpcontrol");
  EXPECT_EQ(spawning->severity(), 6);
  for (auto [text, severity] : {std::pair{"hello world", 6}, std::pair{"oops", 3}}) {
    SCOPED_TRACE(text);
    auto m = sink.wait_for([&](auto& m) { return m.identity == "comp-a" && m.text == text; }, 1s);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->pid, pid);
    EXPECT_EQ(m->severity(), severity);
  }
}

TEST_F(Companions, FailedStartIsReportedAndDroppingTheSetKillsTheOthers) {
  VORN_SKIP_UNDER_EMULATION(
      "a failed exec reports through the child's close-on-exec pipe, not yet "
      "seen to reach the parent under user-mode emulation");
  long first_pid = -1;
  {
    app::CompanionSet set(workers.get_executor(), running);
    std::string first = script("comp-b", "exec sleep 30\n");
    EXPECT_EQ(set.start({first, std::nullopt}, log), std::nullopt);
    first_pid = pid_of("comp-b");
    ASSERT_GT(first_pid, 0);

    // A start of a missing file returns the errno text and logs both a spawning line and a failure
    // at severity 3.
    std::string missing = dir.file("not-there");
    auto error = set.start({missing, std::nullopt}, log);
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, "No such file or directory");
    auto failed = sink.wait_for_text("failed to spawn child process " + missing, 1s);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->severity(), 3);
    EXPECT_TRUE(sink.wait_for_text("spawning " + missing, 1s));
  }
  // The killed program is collected by its task.
  auto deadline = std::chrono::steady_clock::now() + 5s;
  // kill with signal 0 succeeds while the pid still exists, a zombie included, so its failure
  // shows the program was killed by the set's destruction and then collected.
  while (::kill(static_cast<pid_t>(first_pid), 0) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_NE(::kill(static_cast<pid_t>(first_pid), 0), 0);
}

TEST_F(Companions, ClearedRunningEndsTheTaskWithSuccess) {
  app::CompanionSet set(workers.get_executor(), running);
  std::string cmd = script("comp-c", "while true; do echo tick; sleep 0.05; done\n");
  ASSERT_EQ(set.start({cmd, std::nullopt}, log), std::nullopt);
  ASSERT_TRUE(sink.wait_for_text("tick", 2s));
  // Clearing running while the script keeps printing must end the task with a success result,
  // though the script itself never exits.
  running = false;
  app::CompanionOutcome outcome = next_exit(set);
  ASSERT_TRUE(std::holds_alternative<app::CompanionExit>(outcome));
  EXPECT_TRUE(std::get<app::CompanionExit>(outcome).result.success());
}

// Whether pid is a child of this process that has not been collected, running or not.
bool uncollected(long pid) {
  siginfo_t info{};
  // WNOWAIT leaves a finished child uncollected and WNOHANG returns at once for a running one, so
  // the check changes nothing it tests. A pid that is not an uncollected child makes waitid fail.
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

TEST_F(Companions, StopKillsAndCollectsEveryProgram) {
  app::CompanionSet set(workers.get_executor(), running);
  std::string quiet = script("comp-d", "exec sleep 30\n");
  // Its task ends on running found clear after a line, before the program does.
  std::string talking = script("comp-e", "while true; do echo tick; sleep 0.05; done\n");
  ASSERT_EQ(set.start({quiet, std::nullopt}, log), std::nullopt);
  ASSERT_EQ(set.start({talking, std::nullopt}, log), std::nullopt);
  // comp-d prints nothing after its pid, so only stop can end its task.
  long pids[] = {pid_of("comp-d"), pid_of("comp-e")};
  ASSERT_TRUE(sink.wait_for_text("tick", 2s));
  running = false;
  // Takes comp-e's exit caused by the cleared flag, leaving comp-d for stop.
  next_exit(set);

  auto stopped = asio::co_spawn(main, set.stop(log), asio::use_future);
  main.restart();
  main.run_for(5s);
  stopped.get();
  EXPECT_TRUE(set.empty());
  for (long pid : pids) {
    SCOPED_TRACE(pid);
    ASSERT_GT(pid, 0);
    // Stop must leave no zombie for either program, including comp-e, whose task ended before its
    // program did.
    EXPECT_FALSE(uncollected(pid));
  }
  // A zero wait checks only the messages received so far for a failed stop of comp-d.
  EXPECT_FALSE(sink.wait_for_text("failed to cleanly stop comp-d", 0ms));
}

// Tasks that never run (the workers do not) never collect their programs: the stop gives up
// after its bound.
TEST_F(Companions, StopGivesUpAfterItsBound) {
  // idle is never run, so the set's tasks, output reading included, never run either; that is why
  // the pid comes from a file the script writes rather than from the log.
  asio::io_context idle;
  long pid = -1;
  {
    app::CompanionSet set(idle.get_executor(), running);
    const std::string pid_file = dir.file("comp-f.pid");
    std::string cmd = script("comp-f", "echo $$ > " + pid_file + "\nexec sleep 30\n");
    ASSERT_EQ(set.start({cmd, std::nullopt}, log), std::nullopt);
    ASSERT_TRUE(testkit::wait_until([&] { return (std::ifstream(pid_file) >> pid).good(); }));

    const auto begin = std::chrono::steady_clock::now();
    auto stopped = asio::co_spawn(main, set.stop(log), asio::use_future);
    main.restart();
    main.run_for(5s);
    stopped.get();
    const auto took = std::chrono::steady_clock::now() - begin;
    // Stop waits out COMPANION_STOP_BOUND for collection before giving up, and must not take a
    // second longer.
    EXPECT_GE(took, app::COMPANION_STOP_BOUND);
    EXPECT_LT(took, app::COMPANION_STOP_BOUND + 1s);
    auto failed = sink.wait_for_text("failed to cleanly stop comp-f", 1s);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->severity(), 3);
  }
  ::waitpid(static_cast<pid_t>(pid), nullptr, 0);  // killed, and left to this test to collect
}

}  // namespace
