// The process callback of "zorp-control": the routing table of the device's MIDI, and the
// callback on a real server with the stand-in device.
#include "main/jack/rt_driver.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "jack_world.hpp"
#include "testkit/emulation.hpp"
#include "testkit/greeting_check.hpp"

using namespace std::chrono_literals;

namespace {

using rt::Route;

struct RouteCase {
  std::vector<uint8_t> bytes;
  Route without_capture;
  Route with_capture;
};

const RouteCase ROUTES[] = {
    {{0xF7}, Route::Controller, Route::Controller},
    {{0xF8}, Route::Patches, Route::Patches},
    {{0xFF}, Route::Patches, Route::Patches},
    {{0x12, 0xF7}, Route::Controller, Route::Controller},
    {{0xF7, 0x12}, Route::Controller, Route::Controller},
    {{0xC0, 0x05}, Route::Patches, Route::Patches},
    {{0x9F, 0x05, 0x64}, Route::Patches, Route::Controller},  // knob touch
    {{0x8F, 0x00, 0x00}, Route::Patches, Route::Controller},
    {{0x9F, 0x08, 0x64}, Route::Controller, Route::Controller},  // volume touch
    {{0x8F, 0x09, 0x00}, Route::Controller, Route::Controller},  // jog touch
    {{0x9F, 0x0A, 0x64}, Route::Patches, Route::Patches},
    {{0x9E, 0x05, 0x64}, Route::Patches, Route::Patches},     // channel 15
    {{0xBF, 0x4A, 0x01}, Route::Patches, Route::Controller},  // knob 74
    {{0xBF, 0x47, 0x7F}, Route::Patches, Route::Controller},
    {{0xBF, 0x4E, 0x01}, Route::Patches, Route::Controller},
    {{0xBF, 0x03, 0x7F}, Route::Controller, Route::Controller},  // Select
    {{0xBF, 0x0E, 0x01}, Route::Controller, Route::Controller},  // jog wheel
    {{0xBF, 0x33, 0x7F}, Route::Controller, Route::Controller},  // Back
    {{0xBF, 0x4F, 0x7F}, Route::Controller, Route::Controller},  // volume encoder
    {{0xBE, 0x03, 0x7F}, Route::Patches, Route::Patches},
    {{0xBF, 0x40, 0x7F}, Route::Patches, Route::Patches},
    {{0xF0, 0x00, 0x21}, Route::Controller, Route::Controller},
    {{0xF7, 0x00, 0x00}, Route::Controller, Route::Controller},
    {{0x1D, 0x01, 0x01}, Route::Controller, Route::Controller},  // SysEx middle piece
    {{0x90, 0x3C, 0x64}, Route::Patches, Route::Patches},
    {{0xE0, 0x00, 0x40}, Route::Patches, Route::Patches},
    {{}, Route::Unhandled, Route::Unhandled},
    {{0x90, 0x3C, 0x64, 0x00}, Route::Unhandled, Route::Unhandled},
    {{0xF0, 0x00, 0x21, 0x1D, 0xF7}, Route::Unhandled, Route::Unhandled},
};

std::vector<std::vector<uint8_t>> bytes_of(const std::vector<testkit::ReceivedMidi>& received) {
  std::vector<std::vector<uint8_t>> out;
  for (const auto& r : received) out.push_back(r.bytes);
  return out;
}

std::vector<std::vector<uint8_t>> bytes_of(const std::vector<midi::Midi>& messages) {
  std::vector<std::vector<uint8_t>> out;
  for (const auto& m : messages) out.emplace_back(m.bytes.begin(), m.bytes.begin() + m.len);
  return out;
}

}  // namespace

TEST(RouteDeviceMidi, FollowsTheRoutingTable) {
  for (const RouteCase& c : ROUTES) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(rt::route_device_midi(c.bytes, false), c.without_capture);
    EXPECT_EQ(rt::route_device_midi(c.bytes, true), c.with_capture);
  }
}

