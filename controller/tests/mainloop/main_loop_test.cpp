// Tests of the main loop on a real JACK server with the stand-in device.
#include "main/loop/main_loop.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <oscpack/osc/OscReceivedElements.h>
#include <unistd.h>

#include <boost/asio/ip/udp.hpp>
#include <boost/asio/thread_pool.hpp>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "device_messages.hpp"
#include "loop_world.hpp"
#include "main/osc/osc_socket.hpp"
#include "main/startup/companions.hpp"
#include "testkit/emulation.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;
using namespace device_messages;

// Reads the whole file in one pass through its stream buffer. A file that cannot be opened gives
// an empty string, because its buffer has no characters to give.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Standard error into a file for the life of the object, readable meanwhile (so a test can
// wait for a line instead of sleeping before it reads).
class StderrFile {
 public:
  // Flushes stderr first, so that text buffered before the switch still goes to the old target. A
  // duplicate of the original descriptor is kept in saved_ so the destructor can put it back.
  // Descriptor 2 is then pointed at the truncated file, and the temporary fd is closed because
  // descriptor 2 now holds the file open.
  explicit StderrFile(std::string path) : path_(std::move(path)) {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  // Flushes again, so that lines written during the object's life reach the file before descriptor
  // 2 is switched back to the saved one.
  ~StderrFile() {
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  // A copy would restore and close the same saved descriptor a second time.
  StderrFile(const StderrFile&) = delete;
  StderrFile& operator=(const StderrFile&) = delete;

  // Rereads the file from the start on each call, so a test can poll it while output is still
  // arriving.
  std::string text() const { return read_file(path_); }

 private:
  std::string path_;
  // Duplicate of the original standard error, set by the constructor and closed by the destructor.
  int saved_ = -1;
};

TEST_F(LoopWorld, SendsOneWholeFrameEvery23Milliseconds) {
  // Each running frame shows its own number, so the frames can be told apart (the display
  // port repeats the last frame on cycles without a new one).
  hooks.render_main = [](display::TextGrid& grid, uint64_t frame_count) {
    // Writes the frame number at the top-left corner, so consecutive frames differ in their bytes.
    grid.put_text(0, 0, std::to_string(frame_count), {});
    return controller::RenderResult{};
  };
  start();
  // Sets the running screen directly under the lock instead of going through the splash.
  locked([&] { state->machines().top_machine.state = controller::top::Running{}; });
  std::this_thread::sleep_for(600ms);
  std::vector<testkit::ReceivedMidi> frames;
  // Keeps a frame only when it differs from the previous one, which drops the display port's
  // repeats. Distinct frames stay in arrival order.
  for (auto& f : device.received(Port::Display)) {
    if (frames.empty() || frames.back().bytes != f.bytes) frames.push_back(f);
  }
  // At about 23 ms per frame, 600 ms yields well over 15 distinct frames. The margin allows for
  // startup.
  ASSERT_GE(frames.size(), 15u);
  // Length of one JACK cycle in ms at 48 kHz; for example, 256 frames per period gives about 5.33
  // ms.
  const double cycle_ms = 1000.0 * server.period_frames() / 48000.0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    // Every distinct frame is whole: 1032 bytes, starting with the 8-byte header text checked on
    // the next line.
    ASSERT_EQ(frames[i].bytes.size(), 1032u);
    EXPECT_EQ(std::string(frames[i].bytes.begin(), frames[i].bytes.begin() + 8), "RODERIZA");
  }
  // Frames leave on JACK cycles, and under load the dummy driver's cycles bunch up, so single
  // gaps jitter; the mean gap after the switch to the running screen is the 23 ms pause plus
  // the pass, within a cycle.
  const auto span = frames.back().at - frames[2].at;
  // Measures from the third distinct frame to the last, which skips early frames that may come
  // before the running screen. Frames 2 to n-1 have n-3 gaps between them, so the span is divided
  // by n-3.
  const double mean_gap_ms =
      std::chrono::duration<double, std::milli>(span).count() / double(frames.size() - 3);
  // With a 5.33 ms cycle, the mean must fall between 17.67 ms and 23 + 10.67 + 5 = 38.67 ms.
  EXPECT_GE(mean_gap_ms, 23.0 - cycle_ms);
  EXPECT_LE(mean_gap_ms, 23.0 + 2 * cycle_ms + 5.0);
}

TEST_F(LoopWorld, ReducedCapabilitiesSplashWaitsForAButtonAndSendsLedsOnce) {
  start(/*full_capabilities=*/false);
  // Waits for 1 + 3 + 1 + 8 × 6 = 53 messages: five leading ones, then six for each of eight
  // knobs.
  ASSERT_TRUE(device.wait_received(Port::MidiPlayback, 1 + 3 + 1 + 8 * 6, 5s));
  std::this_thread::sleep_for(300ms);  // more frames: nothing more for the device
  const auto midi = device_midi();
  // Exactly 53 after the extra pause shows the LEDs are sent once and not resent with each frame.
  ASSERT_EQ(midi.size(), 1u + 3 + 1 + 8 * 6);
  EXPECT_EQ(midi[0], Bytes{0xFF});
  EXPECT_EQ(midi[4], BACK_LIT);
  // Knob k's six messages start at index 5 + 6k. For knob 2 they span 17 to 22; the third holds
  // the address 0x3B 0x10 73 and the fourth holds the colour.
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    // Each knob goes black, sent as components raised to 1.
    EXPECT_EQ(midi[5 + 6 * k + 2], (Bytes{0x3B, 0x10, uint8_t(71 + k)}));
    EXPECT_EQ(midi[5 + 6 * k + 3], (Bytes{0x01, 0x00, 0x01}));
  }
  // Without a button press the top machine stays on the splash.
  EXPECT_EQ(locked([&] { return state->machines().top_machine.state; }),
            controller::TopState(controller::top::Splash{}));

