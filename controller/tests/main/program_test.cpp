// The real program as a child process, logging to a syslog sink, with stand-in and real JACK
// servers started from its startup file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "jack_reaper.hpp"
#include "program_runner.hpp"
#include "syslog_sink.hpp"
#include "temp_dir.hpp"
#include "testkit/emulation.hpp"
#include "testkit/jack_server.hpp"

namespace {

using namespace std::chrono_literals;
using testkit::SyslogMessage;

// Standard syslog severity numbers, compared with what the sink parsed from each message.
constexpr int INFO = 6, WARNING = 4, ERROR = 3;

std::string unique_server_name() {
  static std::atomic<int> counter{0};
  // The process id keeps names apart across test processes and the counter keeps them apart across
  // tests in one process.
  return "vorn-startup-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// Each test gets a fresh temporary directory, used as both the user-data and the library
// directory, plus a syslog sink and its own JACK server name. The ScopedEnv members are declared
// after dir, sink and server because members are built in declaration order. They are destroyed in
// reverse order, so the environment is restored before the sink and directory go away.
class Program : public ::testing::Test {
 protected:
  testkit::TempDir dir;
  testkit::SyslogSink sink{dir.path()};
  std::string server = unique_server_name();
  test::ScopedEnv syslog{"VORNZORP_SYSLOG_SOCKET", sink.path().c_str()};
  test::ScopedEnv userdata{"VORNZORP_USERDATA_DIR", dir.path().c_str()};
  test::ScopedEnv libs{"VORNZORP_LIB_DIR", dir.path().c_str()};
  test::ScopedEnv jack_server{"JACK_DEFAULT_SERVER", server.c_str()};

  std::string startup_file(const std::string& json) { return dir.write("startup.json", json); }

  // Messages of one identity, in arrival order.
  std::vector<SyslogMessage> from(const std::string& identity) {
    std::vector<SyslogMessage> found;
    for (auto& m : sink.messages()) {
      if (m.identity == identity) found.push_back(m);
    }
    return found;
  }

  std::optional<SyslogMessage> find(const std::string& identity, const std::string& text) {
    for (auto& m : from(identity)) {
      if (m.text == text) return m;
    }
    return std::nullopt;
  }

  void expect_nothing_logged() {
    std::this_thread::sleep_for(100ms);
    // The 100 ms wait lets late messages reach the sink; the streamed front() runs only when the
    // check fails, so it never reads an empty list.
    EXPECT_TRUE(sink.messages().empty()) << sink.messages().front().raw;
  }
};

TEST_F(Program, PrintsVersionAndHelp) {
  test::ProgramRun version = test::run_program({"--version"});
  EXPECT_EQ(version.status(), 0);
  EXPECT_EQ(version.out, "vornzorpcontrol 0.1.0-beta.29\n");

  test::ProgramRun help = test::run_program({"--help"});
  EXPECT_EQ(help.status(), 0);
  // Each option spelling and its default path must appear somewhere in the help output.
  for (const char* part : {"-c,--config CONFIG", "/data/UserData/vorn/config/control.json",
                           "path to configuration json", "-s,--startup STARTUP",
                           "/data/UserData/vorn/config/control-startup.json",
                           "path to startup config json", "--version"}) {
    SCOPED_TRACE(part);
    EXPECT_NE(help.out.find(part), std::string::npos) << help.out;
  }
  expect_nothing_logged();
}

TEST_F(Program, MissingStartupFileIsFatalBeforeSyslog) {
  test::ProgramRun run = test::run_program({"-s", dir.file("missing.json")});
  // No syslog message may arrive, so this failure must be reported before the program opens
  // syslog.
  EXPECT_EQ(run.status(), 101);
  EXPECT_EQ(run.err.rfind("to parse startup file path", 0), 0u) << run.err;
  expect_nothing_logged();
}

TEST_F(Program, StartupFileThatIsNoRegularFileCannotBeRead) {
  // A FIFO and a symlink to /dev/zero are both not regular files. The 5 s timeout bounds a run
  // that might block opening the FIFO or keep reading zeros.
  ASSERT_EQ(::mkfifo(dir.file("fifo.json").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir.file("zero.json"));
  for (const char* name : {"fifo.json", "zero.json"}) {
    SCOPED_TRACE(name);
    test::ProgramRun run = test::run_program({"-s", dir.file(name)}, 5s);
    EXPECT_EQ(run.status(), 101);
    EXPECT_EQ(run.err.rfind("Unable to read startup file", 0), 0u) << run.err;
  }
  expect_nothing_logged();
}

TEST_F(Program, MalformedStartupFileEndsWithStatusOne) {
  struct Case {
    const char* json;
    const char* position;
  };
  // Each malformed document is paired with the line and column that the error text must name.
  const Case CASES[] = {
      {"{\n  \"jack\": {\"cmd\": \"x\",}\n}", "line 2 column 23"},
      {"{\"apps\": [{\"args\": []}]}", "line 1 column 22"},
      {"{\"jack\": {\"cmd\": \"x\", \"args\": [1]}}", "line 1 column 33"},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.json);
    test::ProgramRun run = test::run_program({"-s", startup_file(c.json)});
    EXPECT_EQ(run.status(), 1);
    EXPECT_NE(run.err.find(c.position), std::string::npos) << run.err;
  }
  expect_nothing_logged();
}

TEST_F(Program, ServerThatCannotStartEndsTheRun) {
  // The command names a file that does not exist in the test directory.
  test::ProgramRun run = test::run_program(
      {"-s", startup_file(R"({"jack": {"cmd": ")" + dir.file("no-such-jackd") + R"("}})")});
  EXPECT_EQ(run.status(), 0) << run.err;

  auto own = from("vornzorpcontrol");
  ASSERT_EQ(own.size(), 3u);
  EXPECT_EQ(own[0].text, "starting");
  EXPECT_EQ(own[1].text, "starting jack");
  EXPECT_EQ(own[2].text, "failed to start jack");
  // The first and last messages come from the same process.
  EXPECT_EQ(own[0].pid, own[2].pid);
  EXPECT_EQ(own[0].severity(), INFO);
  EXPECT_EQ(own[2].severity(), ERROR);
  // The failure is reported between 450 ms and 1000 ms after "starting jack", measured by arrival
  // time at the sink.
  auto delay = own[2].received - own[1].received;
  EXPECT_GT(delay, 450ms);
  EXPECT_LT(delay, 1000ms);
}

TEST_F(Program, ServerOutputGoesToSyslogUnderJackd) {
  // The script prints its own pid, a line on stdout, a line on stderr, a line holding byte 0xFF
  // (not valid UTF-8), and its environment and arguments. It then sleeps, so it outlives its
  // output.
  std::string script = dir.write("fake-jackd", R"(#!/bin/sh
echo "pid $$"
echo "out line"
echo "err line" >&2
printf 'bad \377 byte\n'
echo "HOME=${HOME-unset} TMPDIR=$TMPDIR args=$*"
sleep 0.5
)",
                                 true);
  // The program runs without HOME and with a foreign TMPDIR. The expected environment line shows
  // that the server still gets HOME and TMPDIR under the test directory.
  test::ScopedEnv no_home("HOME", nullptr);
  test::ScopedEnv tmp("TMPDIR", "/somewhere/else");
  test::ProgramRun run = test::run_program(
      {"-s", startup_file(R"({"jack": {"cmd": ")" + script + R"(", "args": ["-a", "b c"]}})")});
  EXPECT_EQ(run.status(), 0) << run.err;

  auto pid_line = sink.wait_for([](auto& m) { return m.text.rfind("pid ", 0) == 0; }, 2s);
  ASSERT_TRUE(pid_line);
  // The shell's pid from the first line must be the pid on every forwarded server message.
  long pid = std::stol(pid_line->text.substr(4));
  struct Expected {
    const char* text;
    int severity;
  };
  // The arguments "-a" and "b c" come back joined by $* as "-a b c".
  std::string env = "HOME=" + dir.path() + "/ TMPDIR=" + dir.path() + "/Scratch/ args=-a b c";
  const Expected EXPECTED[] = {{"out line", INFO},
                               {"err line", ERROR},
                               {"stream did not contain valid UTF-8", ERROR},
                               {env.c_str(), INFO},
                               {"jack exited", INFO}};
  for (const Expected& e : EXPECTED) {
    SCOPED_TRACE(e.text);
    auto m = find("jackd", e.text);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->pid, pid);
    EXPECT_EQ(m->severity(), e.severity);
    // Facility 1 is the syslog user-level facility.
    EXPECT_EQ(m->facility(), 1);
  }
  // A server that exits by itself is logged as a failed start, and nothing was killed.
  EXPECT_TRUE(find("vornzorpcontrol", "failed to start jack"));
  EXPECT_FALSE(find("vornzorpcontrol", "killing jack"));
}

