// The real program on a private JACK server with the stand-in device: frames, a volume change
// kept across Ctrl-C, the orderly stop on SIGTERM and SIGHUP and when the OSC port is taken, the
// device greeted first on every start, children that end with the program, and companions it
// collects before it exits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>

#include "syslog_sink.hpp"
#include "temp_dir.hpp"
#include "testkit/greeting_check.hpp"
#include "testkit/jack_server.hpp"
#include "testkit/stand_in_device.hpp"
#include "util/child.hpp"

namespace {

using namespace std::chrono_literals;
using Port = testkit::DevicePort;

class ProgramRun : public ::testing::Test {
 protected:
  ProgramRun() {
    ::setenv("VORNZORP_SYSLOG_SOCKET", sink.path().c_str(), 1);
    ::setenv("VORNZORP_USERDATA_DIR", dir.path().c_str(), 1);
  }

  // Starts the program with this configuration text and startup file (no JACK server of its
  // own and no companion programs by default).
  void start(const std::string& config, const std::string& startup = R"({"apps": []})") {
    dir.write("control.json", config);
    std::error_code error;
    auto spawned = util::Child::spawn(
        VORNZORPCONTROL_PATH,
        {"-c", dir.file("control.json"), "-s", dir.write("startup.json", startup)}, error);
    if (spawned) child.emplace(std::move(*spawned));
    ASSERT_TRUE(child) << error.message();
    ::close(child->take_stdout());
    stderr_fd = child->take_stderr();
  }

  // The exit status once the program has ended, or -1 after the timeout.
  int wait_exit(std::chrono::milliseconds timeout = 10s) {
    int status = -1;
    testkit::wait_until(
        [&] {
          auto result = child->try_wait();
          if (result && WIFEXITED(result->wait_status)) status = WEXITSTATUS(result->wait_status);
          return result.has_value();
        },
        timeout);
    return status;
  }

  std::string stderr_text() {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(stderr_fd, buffer, sizeof buffer)) > 0) text.append(buffer, n);
    return text;
  }

  std::string config_text() {
    std::ifstream in(dir.file("control.json"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  testkit::TempDir dir;
  testkit::SyslogSink sink{dir.path()};
  testkit::JackServer server;
  testkit::StandInDevice device{server};
  std::optional<util::Child> child;
  int stderr_fd = -1;
};

TEST_F(ProgramRun, VolumeStepsSurviveCtrlC) {
  start(R"({"volume": 178, "oscport": 0, "param_step_detents": 1})");
  ASSERT_TRUE(device.wait_received(Port::Display, 1, 10s));
  device.send(Port::MidiCapture,
              {{{0xBF, 0x4F, 0x01}}, {{0xBF, 0x4F, 0x01}}, {{0xBF, 0x4F, 0x01}}});
  ASSERT_TRUE(device.wait_sent());
  std::this_thread::sleep_for(200ms);
  ::kill(child->pid(), SIGINT);
  EXPECT_EQ(wait_exit(), 0) << stderr_text();
  EXPECT_NE(config_text().find("\"volume\": 181"), std::string::npos) << config_text();
}

// A service manager's SIGTERM and a closed terminal's SIGHUP end the program as Ctrl-C does:
// in order, writing the configuration back (in its own layout, without the unknown key).
TEST_F(ProgramRun, StopsInOrderOnTermAndHangUp) {
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sigabbrev_np(signal));
    device.clear(Port::Display);
    start(R"({"volume": 99, "oscport": 0, "param_step_detents": 1, "unknown": true})");
    ASSERT_TRUE(device.wait_received(Port::Display, 1, 10s));
    ::kill(child->pid(), signal);
    EXPECT_EQ(wait_exit(), 0) << stderr_text();
    EXPECT_EQ(config_text(),
              "{\n  \"volume\": 99,\n  \"oscport\": 0,\n  \"param_step_detents\": 1\n}");
    ::close(stderr_fd);
    child.reset();
  }
}

// Whether the process has ended (gone, or a zombie nobody has collected yet).
bool ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t paren = text.rfind(')');
  return paren == std::string::npos || text.compare(paren, 3, ") Z") == 0;
}

TEST_F(ProgramRun, ItsChildrenEndWithItEvenWhenItIsKilled) {
  // A JACK server of the startup file's (the fixture's server serves the clients) and a
  // companion program, each writing its process id and then waiting.
  const std::string jack_pid = dir.file("jack.pid"), app_pid = dir.file("app.pid");
  auto waiter = [&](const std::string& name, const std::string& pid_file) {
    return dir.write(name,
                     "#!/bin/sh\necho $$ > " + pid_file + ".part\nmv " + pid_file + ".part " +
                         pid_file + "\nexec sleep 60\n",
                     true);
  };
  start(R"({"volume": 100, "oscport": 0, "param_step_detents": 1})",
        R"({"jack": {"cmd": ")" + waiter("old-jackd", jack_pid) + R"("}, "apps": [{"cmd": ")" +
            waiter("companion", app_pid) + R"("}]})");
  std::vector<pid_t> pids;
  for (const std::string& file : {jack_pid, app_pid}) {
    ASSERT_TRUE(testkit::wait_until([&] { return std::ifstream(file).good(); }, 10s)) << file;
    pid_t pid = 0;
    std::ifstream(file) >> pid;
    ASSERT_GT(pid, 0);
    pids.push_back(pid);
  }
  ::kill(child->pid(), SIGKILL);
  wait_exit();
  for (pid_t pid : pids) {
    SCOPED_TRACE(pid);
    EXPECT_TRUE(testkit::wait_until([&] { return ended(pid); }, 5s));
    ::kill(pid, SIGKILL);  // whatever the outcome, nothing is left behind
  }
}