  // This same press is marked splash -> running further down; the test polls until the state
  // changes.
  device.send(Port::MidiCapture, {0xBF, 0x03, 0x7F});
  ASSERT_TRUE(testkit::wait_until([&] {
    return locked([&] { return state->machines().top_machine.state; }) ==
           controller::TopState(controller::top::Running{});
  }));
}

TEST_F(LoopWorld, StatusReplyInPiecesRaisesThePowerButton) {
  VORN_SKIP_UNDER_EMULATION("the splash screen's time can run out before the slowed reply");
  start();
  // Waits for the first frame, so the loop is running before the reply arrives.
  ASSERT_TRUE(device.wait_received(Port::Display, 1, 2s));
  // Drops the startup MIDI, so the search below sees only what the reply causes.
  device.clear(Port::MidiPlayback);
  const Bytes reply{0xF0, 0x00, 0x21, 0x1D, 0x01, 0x01, 0x3A, 0x08, 0xF7};
  device.send_sysex(Port::MidiCapture, reply);
  ASSERT_TRUE(testkit::wait_until([&] {
    const auto midi = device_midi();
    // Polls until the three-byte message ending in 0xF7 appears among the device's MIDI.
    return std::find(midi.begin(), midi.end(), Bytes{0x39, 0x02, 0xF7}) != midi.end();
  }));
  const auto midi = device_midi();
  const auto ack = std::find(midi.begin(), midi.end(), Bytes{0x39, 0x02, 0xF7});
  // Requires two messages before it, so the lookbacks below stay inside the vector. Together the
  // three packets carry one nine-byte sysex starting with 0xF0 and ending with 0xF7.
  ASSERT_GE(ack - midi.begin(), 2);
  EXPECT_EQ(*(ack - 2), (Bytes{0xF0, 0x00, 0x21}));
  EXPECT_EQ(*(ack - 1), (Bytes{0x1D, 0x01, 0x01}));
  // The reply moves the top machine to the startup menu at entry 0.
  EXPECT_EQ(locked([&] { return state->machines().top_machine.state; }),
            controller::TopState(controller::top::StartupMenu{0}));
}

TEST_F(LoopWorld, ReportsAnUnknownSysexBody) {
  VORN_SKIP_UNDER_EMULATION(
      "the emulated graph overruns its cycles, and a device that misses one "
      "leaves its last MIDI buffer in place: events can be read twice");
  start();
  ASSERT_TRUE(device.wait_received(Port::Display, 1, 2s));
  // Redirects only after the first frame, so startup output stays out of the file.
  StderrFile err(dir.file("stderr.txt"));
  device.send_sysex(Port::MidiCapture, Bytes{0xF0, 0x7E, 0x00, 0x06, 0x02, 0xF7});
  // Waits for the first complete line instead of sleeping, then checks it is the only output. It
  // shows the body between 0xF0 and 0xF7 in decimal: 0x7E is 126 and 0x06 is 6.
  ASSERT_TRUE(testkit::wait_until([&] { return err.text().find('\n') != std::string::npos; }));
  EXPECT_EQ(err.text(), "unhandled sysex [126, 0, 6, 2]\n");
}

