// The controller with the stand-in device and the stand-in runner: a knob turned on the device
// changes a parameter on the runner, the runner's answers reach the knob LEDs, and commands
// change the runner's tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/asio/ip/udp.hpp>
#include <cmath>
#include <limits>

#include "device_messages.hpp"
#include "loop_with_runner.hpp"
#include "midi/device_protocol.hpp"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using namespace device_messages;
using testkit::OscMessage;

class RunnerLinkRun : public LoopWithRunner {
 protected:
  void SetUp() override {
    hooks.render_main = [this](display::TextGrid& grid, uint64_t frame_count) {
      ++running_passes;
      return state->render_main(grid, frame_count);
    };
    {
      boost::asio::ip::udp::socket probe(io, {boost::asio::ip::address_v4::loopback(), 0});
      osc_port = probe.local_endpoint().port();
    }
    start_with_runner(osc_port);
    locked([&] { state->session().load_initial = false; });
  }

  bool received_knob_colour(int k, midi::Rgb colour) {
    const auto midi = device_midi();
    std::vector<Bytes> wanted;
    for (const midi::Midi& m : midi::knob_colour(k, colour))
      wanted.emplace_back(m.data().begin(), m.data().end());
    return std::search(midi.begin(), midi.end(), wanted.begin(), wanted.end()) != midi.end();
  }

  void queue(controller::Cmd command) {
    locked([&] { state->machines().screen_machine.context.cmd_tx.send(std::move(command)); });
  }

  uint16_t osc_port = 0;
  std::atomic<int> running_passes{0};  // display passes that drew a running screen
};

TEST_F(RunnerLinkRun, AKnobTurnOnTheDeviceChangesAParameterOnTheRunner) {
  press_until(SELECT, "/vornctl/show/main");
  press_until(SELECT, "/vornctl/show/device/param");
  press_until(SELECT, "/vornctl/show/device/param/display");

  const auto step = press_until(KNOB_0_UP, "/vorn/inst/0/params/cutoff/normalized");
  EXPECT_EQ(step.args, (std::vector<testkit::OscArg>{0.51}));
  // The runner took the value and reports it back.
  EXPECT_TRUE(testkit::wait_until([&] {
    return runner.tree()["CONTENTS"]["vorn"]["CONTENTS"]["inst"]["CONTENTS"]["0"]["CONTENTS"]
                        ["params"]["CONTENTS"]["cutoff"]["VALUE"] == 0.51;
  }));
  EXPECT_TRUE(testkit::wait_until([&] {
    return locked([&] {
      return state->model().params[0].pending && state->model().params[0].pending->first == 0.51;
    });
  }));

  // A value the runner reports lights the knob at once.
  runner.push_osc({"/vorn/inst/0/params/cutoff/normalized", {0.8}});
  EXPECT_TRUE(testkit::wait_until([&] { return received_knob_colour(0, {206, 206, 206}); }));

  // Off the parameter pages the knob is the patches' again: it reaches "midi_out" and
  // nothing reaches the runner.
  press_until(BACK, "/vornctl/show/device/param");
  press_until(BACK, "/vornctl/show/main");
  const std::string ext = device.port_name(Port::MidiPlaybackExt);
  ASSERT_EQ(jack_connect(device.client(), "zorp-control:midi_out", ext.c_str()), 0);
  ASSERT_TRUE(testkit::wait_until([&] {  // the graph in force carries it
    jack_port_t* out = jack_port_by_name(device.client(), "zorp-control:midi_out");
    return out && jack_port_connected_to(out, ext.c_str());
  }));
  const std::size_t before = runner.messages().size();
  device.send(Port::MidiCapture, {KNOB_0_UP[0], KNOB_0_UP[1], KNOB_0_UP[2]});
  EXPECT_TRUE(testkit::wait_until([&] {
    for (const auto& m : device.received(Port::MidiPlaybackExt)) {
      if (m.bytes == KNOB_0_UP) return true;
    }
    return false;
  }));
  std::this_thread::sleep_for(100ms);
  const auto messages = runner.messages();
  EXPECT_EQ(std::count_if(messages.begin() + long(before), messages.end(),
                          [](const OscMessage& m) { return m.address.ends_with("/normalized"); }),
            0);
}

TEST_F(RunnerLinkRun, CommandsChangeTheRunnersSetsAndPresets) {
  queue(controller::cmd::LoadSet{1});  // "B"
  EXPECT_TRUE(testkit::wait_until(
      [&] { return locked([&] { return state->menus().current_set_name; }) == "B"; }));

  queue(controller::cmd::SavePreset{});
  EXPECT_TRUE(testkit::wait_until(
      [&] { return locked([&] { return state->menus().preset_names.size(); }) == 4; }));
  EXPECT_EQ(locked([&] { return state->device().popup.title; }), "Preset Saved");

  queue(controller::cmd::MakePresetInitial{1});  // "A"
  EXPECT_TRUE(testkit::wait_until([&] {
    return locked([&] { return state->menus().preset_names; }).front() == "initial" &&
           locked([&] { return state->menus().preset_names.size(); }) == 3;
  }));

  queue(controller::cmd::LoadSet{0});  // no set: the runner unloads every instance
  EXPECT_TRUE(testkit::wait_until(
      [&] { return locked([&] { return state->model().instances.empty(); }); }));
  EXPECT_EQ(locked([&] { return state->menus().current_set_name; }), std::nullopt);
}

