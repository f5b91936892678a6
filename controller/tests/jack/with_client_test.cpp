// The JACK set-up around the main loop, run in this process on a real server: the first MIDI
// to the device, the ordered end (also when the server goes away), companion failures, and
// the package version and step multiplier it reads.
#include "main/jack/with_client.hpp"

#include <sys/stat.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "config/config.hpp"
#include "controller/state_controller.hpp"
#include "jack_world.hpp"
#include "syslog_sink.hpp"
#include "temp_dir.hpp"
#include "testkit/emulation.hpp"
#include "util/syslog.hpp"

namespace asio = boost::asio;

namespace {

// Sets an environment variable for the life of the object.
struct Env {
  // The third argument to setenv overwrites any value already set; the destructor unsets the name
  // rather than restoring an earlier value.
  Env(const char* name, const std::string& value) : name(name) { ::setenv(name, value.c_str(), 1); }
  ~Env() { ::unsetenv(name); }
  const char* name;
};

// A file that cannot be opened reads as an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits on a timer bound to the coroutine's own executor, so the loop under test yields to the
// io_context instead of blocking the thread that runs with_client.
asio::awaitable<void> pause(std::chrono::milliseconds duration) {
  asio::steady_timer timer(co_await asio::this_coro::executor, duration);
  co_await timer.async_wait(asio::use_awaitable);
}

}  // namespace

class WithClient : public JackWorld {
 protected:
  // Runs with_client to its end on this thread; the loop is the test's own.
  std::optional<std::string> run(const app::RunLoop& loop,
                                 std::vector<config::StartupProcess> apps = {},
                                 bool full_capabilities = true) {
    // with_client runs on this thread's io_context, with one worker thread for what it hands to
    // the pool.
    asio::io_context io;
    asio::thread_pool workers(1);
    std::error_code error;
    // The identity given here is the one the reduced-capabilities test finds on its warning.
    std::optional<util::Syslog> log = util::Syslog::open("vornzorpcontrol", ::getpid(), error);
    EXPECT_TRUE(log) << error.message();
    app::Handover handover{api,     open_control(), config_path,     full_capabilities,     true,
                           running, *log,           std::move(apps), workers.get_executor()};
    std::optional<std::string> result;
    std::exception_ptr failure;
    // The handler keeps the exception and the result; io.run returns once nothing is left on the
    // context, and the pool is joined before any rethrow so its thread has finished first.
    asio::co_spawn(io, app::with_client(handover, loop),
                   [&](std::exception_ptr e, std::optional<std::string> r) {
                     failure = e;
                     result = std::move(r);
                   });
    io.run();
    workers.join();
    if (failure) std::rethrow_exception(failure);
    // Empty after an ordinary end; the companion test expects a message here when the set-up
    // fails.
    return result;
  }

  bool port_exists(const char* name) { return jack_port_by_name(device.client(), name) != nullptr; }

  // Built in order: the directory, then the sink and the variables pointing into it, which are
  // torn down in reverse before the directory goes.
  testkit::TempDir dir;
  testkit::SyslogSink sink{dir.path()};
  Env syslog_socket{"VORNZORP_SYSLOG_SOCKET", sink.path()};
  Env version_file{"VORNZORP_PACKAGE_VERSION_FILE", dir.file("package-version.txt")};
  // Nothing is written at this path unless a test does so, which stands for a missing
  // configuration.
  std::string config_path = dir.file("control.json");
};

TEST_F(WithClient, GreetsTheDeviceAndWritesTheConfigurationAtTheEnd) {
  std::vector<testkit::ReceivedMidi> greeting;
  uint8_t volume = 0;
  std::string version;
  // The leading space and trailing newline are there to be trimmed: the session reports "2.4.1".
  dir.write("package-version.txt", " 2.4.1\n");
  run([&](const app::LoopParts& parts) -> asio::awaitable<void> {
    // Polls at most 500 times 10 ms, five seconds, for the four greeting messages, yielding to the
    // context between looks.
    for (int i = 0; i < 500 && device.received(Port::MidiPlayback).size() < 4; ++i) {
      co_await pause(std::chrono::milliseconds(10));
    }
    greeting = device.received(Port::MidiPlayback);
    volume = parts.shared.volume.load();
    version = parts.state.session().package_version.value_or("");
    EXPECT_TRUE(port_exists("zorp-volume:out1"));
  });

  ASSERT_EQ(greeting.size(), 4u);
  const std::vector<std::vector<uint8_t>> expected = {
      {0xFF}, {0xF0, 0x00, 0x21}, {0x1D, 0x01, 0x01}, {0x3A, 0xF7}};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(greeting[i].bytes, expected[i]);
  EXPECT_EQ(volume, 178);  // the default volume of a missing configuration
  EXPECT_EQ(version, "2.4.1");

  // The end: running cleared, both clients gone, the configuration written back.
  EXPECT_FALSE(running.load());
  EXPECT_FALSE(port_exists("zorp-volume:out1"));
  EXPECT_FALSE(port_exists("zorp-control:midi_in"));
  // No file existed, so what is written back is the default configuration's text.
  EXPECT_EQ(read_file(config_path), config::to_text(config::Config{}));
  EXPECT_FALSE(
      sink.wait_for_text("could not get requested capabilites", std::chrono::milliseconds(50)));
}

