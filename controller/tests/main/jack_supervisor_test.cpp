/*
 * Tests the JACK supervisor against a fake jackd: a shell script that echoes its pid and then runs
 * a given body. The supervisor runs on a two-thread pool and logs the script's output under the
 * identity jackd. Tests read the pid from that log. They check what happens to the task and the
 * server after stop_jack, after the server exits by itself, after the handle is dropped, and after
 * running is cleared.
 */
#include "main/startup/jack_supervisor.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <thread>

#include "program_runner.hpp"
#include "syslog_sink.hpp"
#include "temp_dir.hpp"
#include "testkit/emulation.hpp"

namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

// Polls every 5 ms for up to 2 s until kill with signal 0 fails; a zombie still answers it, so
// true means the server has ended and been collected.
bool gone(long pid) {
  auto deadline = std::chrono::steady_clock::now() + 2s;
  while (::kill(static_cast<pid_t>(pid), 0) == 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

class Supervisor : public ::testing::Test {
 protected:
  testkit::TempDir dir;
  testkit::SyslogSink sink{dir.path()};
  // Declared after sink so its socket path exists, and set before any supervisor opens its log.
  test::ScopedEnv syslog{"VORNZORP_SYSLOG_SOCKET", sink.path().c_str()};
  asio::thread_pool workers{2};
  std::atomic<bool> running{true};

  // Stopping the pool before members are destroyed keeps its tasks from touching running, which is
  // declared after the pool.
  ~Supervisor() override {
    workers.stop();
    workers.join();
  }

  std::unique_ptr<app::JackSupervisor> start(const std::string& body) {
    std::string cmd = dir.write("fake-jackd", "#!/bin/sh\necho \"pid $$\"\n" + body, true);
    return app::JackSupervisor::start(workers.get_executor(), {cmd, std::nullopt}, running);
  }

  long server_pid() {
    // Takes a message from any identity that begins with "pid " and parses the number after it;
    // gives -1 when none arrives within 2 s.
    auto m = sink.wait_for([](auto& m) { return m.text.rfind("pid ", 0) == 0; }, 2s);
    return m ? std::stol(m->text.substr(4)) : -1;
  }

  std::vector<std::string> texts(const std::string& identity) {
    std::vector<std::string> found;
    for (auto& m : sink.messages()) {
      if (m.identity == identity) found.push_back(m.text);
    }
    return found;
  }
};

TEST_F(Supervisor, StopKillsTheServerBeforeTheFirstCheck) {
  VORN_SKIP_UNDER_EMULATION("it bounds the stop at 1 s, which the slowed program can exceed");
  // exec keeps the echoed pid, so the pid in the log is the very process that gets killed.
  auto jack = start("exec sleep 30\n");
  long pid = server_pid();
  ASSERT_GT(pid, 0);
  EXPECT_FALSE(jack->finished());

  std::error_code error;
  auto log = util::Syslog::open("vornzorpcontrol", ::getpid(), error);
  ASSERT_TRUE(log);
  asio::io_context main;
  auto started = std::chrono::steady_clock::now();
  auto done = asio::co_spawn(main, app::stop_jack(*jack, *log), asio::use_future);
  main.run();
  done.get();
  auto took = std::chrono::steady_clock::now() - started;

  EXPECT_TRUE(jack->finished());
  EXPECT_TRUE(gone(pid));
  // stop_jack runs before the supervisor's first check; it takes at least 100 ms and less than a
  // second.
  EXPECT_GE(took, 100ms);
  EXPECT_LT(took, 1000ms);
  // The pause lets late messages reach the sink before texts reads it. The only messages must be
  // one kill line from the controller and the pid line from the server.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(texts("vornzorpcontrol"), std::vector<std::string>{"killing jack"});
  EXPECT_EQ(texts("jackd"), std::vector<std::string>{"pid " + std::to_string(pid)});
}

TEST_F(Supervisor, ServerExitEndsTheTask) {
  auto jack = start("exit 0\n");
  ASSERT_TRUE(sink.wait_for_text("jack exited", 2s));
  auto deadline = std::chrono::steady_clock::now() + 2s;
  // The task ends on a worker thread, so finished is polled for up to 2 s.
  while (!jack->finished() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(jack->finished());
}

// Either way the server is collected, not left a zombie, by the time the task has finished.
TEST_F(Supervisor, DroppedHandleOrClearedRunningKillsTheServer) {
  {
    auto jack = start("exec sleep 30\n");
    long pid = server_pid();
    ASSERT_GT(pid, 0);
    // Dropping the only handle must end the server without stop_jack.
    jack.reset();
    EXPECT_TRUE(gone(pid));
  }
  {
    auto jack = start("while true; do echo tick; sleep 0.05; done\n");
    long pid = server_pid();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(sink.wait_for_text("tick", 2s));
    // Clearing running while the script keeps printing must finish the task and end the server.
    running = false;
    auto deadline = std::chrono::steady_clock::now() + 2s;
    while (!jack->finished() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(jack->finished());
    EXPECT_TRUE(gone(pid));
  }
}

}  // namespace