TEST_F(Program, ServerThatClosesItsPipesIsStillWatchedUntilItExits) {
  // The script sends its output to /dev/null, so the program sees its pipes close about 0.7 s
  // before the process ends.
  std::string script =
      dir.write("quiet-jackd", "#!/bin/sh\nexec >/dev/null 2>&1\nsleep 0.7\n", true);
  test::ProgramRun run =
      test::run_program({"-s", startup_file(R"({"jack": {"cmd": ")" + script + R"("}})")});
  EXPECT_EQ(run.status(), 0) << run.err;
  auto exited = find("jackd", "jack exited");
  auto failed = find("vornzorpcontrol", "failed to start jack");
  ASSERT_TRUE(exited);
  ASSERT_TRUE(failed);
  // The failure must wait for the exit, not for the pipes to close: it comes after "jack exited"
  // and more than 600 ms after the program started.
  EXPECT_GT(failed->received, exited->received);
  EXPECT_GT(failed->received - from("vornzorpcontrol").front().received, 600ms);
}

TEST_F(Program, OpensTheClientOnARealServerWithoutTheDeviceAndStops) {
  // A dummy server has no device ports: the client opens, and the JACK set-up then fails.
  std::string json = R"({"jack": {"cmd": "jackd", "args": ["-n", ")" + server +
                     R"(", "-r", "-d", "dummy", "-r", "48000", "-p", "256"]}, "apps": []})";
  test::AllServerSlots slots;
  test::ProgramRun run = test::run_program({"-s", startup_file(json), "-c", "~/cfg.json"});
  test::release_server_name(server);  // the server died with the program (SIGKILL)
  EXPECT_EQ(run.status(), 101) << run.err;
  EXPECT_NE(run.err.find("error getting system:display\n"), std::string::npos) << run.err;

  std::vector<std::string> texts;
  for (auto& m : from("vornzorpcontrol")) texts.push_back(m.text);
  // Only the first two messages come from the program itself; it logs nothing about the failed
  // set-up.
  EXPECT_EQ(texts, (std::vector<std::string>{"starting", "starting jack"}));
  EXPECT_FALSE(from("jackd").empty());  // the server's banner, forwarded line by line
  EXPECT_FALSE(find("jackd", "jack exited"));
}