TEST_F(RunnerLinkRun, ATempoStepAsksTheRunnerAndShowsWhatItReports) {
  locked([&] {
    state->transport().bpm_step = 5.0f;  // Select held on the tempo screen
    state->machines().screen_machine.context.cmd_tx.send(controller::cmd::OffsetTempo{+1});
  });
  ASSERT_TRUE(testkit::StandInRunner::wait_until([&] {
    const auto messages = runner.messages();
    return std::find(messages.begin(), messages.end(),
                     OscMessage{"/vorn/jack/transport/bpm", {125.0f}}) != messages.end();
  }));
  EXPECT_TRUE(testkit::wait_until(
      [&] { return locked([&] { return state->transport().bpm; }) == 125.0f; }));
}

// A NaN or an infinity the runner reports, on its WebSocket or over UDP, is dropped: the next
// knob and tempo steps ask for finite values.
TEST_F(RunnerLinkRun, NeverSendsBackANonFiniteNumberTheRunnerReported) {
  constexpr double INF = std::numeric_limits<double>::infinity();
  const std::string set_name = "/vorn/inst/control/sets/current/name";
  runner.push_osc({"/vorn/jack/transport/bpm", {std::nan("")}});
  runner.push_osc({"/vorn/inst/0/params/cutoff/normalized", {std::nan("")}});
  runner.push_osc({set_name, {std::string("pushed")}});  // handled after the two above
  ASSERT_TRUE(testkit::wait_until(
      [&] { return locked([&] { return state->menus().current_set_name; }) == "pushed"; }));
  boost::asio::io_context context;
  boost::asio::ip::udp::socket sender(context, {boost::asio::ip::address_v4::loopback(), 0});
  const boost::asio::ip::udp::endpoint to(boost::asio::ip::address_v4::loopback(), osc_port);
  for (const OscMessage& m : {OscMessage{"/vorn/jack/transport/bpm", {float(INF)}},
                              OscMessage{"/vorn/inst/0/params/cutoff/normalized", {-INF}},
                              OscMessage{set_name, {std::string("sent")}}}) {
    sender.send_to(boost::asio::buffer(testkit::encode(m)), to);
  }
  ASSERT_TRUE(testkit::wait_until(
      [&] { return locked([&] { return state->menus().current_set_name; }) == "sent"; }));

  press_until(SELECT, "/vornctl/show/main");
  press_until(SELECT, "/vornctl/show/device/param");
  press_until(SELECT, "/vornctl/show/device/param/display");
  const auto step = press_until(KNOB_0_UP, "/vorn/inst/0/params/cutoff/normalized");
  EXPECT_EQ(step.args, (std::vector<testkit::OscArg>{0.51}));
  queue(controller::cmd::OffsetTempo{+1});
  EXPECT_TRUE(testkit::StandInRunner::wait_until([&] {
    const auto messages = runner.messages();
    return std::find(messages.begin(), messages.end(),
                     OscMessage{"/vorn/jack/transport/bpm", {121.0f}}) != messages.end();
  }));
}

// The loop's branches take turns in arrival order: neither a flood of datagrams nor a runner
// pushing OSC without pause holds up the display or the device's MIDI.
TEST_F(RunnerLinkRun, FramesKeepTheirPaceWhileUdpAndTheRunnerFlood) {
  device.send(Port::MidiCapture, {SELECT[0], SELECT[1], SELECT[2]});  // splash -> running
  ASSERT_TRUE(testkit::wait_until([&] {
    return locked([&] { return state->machines().top_machine.state; }) ==
           controller::TopState(controller::top::Running{});
  }));
  // Display passes in one second, to compare with the same second under the flood. Both
  // windows see the same machine load: two threads spin through the quiet one as hard as the
  // flood's two senders, which on a small machine take their share of the processors.
  auto passes_in_a_second = [&] {
    const int before = running_passes;
    std::this_thread::sleep_for(1s);
    return running_passes - before;
  };
  std::atomic<bool> spinning{true};
  std::vector<std::thread> spinners;
  for (int k = 0; k < 2; ++k) {
    spinners.emplace_back([&] {
      while (spinning.load(std::memory_order_relaxed)) {
      }
    });
  }
  std::this_thread::sleep_for(200ms);
  const int quiet = passes_in_a_second();
  spinning = false;
  for (std::thread& t : spinners) t.join();

  std::atomic<bool> flooding{true};
  const std::vector<char> bpm = testkit::encode({"/vorn/jack/transport/bpm", {120.0f}});
  std::thread udp([&] {
    boost::asio::io_context context;
    boost::asio::ip::udp::socket sender(context, {boost::asio::ip::address_v4::loopback(), 0});
    const boost::asio::ip::udp::endpoint to(boost::asio::ip::address_v4::loopback(), osc_port);
    while (flooding) sender.send_to(boost::asio::buffer(bpm), to);
  });
  std::thread pushes([&] {
    while (flooding) runner.push_osc({"/vorn/jack/transport/bpm", {120.0f}});
  });
  std::this_thread::sleep_for(200ms);
  const int flooded = passes_in_a_second();
  // Device MIDI still flows: a touch on the volume knob shows its overlay.
  device.send(Port::MidiCapture, {0x9F, 0x08, 0x40});
  const bool midi_flows = testkit::wait_until(
      [&] {
        return locked([&] { return state->machines().top_machine.state; }) ==
               controller::TopState(controller::top::Volume{});
      },
      2s);
  flooding = false;
  udp.join();
  pushes.join();
  EXPECT_TRUE(midi_flows);
  // A starved display would pass a few times a second; taking turns costs little.
  EXPECT_GE(2 * flooded, quiet) << flooded << " passes in a flooded second, " << quiet
                                << " in a quiet one";
}

}  // namespace
