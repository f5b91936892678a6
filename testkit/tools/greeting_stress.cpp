// Starts the controller program again and again against a private JACK server and the
// stand-in device and counts the starts whose first MIDI to the device was its greeting (reset
// and status request). scripts/stress-greeting runs it on a loaded machine.
//
//   vorn-greeting-stress PROGRAM [STARTS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "syslog_sink.hpp"
#include "temp_dir.hpp"
#include "testkit/greeting_check.hpp"
#include "testkit/jack_server.hpp"
#include "testkit/stand_in_device.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROGRAM [STARTS]\n", argv[0]);
    return 2;
  }
  const std::string program = argv[1];
  const int starts = argc > 2 ? std::atoi(argv[2]) : 100;

  testkit::TempDir dir;
  testkit::SyslogSink sink(dir.path());
  ::setenv("VORNZORP_SYSLOG_SOCKET", sink.path().c_str(), 1);
  ::setenv("VORNZORP_USERDATA_DIR", dir.path().c_str(), 1);
  testkit::JackServer server;
  testkit::StandInDevice device(server);

  int greeted = 0, unjudged = 0;
  for (int start = 1; start <= starts; ++start) {
    const testkit::StartOutcome outcome =
        testkit::start_and_check_greeting(device, program, dir.path(), std::chrono::seconds(20));
    if (outcome.greeted) {
      ++greeted;
    } else {
      std::printf("start %d: first records%s\n", start, testkit::describe(outcome.first).c_str());
    }
    if (!outcome.problem.empty()) {
      ++unjudged;
      std::printf("start %d: %s\n", start, outcome.problem.c_str());
    }
    std::fflush(stdout);
  }
  std::printf("greeted %d of %d starts (%d with problems)\n", greeted, starts, unjudged);
  return greeted == starts ? 0 : 1;
}