TEST_F(LoopWorld, VolumeStepsMoveTheVolumeAndCtrlCKeepsIt) {
  // Constant and different samples on each channel, so any gain other than unity, or swapped
  // channels, shows in the tap.
  constexpr float LEFT = 0.123456f, RIGHT = -0.654321f;
  testkit::AudioPlayer player(server, std::vector<float>(256, LEFT),
                              std::vector<float>(256, RIGHT));
  testkit::AudioTap tap(server);
  // Routes the player through both zorp-volume channels into the tap, so the tap sees the volume
  // stage's output.
  for (int c : {1, 2}) {
    const std::string n = std::to_string(c);
    ASSERT_EQ(
        jack_connect(device.client(), player.port_name(c).c_str(), ("zorp-volume:in" + n).c_str()),
        0);
    ASSERT_EQ(
        jack_connect(device.client(), ("zorp-volume:out" + n).c_str(), tap.port_name(c).c_str()),
        0);
  }
  start();
  ASSERT_TRUE(device.wait_received(Port::Display, 1, 2s));
  // Eighty steps sent in one go. The volume must end at exactly 255.
  std::vector<testkit::StandInDevice::Event> steps(80, {{0xBF, 0x4F, 0x01}});
  device.send(Port::MidiCapture, steps);
  ASSERT_TRUE(testkit::wait_until([&] { return shared->volume.load() == 255; }));
  EXPECT_EQ(locked([&] { return state->machines().top_machine.state; }),
            controller::TopState(controller::top::Volume{}));
  // The ramp to 255 is over once a block ends on the player's samples (the gain rises to 1).
  ASSERT_TRUE(testkit::wait_until([&] {
    // take() drains the blocks collected so far. Only the final sample of the last block is
    // checked, because earlier blocks may still be on the ramp.
    const auto taken = tap.take();
    if (taken.empty()) return false;
    const auto& last = taken.back();
    return last.frames > 0 && last.left[last.frames - 1] == LEFT &&
           last.right[last.frames - 1] == RIGHT;
  }));
  std::vector<testkit::AudioTap::Block> blocks;
  // Gathers at least eight blocks after the ramp, across as many take() calls as needed.
  ASSERT_TRUE(testkit::wait_until([&] {
    for (auto& block : tap.take()) blocks.push_back(block);
    return blocks.size() >= 8;
  }));
  for (const auto& block : blocks) {
    for (uint32_t i = 0; i < block.frames; ++i) {
      ASSERT_EQ(block.left[i], LEFT);  // unity gain passes the samples bit for bit
      ASSERT_EQ(block.right[i], RIGHT);
    }
  }
  ASSERT_TRUE(testkit::wait_until([&] {
    return locked([&] { return state->device().shown_screen; }) ==
           controller::ShownScreen{controller::Screen::Volume};
  }));
  // One step the other way: 255 becomes 254.
  device.send(Port::MidiCapture, {0xBF, 0x4F, 0x7F});
  ASSERT_TRUE(testkit::wait_until([&] { return shared->volume.load() == 254; }));

  // Raising SIGINT in the test process reaches the loop's handler, as Ctrl-C would.
  std::raise(SIGINT);
  ASSERT_TRUE(wait_end());
  // After the end, the shared running flag is cleared and the loop's result is false.
  EXPECT_FALSE(running);
  EXPECT_FALSE(end.get());
  stop();
  state.reset();  // dropping the state writes the configuration
  // The written configuration holds the last value, 254.
  EXPECT_NE(read_file(config_path()).find("\"volume\": 254"), std::string::npos)
      << read_file(config_path());
}

TEST_F(LoopWorld, QuitFromThePowerMenuEndsHalfASecondAfterTheButton) {
  start();
  ASSERT_TRUE(device.wait_received(Port::Display, 1, 2s));
  // Puts the machine straight into the power menu at its first entry, where the press below quits.
  locked([&] { state->machines().top_machine.state = controller::top::PowerMenu{0}; });
  // Taken just before the press, so the measured span also includes MIDI delivery.
  const auto pressed = Clock::now();
  device.send(Port::MidiCapture, {0xBF, 0x03, 0x7F});
  ASSERT_TRUE(wait_end(3s));
  const auto took = ended_at - pressed;
  // At least 490 ms, allowing 10 ms of clock slack below the half second, and under 900 ms.
  EXPECT_GE(took, 490ms);
  EXPECT_LT(took, 900ms);
}

TEST_F(LoopWorld, StopsWhenTheOscPortIsTaken) {
  boost::asio::io_context other;
  // Binding port 0 lets the system pick a free port. This socket keeps holding it, so the loop's
  // bind to that port fails.
  boost::asio::ip::udp::socket taken(other, {boost::asio::ip::address_v4::any(), 0});
  const uint16_t port = taken.local_endpoint().port();
  // Capture begins before start, because the bind error is printed while starting.
  testing::internal::CaptureStderr();
  start(true, port);
  // The loop ends by itself within two seconds instead of running without OSC.
  ASSERT_TRUE(wait_end(2s));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "error Address already in use getting osc socket at addr 0.0.0.0:" +
                std::to_string(port) + "\n");
}