TEST_F(WithClient, WarnsOfReducedCapabilities) {
  // full_capabilities is false here; the loop itself ends at once.
  run([](const app::LoopParts&) -> asio::awaitable<void> { co_return; }, {}, false);
  auto warning = sink.wait_for_text("could not get requested capabilites", std::chrono::seconds(1));
  ASSERT_TRUE(warning);
  EXPECT_EQ(warning->severity(), 4);
  EXPECT_EQ(warning->identity, "vornzorpcontrol");
}

TEST_F(WithClient, LosingTheServerEndsTheRunInOrder) {
  dir.write("control.json", R"({"volume": 200, "oscport": 2345, "param_step_detents": 1})");
  std::thread killer;
  run([&](const app::LoopParts& parts) -> asio::awaitable<void> {
    // The crash runs on its own thread so the loop coroutine is not blocked and reaches
    // wait_for_stop.
    killer = std::thread([&] { server.crash(); });
    co_await app::wait_for_stop(parts);
  });
  // Joined before the checks: the thread uses the fixture's server by reference.
  killer.join();
  EXPECT_TRUE(shared->server_lost.load() || !running.load());
  EXPECT_FALSE(running.load());
  config::Config written = config::Config::read_or_default(config_path);
  // The volume read from the file before the crash comes back from the written configuration, so
  // the run still saved it.
  EXPECT_EQ(written.volume, 200);
}

TEST_F(WithClient, ACompanionThatCannotStartEndsTheSetUp) {
  VORN_SKIP_UNDER_EMULATION(
      "a failed exec reports through the child's close-on-exec pipe, not yet "
      "seen to reach the parent under user-mode emulation");
  bool looped = false;
  auto error = run(
      [&](const app::LoopParts&) -> asio::awaitable<void> {
        looped = true;
        co_return;
      },
      {{dir.file("no-such-program"), std::nullopt}});
  ASSERT_TRUE(error);
  EXPECT_FALSE(looped);
  EXPECT_TRUE(running.load());  // left set: the program stops the server and ends
  EXPECT_FALSE(port_exists("zorp-volume:out1"));
  EXPECT_FALSE(port_exists("zorp-control:midi_in"));
  // Even after a failed set-up the default configuration is written back.
  EXPECT_EQ(read_file(config_path), config::to_text(config::Config{}));
}

TEST(PackageVersion, IsTrimmedTextOrAbsent) {
  testkit::TempDir dir;
  struct Case {
    const char* name;
    std::string contents;
    std::optional<std::string> version;
  };
  const Case cases[] = {
      {"plain", "1.2.3", "1.2.3"},
      {"spaced", " \t1.2.3 build 7\r\n", "1.2.3 build 7"},
      {"unicode spaces",
       "\xC2\xA0"
       "1.0\xE3\x80\x80",
       "1.0"},
      {"empty", "", ""},
      {"not text", "1.2\xFF\xFE", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app::read_package_version(dir.write(c.name, c.contents)), c.version);
  }
  // A missing file, a folder, a FIFO with no writer and a link to /dev/zero, which never ends, all
  // read as absent.
  EXPECT_EQ(app::read_package_version(dir.file("missing")), std::nullopt);
  EXPECT_EQ(app::read_package_version(dir.path()), std::nullopt);  // a folder
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  EXPECT_EQ(app::read_package_version(dir.file("fifo")), std::nullopt);
  std::filesystem::create_symlink("/dev/zero", dir.file("zero"));
  EXPECT_EQ(app::read_package_version(dir.file("zero")), std::nullopt);
}

TEST(StepMultiplier, IsTheDetentsOrOne) {
  struct Case {
    std::optional<uint8_t> detents;
    double multiplier;
  };
  // 0 and an absent value both give 1; any other count is the multiplier itself, up to 255.
  const Case cases[] = {{0, 1.0}, {1, 1.0}, {4, 4.0}, {255, 255.0}, {std::nullopt, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detents ? int(*c.detents) : -1);
    config::Config config;
    config.param_step_detents = c.detents;
    EXPECT_EQ(app::step_multiplier(config), c.multiplier);
  }
}