// The controller on a real server; the patch graph's view of the device's MIDI ("midi_out")
// is recorded on the stand-in's external output.
class DriverTest : public JackWorld {
 protected:
  void SetUp() override {
    start();
    ASSERT_EQ(jack_connect(device.client(), "zorp-control:midi_out",
                           device.port_name(Port::MidiPlaybackExt).c_str()),
              0);
    settled_connections("zorp-control:midi_out", {device.port_name(Port::MidiPlaybackExt)});
  }

  // Sends one batch from the device and waits until it has passed the controller.
  void send(std::vector<testkit::StandInDevice::Event> events) {
    device.send(Port::MidiCapture, std::move(events));
    ASSERT_TRUE(device.wait_sent());
    ASSERT_TRUE(device.wait_cycles(6));
  }

  std::vector<std::vector<uint8_t>> to_patches() {
    return bytes_of(device.received(Port::MidiPlaybackExt));
  }
};

TEST_F(DriverTest, SortsDeviceMidiBetweenPatchesAndController) {
  for (bool capture : {false, true}) {
    SCOPED_TRACE(capture ? "knob capture" : "no capture");
    shared->knob_capture.store(capture);
    device.clear(Port::MidiPlaybackExt);
    std::vector<testkit::StandInDevice::Event> batch;
    uint32_t offset = 0;
    for (const RouteCase& c : ROUTES) {
      if (c.bytes.empty()) continue;
      batch.push_back({c.bytes, offset});
      offset += 7;
    }
    testing::internal::CaptureStdout();
    send(batch);
    const std::string printed = testing::internal::GetCapturedStdout();

    std::vector<std::vector<uint8_t>> patches, controller;
    std::vector<uint32_t> patch_offsets;
    for (const auto& e : batch) {
      const Route route = rt::route_device_midi(e.bytes, capture);
      if (route == Route::Patches) {
        patches.push_back(e.bytes);
        patch_offsets.push_back(e.offset);
      }
      if (route == Route::Controller) controller.push_back(e.bytes);
    }
    const auto received = device.received(Port::MidiPlaybackExt);
    EXPECT_EQ(bytes_of(received), patches);
    // Pass-through keeps each event's place within the cycle.
    for (std::size_t i = 1; i < received.size() && i < patch_offsets.size(); ++i) {
      EXPECT_EQ(received[i].frame - received[0].frame, patch_offsets[i] - patch_offsets[0]);
    }
    EXPECT_EQ(bytes_of(drain_from_device()), controller);
    EXPECT_EQ(printed, "unhandled 4 byte MIDI message\nunhandled 5 byte MIDI message\n");
  }
}

TEST_F(DriverTest, PassesSysExPiecesToTheController) {
  VORN_SKIP_UNDER_EMULATION(
      "the emulated graph overruns its cycles, and a device that misses one "
      "leaves its last MIDI buffer in place: events can be read twice");
  const uint8_t message[] = {0xF0, 0x00, 0x21, 0x1D, 0xF7};
  device.send_sysex(Port::MidiCapture, message);
  ASSERT_TRUE(device.wait_sent());
  send({{{0xF7}, 0}});
  const std::vector<std::vector<uint8_t>> expected = {{0xF0, 0x00, 0x21}, {0x1D, 0xF7}, {0xF7}};
  EXPECT_EQ(bytes_of(drain_from_device()), expected);
  EXPECT_TRUE(to_patches().empty());
}

TEST_F(DriverTest, DropsControllerMidiWhileTheLoopIsBehindButPassesTheRest) {
  VORN_SKIP_UNDER_EMULATION(
      "the emulated graph overruns its cycles, and a device that misses one "
      "leaves its last MIDI buffer in place: events can be read twice");
  while (shared->from_device.push(midi::Midi{0xBF, 0x03, 0x00})) {
  }
  send({{{0xBF, 0x0E, 0x01}, 0}, {{0x90, 0x3C, 0x64}, 1}, {{0xBF, 0x33, 0x7F}, 2}});
  EXPECT_EQ(to_patches(), (std::vector<std::vector<uint8_t>>{{0x90, 0x3C, 0x64}}));
  EXPECT_EQ(shared->from_device.size(), rt::MIDI_RING_SIZE);
  EXPECT_EQ(shared->dropped_from_device.load(), 2u);
}