// A stop signal while the JACK server starts ends the run in order: the server is killed and
// collected before the program ends, and a program started right after brings up its own
// server under the same name.
struct StopCase {
  // The signal sent to the program.
  int signal;
  std::chrono::milliseconds after;  // from the server's start; the first client attempt is at 510
};

// Each parameter gives a signal and a delay, and the test runs once for each.
class StopDuringStart : public Program, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopDuringStart, StopsAndCollectsTheServerFirst) {
  VORN_SKIP_UNDER_EMULATION("the signal must come before the first client attempt");
  const std::string pid_file = dir.file("jackd.pid");
  // The wrapper writes its pid to a .part file and renames it into place, so a reader never sees a
  // half-written pid; exec keeps that same pid for jackd.
  const std::string jackd = dir.write("jackd",
                                      "#!/bin/sh\necho $$ > " + pid_file + ".part\nmv " + pid_file +
                                          ".part " + pid_file + "\nexec jackd \"$@\"\n",
                                      true);
  const std::string startup =
      startup_file(R"({"jack": {"cmd": ")" + jackd + R"(", "args": ["-n", ")" + server +
                   R"(", "-r", "-d", "dummy", "-r", "48000", "-p", "256"]}})");
  test::AllServerSlots slots;

  long program_pid = -1;
  // The program's pid comes from its "starting jack" message. The thread then waits for the
  // server's pid file and the case's delay before sending the signal.
  std::thread signaller([&] {
    auto started = sink.wait_for_text("starting jack", 10s);
    // If the message never arrives, no signal is sent and program_pid stays -1, so the message
    // check below fails.
    if (!started) return;
    program_pid = started->pid;
    testkit::wait_until([&] { return std::filesystem::exists(pid_file); }, 2s);
    std::this_thread::sleep_for(GetParam().after);
    ::kill(static_cast<pid_t>(program_pid), GetParam().signal);
  });
  test::ProgramRun first = test::run_program({"-s", startup}, 10s);
  signaller.join();
  long server_pid = -1;
  std::ifstream(pid_file) >> server_pid;
  ASSERT_GT(server_pid, 0);
  // Collected by the program, not left to the parent-death signal.
  EXPECT_TRUE(::kill(static_cast<pid_t>(server_pid), 0) != 0 && errno == ESRCH);
  EXPECT_EQ(first.status(), 0) << first.err;
  std::vector<std::string> texts;
  for (auto& m : from("vornzorpcontrol")) {
    if (m.pid == program_pid) texts.push_back(m.text);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"starting", "starting jack", "killing jack"}));

  // Without a device the next run gets as far as the JACK set-up, on a server of its own.
  test::ProgramRun next = test::run_program({"-s", startup});
  test::release_server_name(server);  // its server died with it (SIGKILL)
  std::string server_lines;
  for (auto& m : from("jackd")) server_lines += m.text + "\n";
  EXPECT_NE(next.err.find("error getting system:display\n"), std::string::npos) << server_lines;
  EXPECT_FALSE(find("vornzorpcontrol", "failed to start jack"));
}

INSTANTIATE_TEST_SUITE_P(Signals, StopDuringStart,
                         ::testing::Values(StopCase{SIGINT, 0ms}, StopCase{SIGTERM, 100ms},
                                           StopCase{SIGHUP, 250ms}),
                         [](const auto& info) {
                           // Tests are named by the signal's abbreviation, such as INT for SIGINT.
                           return std::string(sigabbrev_np(info.param.signal));
                         });

}  // namespace
