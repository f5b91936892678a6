// The real program when its JACK server goes away mid-run: it ends in order (configuration
// written, exit status 0) instead of waiting forever.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "syslog_sink.hpp"
#include "temp_dir.hpp"
#include "testkit/jack_server.hpp"
#include "testkit/stand_in_device.hpp"
#include "util/child.hpp"

namespace {

using namespace std::chrono_literals;
using Port = testkit::DevicePort;

TEST(ServerLoss, EndsTheProgramInOrder) {
  testkit::TempDir dir;
  testkit::SyslogSink sink{dir.path()};
  ::setenv("VORNZORP_SYSLOG_SOCKET", sink.path().c_str(), 1);
  ::setenv("VORNZORP_USERDATA_DIR", dir.path().c_str(), 1);
  testkit::JackServer server;
  std::optional<testkit::StandInDevice> device(std::in_place, server);
  // The file holds a volume of 99 and is removed once the program runs, so finding 99 in it
  // afterwards shows the program wrote its configuration on the way out.
  dir.write("control.json", R"({"volume": 99, "oscport": 0, "param_step_detents": 1})");

  std::error_code error;
  auto child = util::Child::spawn(
      VORNZORPCONTROL_PATH,
      {"-c", dir.file("control.json"), "-s", dir.write("startup.json", R"({"apps": []})")}, error);
  ASSERT_TRUE(child) << error.message();
  ::close(child->take_stdout());
  ::close(child->take_stderr());
  // Four MIDI messages reaching the device's playback port within ten seconds are the sign that
  // the program is up.
  ASSERT_TRUE(device->wait_received(Port::MidiPlayback, 4, 10s));  // the greeting: it runs
  std::remove(dir.file("control.json").c_str());

  device.reset();
  server.crash();

  int status = -1;
  // Polls the child for up to ten seconds; status stays -1 unless it exited normally, so a death
  // by signal fails the check below.
  const bool ended = testkit::wait_until(
      [&] {
        auto result = child->try_wait();
        if (result && WIFEXITED(result->wait_status)) status = WEXITSTATUS(result->wait_status);
        return result.has_value();
      },
      10s);
  // Kill it so a hung child does not outlive the failed test.
  if (!ended) child->kill();
  ASSERT_TRUE(ended);
  EXPECT_EQ(status, 0);
  std::ifstream written(dir.file("control.json"));
  std::stringstream text;
  text << written.rdbuf();
  EXPECT_NE(text.str().find("\"volume\": 99"), std::string::npos) << text.str();
}

}  // namespace