TEST_F(LoopWorld, AsksForTheInitialSetOnceAndEchoesScreens) {
  // Records the address of every packet sent to the runner.
  struct Recorder final : controller::OscSink {
    std::vector<std::string>& sent;
    explicit Recorder(std::vector<std::string>& s) : sent(s) {}
    // Decodes each packet and keeps only its first message's address, or "(malformed)" when
    // decoding fails.
    boost::asio::awaitable<bool> send(std::span<const char> packet) override {
      auto messages = app::decode_osc_packet(packet);
      sent.push_back(messages ? messages->front().AddressPattern() : "(malformed)");
      co_return true;
    }
  };
  std::vector<std::string> sent;
  start();
  // Installs the recorder under the lock right after start, so it receives every packet sent to
  // the runner from then on.
  locked([&] { state->set_ws(std::make_shared<Recorder>(sent)); });
  ASSERT_TRUE(device.wait_received(Port::Display, 1, 2s));
  device.send(Port::MidiCapture, {0xBF, 0x03, 0x7F});  // splash -> running
  ASSERT_TRUE(testkit::wait_until([&] { return locked([&] { return sent.size() >= 1; }); }));
  device.send(Port::MidiCapture, {0x9F, 0x08, 0x40});  // volume touch -> overlay
  ASSERT_TRUE(testkit::wait_until([&] { return locked([&] { return sent.size() >= 2; }); }));
  // Extra pause, so that a repeated request would have time to show up before the exact
  // comparison.
  std::this_thread::sleep_for(100ms);
  // Exactly two packets: the initial set request once, then the echo of the volume screen.
  EXPECT_EQ(
      locked([&] { return sent; }),
      (std::vector<std::string>{"/vorn/inst/control/sets/load/initial", "/vornctl/show/volume"}));
}

TEST_F(LoopWorld, ShowsTheCrashScreenWhenACompanionExitsEarly) {
  // Executor for the companion set. It is joined only after the set's scope ends.
  boost::asio::thread_pool workers(1);
  {
    // The set shares running with the loop.
    app::CompanionSet companions(workers.get_executor(), running);
    // Both scripts start: early.sh exits at once with status 3, and later.sh exits after 0.3 s
    // with status 4.
    ASSERT_FALSE(
        companions.start({dir.write("early.sh", "#!/bin/sh\nexit 3\n", true), std::nullopt}, *log));
    ASSERT_FALSE(companions.start(
        {dir.write("later.sh", "#!/bin/sh\nsleep 0.3\nexit 4\n", true), std::nullopt}, *log));
    // Hands the companions to the loop, so their exits can reach it.
    start(true, 0, &companions);
    const auto logged =
        sink.wait_for_text("child process early.sh exited early with status exit status: 3", 3s);
    ASSERT_TRUE(logged);
    // The early exit is logged at severity 3.
    EXPECT_EQ(logged->severity(), 3);
    ASSERT_TRUE(testkit::wait_until([&] {
      return locked([&] { return state->machines().top_machine.state; }) ==
             controller::TopState(controller::top::Crashed{});
    }));
    // The crash clears apps_running and records early.sh as the crashed app.
    EXPECT_FALSE(locked([&] { return state->common().apps_running; }));
    EXPECT_EQ(locked([&] { return state->session().crashed_app->name; }), "early.sh");
    std::this_thread::sleep_for(500ms);  // the second exit is not reported
    EXPECT_FALSE(sink.wait_for(
        [](const auto& m) { return m.text.find("later.sh exited") != std::string::npos; }, 0ms));
    // Stops the loop while companions is still alive, before the scope destroys it.
    stop();
  }
  workers.join();
}

TEST_F(LoopWorld, UndoesForeignConnectionsToTheDisplay) {
  start();
  // Connects a foreign output to the display alias. The check below looks for it under the display
  // port's own name.
  const std::string display_alias = "system:display";
  const std::string foreign = device.port_name(Port::MidiCaptureExt);
  ASSERT_EQ(jack_connect(device.client(), foreign.c_str(), display_alias.c_str()), 0);
  EXPECT_TRUE(testkit::wait_until([&] {
    return !jack_port_connected_to(device.port(Port::MidiCaptureExt),
                                   device.port_name(Port::Display).c_str());
  }));
}

}  // namespace