TEST_F(DriverTest, WritesAFrameAtFrameZeroOnlyWhenOneWaits) {
  ASSERT_TRUE(device.wait_cycles(6));
  EXPECT_TRUE(device.received(Port::Display).empty());

  display::DrawCommand frame{};
  std::memcpy(frame.data(), "RODERIZA", 8);
  for (std::size_t i = 8; i < frame.size(); ++i) frame[i] = uint8_t(i * 7);
  ASSERT_TRUE(shared->frame.try_put(frame));
  ASSERT_TRUE(device.wait_received(Port::Display, 1));
  ASSERT_TRUE(device.wait_cycles(6));

  // The port is left as it is in cycles without a new frame, so the server may hand the last
  // frame on again; each cycle carries at most that one event, at frame 0.
  const auto received = device.received(Port::Display);
  ASSERT_FALSE(received.empty());
  for (std::size_t i = 0; i < received.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(received[i].bytes, std::vector<uint8_t>(frame.begin(), frame.end()));
    EXPECT_EQ(received[i].frame % server.period_frames(), 0u);
    if (i > 0) {
      EXPECT_NE(received[i].frame, received[i - 1].frame);
    }
  }
  EXPECT_FALSE(shared->frame.full.load());
}

TEST_F(DriverTest, WritesDeviceMidiInOrderOnce) {
  // Not led by a System Reset: a start's greeting may go out more than once (below).
  const std::vector<midi::Midi> out = {
      {0xB0, 0x33, 0x7F}, {0xF0, 0x00, 0x21}, {0x1D, 0x01, 0x01}, {0x3A, 0xF7}, {0xFF}};
  for (const auto& m : out) ASSERT_TRUE(shared->to_device.push(m));
  ASSERT_TRUE(device.wait_received(Port::MidiPlayback, out.size()));
  ASSERT_TRUE(device.wait_cycles(6));
  const auto received = device.received(Port::MidiPlayback);
  EXPECT_EQ(bytes_of(received), bytes_of(out));
  for (const auto& r : received) EXPECT_EQ(r.frame % server.period_frames(), 0u);
  EXPECT_TRUE(shared->to_device.empty());
}

TEST_F(DriverTest, ForwardsGraphResetsOnly) {
  // The runner's graph-reset port, played here by the stand-in's external input.
  ASSERT_EQ(jack_connect(device.client(), device.port_name(Port::MidiCaptureExt).c_str(),
                         "zorp-control:reset_in"),
            0);
  settled_connections("zorp-control:reset_in", {device.port_name(Port::MidiCaptureExt)});
  device.send(Port::MidiCaptureExt, {{{0xFF}, 0}, {{0xFF, 0x00}, 1}, {{0xFE}, 2}, {{0xFF}, 3}});
  ASSERT_TRUE(device.wait_sent());
  ASSERT_TRUE(device.wait_cycles(6));
  EXPECT_EQ(bytes_of(drain_from_device()), (std::vector<std::vector<uint8_t>>{{0xFF}, {0xFF}}));
}