// The processes whose parent is this one.
std::set<pid_t> own_children() {
  std::set<pid_t> children;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t paren = text.rfind(')');
    if (paren == std::string::npos) continue;
    std::istringstream fields(text.substr(paren + 1));
    char state = 0;
    pid_t parent = 0;
    if (fields >> state >> parent && parent == ::getpid()) {
      children.insert(std::stoi(name));
    }
  }
  return children;
}

// While it lives, this process adopts the orphans of the processes it starts, so that a child
// the program leaves behind, running or not yet collected, becomes one of its own children.
struct Subreaper {
  Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
  ~Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

// However the run ends once a companion is started (a stop signal as soon as it runs, Ctrl-C
// in the loop, a companion that cannot be started), the program kills its companion and
// collects it before it exits. The companion passes on lines the test feeds it, so that its
// task may find running clear after one and end before the program does.
TEST_F(ProgramRun, CollectsItsCompanionsBeforeItExits) {
  struct Case {
    const char* name;
    int signal;    // 0: none, the run ends by itself
    bool in_loop;  // the signal once a frame came, else once the companion runs
  };
  const Case CASES[] = {{"TERM once the companion runs", SIGTERM, false},
                        {"Ctrl-C in the loop", SIGINT, true},
                        {"a companion that cannot start", 0, false}};
  const std::string feed_path = dir.file("feed"), pid_file = dir.file("companion.pid");
  ASSERT_EQ(::mkfifo(feed_path.c_str(), 0600), 0);
  const int feed = ::open(feed_path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(feed, 0);
  auto tick = [&] { [[maybe_unused]] ssize_t sent = ::write(feed, "tick\n", 5); };
  // Without a child of its own, which the program could not collect.
  const std::string companion = dir.write(
      "companion", "#!/bin/sh\necho $$ > " + pid_file + "\nexec cat " + feed_path + "\n", true);
  auto recorded_pid = [&] {
    pid_t pid = 0;
    std::ifstream(pid_file) >> pid;
    return pid;
  };
  Subreaper subreaper;
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    device.clear(Port::Display);
    std::filesystem::remove(pid_file);
    std::string apps = R"({"cmd": ")" + companion + R"("})";
    if (c.signal == 0) apps += R"(, {"cmd": ")" + dir.file("not-there") + R"("})";
    const std::set<pid_t> before = own_children();
    start(R"({"volume": 100, "oscport": 0, "param_step_detents": 1})",
          R"({"apps": [)" + apps + "]}");
    ASSERT_TRUE(!c.in_loop || device.wait_received(Port::Display, 1, 10s));
    if (c.signal != 0) {
      ASSERT_TRUE(testkit::wait_until([&] { return recorded_pid() > 0; }, 10s));
      for (int line = 0; line < 100; ++line) tick();  // in flight as the signal comes
      ::kill(child->pid(), c.signal);
    }
    ASSERT_TRUE(testkit::wait_until([&] { return tick(), child->try_wait().has_value(); }, 10s));
    EXPECT_EQ(wait_exit(), 0) << stderr_text();
    EXPECT_FALSE(sink.wait_for_text("failed to cleanly stop companion", 0ms));

    const pid_t pid = recorded_pid();
    EXPECT_TRUE(pid <= 0 || !std::filesystem::exists("/proc/" + std::to_string(pid))) << pid;
    for (pid_t left : own_children()) {
      if (before.count(left)) continue;
      ADD_FAILURE() << "left behind: " << left;
      ::kill(left, SIGKILL);
      ::waitpid(left, nullptr, 0);
    }
    ::close(stderr_fd);
    child.reset();
  }
  ::close(feed);
}

// A few starts of scripts/stress-greeting's many: the device gets its whole reset and status
// request before anything else, every time.
TEST_F(ProgramRun, GreetsTheDeviceFirstOnEveryStart) {
  for (int start = 0; start < 3; ++start) {
    SCOPED_TRACE(start);
    const testkit::StartOutcome outcome =
        testkit::start_and_check_greeting(device, VORNZORPCONTROL_PATH, dir.path());
    EXPECT_TRUE(outcome.greeted) << testkit::describe(outcome.first) << "; " << outcome.problem;
  }
}

TEST_F(ProgramRun, StopsInOrderWhenTheOscPortIsTaken) {
  boost::asio::io_context io;
  boost::asio::ip::udp::socket taken(io, {boost::asio::ip::address_v4::any(), 0});
  const auto port = std::to_string(taken.local_endpoint().port());
  start(R"({"volume": 100, "oscport": )" + port + R"(, "param_step_detents": 1})");
  EXPECT_EQ(wait_exit(), 0);
  EXPECT_NE(stderr_text().find(
                "error Address already in use getting osc socket at addr 0.0.0.0:" + port + "\n"),
            std::string::npos);
  EXPECT_NE(config_text().find("\"volume\": 100"), std::string::npos) << config_text();
}

}  // namespace