// The device's first messages are queued before the graph surely carries them: they wait
// until it does, instead of going into a port nobody reads.
// The controller's client with the driver as its process callback and xrun listener, its
// ports not yet connected.
class GreetingTest : public JackWorld {
 protected:
  void SetUp() override {
    client = open_control();
    ASSERT_NE(client, nullptr);
    auto port = [&](const char* name, unsigned long flags) {
      return api.port_register(client, name, JACK_DEFAULT_MIDI_TYPE, flags, 0);
    };
    const rt::Driver::Ports ports{
        port("display", JackPortIsOutput), port("midi_out", JackPortIsOutput),
        port("midi_control_out", JackPortIsOutput), port("midi_in", JackPortIsInput),
        port("reset_in", JackPortIsInput)};
    driver = std::make_unique<rt::Driver>(api, client, ports, *shared);
    api.set_process_callback(client, &rt::Driver::on_process, driver.get());
    api.set_xrun_callback(client, &rt::Driver::on_xrun, driver.get());
    ASSERT_EQ(api.activate(client), 0);
  }
  void TearDown() override {
    if (!client) return;
    api.deactivate(client);
    api.client_close(client);
  }

  // A start's device MIDI: the greeting, then an LED colour.
  void queue_greeting_and_led() {
    for (const auto& m : greeting) ASSERT_TRUE(shared->to_device.push(m));
    ASSERT_TRUE(shared->to_device.push(LED));
  }
  void connect_to_device() {
    ASSERT_EQ(jack_connect(device.client(), "zorp-control:midi_control_out",
                           device.port_name(Port::MidiPlayback).c_str()),
              0);
  }
  std::vector<std::vector<uint8_t>> received() {
    return bytes_of(device.received(Port::MidiPlayback));
  }
  // The device greeted before anything else, and the LED colour reached it once, last.
  void expect_greeted_then_led() {
    const auto led = bytes_of(std::vector{LED});
    ASSERT_TRUE(testkit::wait_until(
        [&] {
          const auto all = received();
          return !all.empty() && all.back() == led[0];
        },
        10s))
        << testkit::describe(received());
    ASSERT_TRUE(device.wait_cycles(6));
    const auto all = received();
    EXPECT_TRUE(testkit::greeted_first(all)) << testkit::describe(all);
    EXPECT_EQ(std::count(all.begin(), all.end(), led[0]), 1);
    EXPECT_TRUE(shared->to_device.empty());
  }

  const std::vector<midi::Midi> greeting = {
      {0xFF}, {0xF0, 0x00, 0x21}, {0x1D, 0x01, 0x01}, {0x3A, 0xF7}};
  const midi::Midi LED{0xBF, 0x33, 0x7B};
  jack_client_t* client = nullptr;
  std::unique_ptr<rt::Driver> driver;
};

TEST_F(GreetingTest, HoldsDeviceMidiUntilTheGraphCarriesItToTheDevice) {
  queue_greeting_and_led();
  ASSERT_TRUE(device.wait_cycles(10));
  EXPECT_EQ(shared->to_device.size(), greeting.size() + 1);
  connect_to_device();
  expect_greeted_then_led();
}

// A client that overruns its cycles makes the server report xruns; while they come, the
// greeting is written again and the LED colour waits; once they stop, it follows.
TEST_F(GreetingTest, WritesTheGreetingAgainAfterXrunsAndHoldsTheRest) {
  std::atomic<bool> stalling{true};
  jack_client_t* staller = server.open_client("vorn-staller");
  ASSERT_NE(staller, nullptr);
  jack_set_process_callback(
      staller,
      [](jack_nframes_t, void* flag) {
        if (static_cast<std::atomic<bool>*>(flag)->load()) std::this_thread::sleep_for(15ms);
        return 0;
      },
      &stalling);
  ASSERT_EQ(jack_activate(staller), 0);

  queue_greeting_and_led();
  connect_to_device();
  const std::size_t twice = 2 * greeting.size();
  const bool repeated = device.wait_received(Port::MidiPlayback, twice, 10s);
  const auto while_stalling = received();
  stalling = false;
  jack_deactivate(staller);
  jack_client_close(staller);
  ASSERT_TRUE(repeated) << testkit::describe(while_stalling);
  const auto greeting_records = bytes_of(greeting);
  for (const auto& record : while_stalling) {
    EXPECT_NE(std::find(greeting_records.begin(), greeting_records.end(), record),
              greeting_records.end())
        << testkit::describe(while_stalling);
  }
  expect_greeted_then_led();
}
