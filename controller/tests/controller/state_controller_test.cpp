// The controller state: construction, drop, redraw, JACK figures and the routing of events
// between the two machines.
#include "controller/state_controller.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "machine_helpers.hpp"
#include "midi/device_protocol.hpp"
#include "recording_sink.hpp"
#include "util/osc_packet.hpp"

namespace controller {
namespace {

using namespace controller::testing;
namespace fs = std::filesystem;

// Pops until the queue is empty, keeping the order, so a test compares exactly what was sent since
// its last drain.
std::vector<midi::Midi> drain_device(rt::Shared& shared) {
  std::vector<midi::Midi> out;
  while (auto m = shared.to_device.pop()) out.push_back(*m);
  return out;
}

class StateControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so afterwards pattern holds the directory it created.
    // The config file itself is not created here.
    std::string pattern = (fs::temp_directory_path() / "vorn-state-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    config_path = dir / "control.json";
  }
  // Removes the directory together with any configuration the states wrote on drop.
  void TearDown() override { fs::remove_all(dir); }

  // A state past construction and the splash, with its device messages drained.
  std::unique_ptr<StateController> running_state() {
    // The drains throw away the startup device messages and commands, so each test sees only what
    // its own events produce.
    auto state = std::make_unique<StateController>(*shared, "1.2.3", config_path, true);
    state->handle_event(ev::SplashDone{});
    drain_device(*shared);
    drain(state->machines().cmd_rx);
    return state;
  }

  fs::path dir;
  fs::path config_path;
  // The state and drain_device both use this object, and the tests read its volume and
  // knob_capture flags.
  std::unique_ptr<rt::Shared> shared = std::make_unique<rt::Shared>();
};

// No config file exists yet, so defaults apply and volume 178 is pushed into shared->volume.
// Startup sends exactly these four device messages in this order and queues no command.
TEST_F(StateControllerTest, StartsWithDefaultsResetsTheDeviceAndAsksForItsStatus) {
  {
    // The inner scope ends the state's lifetime before the file is inspected.
    StateController state(*shared, std::nullopt, config_path, true);
    EXPECT_EQ(state.config().volume, 178);
    EXPECT_EQ(shared->volume.load(), 178);
    EXPECT_EQ(
        drain_device(*shared),
        (std::vector<midi::Midi>{{0xFF}, {0xF0, 0x00, 0x21}, {0x1D, 0x01, 0x01}, {0x3A, 0xF7}}));
    EXPECT_EQ(state.machines().top_machine.state, TopState{top::Splash{}});
    EXPECT_EQ(state.machines().screen_machine.state, ScreenState{MainMenu{0}});
    EXPECT_EQ(state.common(), CommonContext{});
    EXPECT_EQ(state.machines().top_machine.context.common, CommonContext{});
    EXPECT_EQ(state.device().leds.colours().size(), 1u);
    EXPECT_EQ(state.device().knob_colours.sent[0], (midi::Rgb{255, 255, 255}));
    EXPECT_EQ(state.machines().cmd_rx.size(), 0u);
  }
  // Dropping the state writes the configuration back.
  EXPECT_EQ(config::Config::read_or_default(config_path), config::Config{});
  std::ifstream file(config_path);
  const std::string text((std::istreambuf_iterator<char>(file)), {});
  EXPECT_NE(text.find("\"volume\": 178"), std::string::npos) << text;
  EXPECT_NE(text.find("\"oscport\": 2345"), std::string::npos) << text;
  EXPECT_NE(text.find("\"param_step_detents\": 1"), std::string::npos) << text;
}

// Only the volume changes between what is read and what is written, so the other two configured
// values must survive the round trip.
TEST_F(StateControllerTest, TakesTheConfiguredVolumeAndWritesTheLastOneBack) {
  ASSERT_TRUE(config::write(config_path, config::Config{200, 3000, 4}));
  {
    StateController state(*shared, std::nullopt, config_path, false);
    EXPECT_EQ(shared->volume.load(), 200);
    state.config().volume = 12;  // the user turned the volume down
  }
  EXPECT_EQ(config::Config::read_or_default(config_path), (config::Config{12, 3000, 4}));
}

// The parent directory does not exist. Dropping the state must not throw, and must not create that
// directory.
TEST_F(StateControllerTest, AnUnwritableConfigurationIsIgnoredOnDrop) {
  auto state =
      std::make_unique<StateController>(*shared, std::nullopt, dir / "missing" / "c.json", true);
  EXPECT_NO_THROW(state.reset());
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(StateControllerTest, RedrawForgetsWhatTheDeviceShows) {
  auto state = running_state();
  state->device().leds.apply_screen(7, midi::LAYOUT_BACK_LIT, state->device().device_tx);
  state->device().knob_colours.wanted[2] = midi::Rgb{10, 10, 10};
  state->device().knob_colours.send_changed(state->device().device_tx);
  drain_device(*shared);

  // After redraw, the layout id is 0 and the back LED is recorded as off, so the next apply sends
  // everything again.
  state->redraw();
  EXPECT_EQ(state->device().leds.layout_id(), 0u);
  EXPECT_EQ(state->device().leds.colours().at(midi::CC_BACK), midi::LED_OFF);
  // Only the knob whose colour is not black goes out again.
  state->device().knob_colours.send_changed(state->device().device_tx);
  const auto knob_2 = midi::knob_colour(2, {10, 10, 10});
  EXPECT_EQ(drain_device(*shared), (std::vector<midi::Midi>(knob_2.begin(), knob_2.end())));
}

// tick 960 of 1920 ticks per beat gives a beat_fraction of 0.5. beats_per_bar and beat_type become
// the time signature 7/8.
TEST_F(StateControllerTest, CopiesTheJackFigures) {
  auto state = running_state();
  jack_position_t pos{};
  pos.valid = JackPositionBBT;
  pos.bar = 3;
  pos.beat = 2;
  pos.tick = 960;
  pos.ticks_per_beat = 1920;
  pos.beats_per_bar = 7;
  pos.beat_type = 8;
  state->update_jack(23.5f, TransportReading{true, pos});
  EXPECT_DOUBLE_EQ(state->transport().cpu_load, 23.5);
  EXPECT_TRUE(state->transport().jack_rolling);
  EXPECT_EQ(state->transport().bar, 3u);
  EXPECT_EQ(state->transport().beat, 2u);
  EXPECT_DOUBLE_EQ(state->transport().beat_fraction, 0.5);
  EXPECT_EQ(state->transport().time_signature, (std::pair<float, float>{7, 8}));

  // Without bar information only the rolling state follows.
  jack_position_t plain{};
  plain.bar = 9;
  state->update_jack(10.0f, TransportReading{false, plain});
  EXPECT_FALSE(state->transport().jack_rolling);
  EXPECT_EQ(state->transport().bar, 3u);
  EXPECT_DOUBLE_EQ(state->transport().beat_fraction, 0.5);

  // A failed query changes only the load.
  state->update_jack(11.0f, std::nullopt);
  EXPECT_DOUBLE_EQ(state->transport().cpu_load, 11.0);
  EXPECT_FALSE(state->transport().jack_rolling);

  // Ticks per beat of 0 count as 1.
  pos.ticks_per_beat = 0;
  pos.tick = 7;
  state->update_jack(11.0f, TransportReading{true, pos});
  EXPECT_DOUBLE_EQ(state->transport().beat_fraction, 7.0);
}

TEST_F(StateControllerTest, SendsNoPacketThatCarriesANonFiniteNumber) {
  auto state = running_state();
  auto sink = std::make_shared<RecordingSink>();
  // Routes outgoing packets into the recording sink, so the test can count what was actually sent.
  state->set_ws(sink);
  // A NaN argument makes the send report false and leaves the sink empty. A finite tempo goes
  // through once.
  EXPECT_FALSE(run(state->send_osc(util::osc_packet("/vorn/jack/transport/bpm", {std::nanf("")}))));
  EXPECT_TRUE(sink->sent.empty());
  EXPECT_TRUE(run(state->send_osc(util::osc_packet("/vorn/jack/transport/bpm", {120.0f}))));
  EXPECT_EQ(sink->sent.size(), 1u);
}

TEST_F(StateControllerTest, PowerOffSendsTheDeviceCommandAtOnceAndQueuesTheSecond) {
  auto state = running_state();
  const auto power_down = midi::device_command(midi::DEVICE_POWER_DOWN);
  const std::vector<midi::Midi> power_down_records(power_down.begin(), power_down.end());

  // The power-down message reaches the device queue at once, and DeviceCommand{5} waits in the
  // command queue.
  state->handle_event(power_off());
  EXPECT_EQ(drain_device(*shared), power_down_records);
  EXPECT_EQ(drain(state->machines().cmd_rx), (std::vector<Cmd>{cmd::DeviceCommand{5}}));

  // Again while powering down: both again.
  state->handle_event(power_off());
  EXPECT_EQ(drain_device(*shared), power_down_records);
  EXPECT_EQ(drain(state->machines().cmd_rx), (std::vector<Cmd>{cmd::DeviceCommand{5}}));

  // "Power Down" in the power menu sends only the first.
  auto menu = running_state();
  // power opens the power menu, and one jog up selects its Power Down row.
  menu->handle_event(power());
  menu->handle_event(jog_up());
  menu->handle_event(select());
  EXPECT_EQ(drain_device(*shared), power_down_records);
  EXPECT_EQ(drain(menu->machines().cmd_rx), (std::vector<Cmd>{cmd::DeviceCommand{2}}));
}

// From the splash, power opens the startup menu at row 0. Select there moves to Running, sets
// load_initial and queues DeviceCommand{2}.
TEST_F(StateControllerTest, StartupMenuKeepsOrRequestsTheInitialSet) {
  StateController state(*shared, std::nullopt, config_path, true);
  state.handle_event(power());
  EXPECT_EQ(state.machines().top_machine.state, TopState{top::StartupMenu{0}});
  state.handle_event(select());
  EXPECT_EQ(state.machines().top_machine.state, TopState{top::Running{}});
  EXPECT_TRUE(state.session().load_initial);
  EXPECT_EQ(drain(state.machines().cmd_rx), (std::vector<Cmd>{cmd::DeviceCommand{2}}));
}

// On a running state, power opens the power menu, and Select on its first row sets quit.
TEST_F(StateControllerTest, LaunchingEndsTheRun) {
  auto state = running_state();
  state->handle_event(power());
  EXPECT_FALSE(state->session().quit);
  state->handle_event(select());
  EXPECT_TRUE(state->session().quit);
}

TEST_F(StateControllerTest, ReturningToRunningReappliesTheLedLayout) {
  auto state = running_state();
  state->device().leds.apply_screen(3, midi::LAYOUT_DARK, state->device().device_tx);
  // touch(8) opens the volume overlay, and the layout recorded before it stays in place while the
  // overlay shows.
  state->handle_event(touch(8));
  EXPECT_EQ(state->device().leds.layout_id(), 3u);
  // Back closes the overlay, and returning to Running applies the screen's layout again, which
  // resets the id to 0.
  state->handle_event(back());
  EXPECT_EQ(state->device().leds.layout_id(), 0u);
}

TEST_F(StateControllerTest, PassesEventsToTheScreenMachineOnlyWhileRunning) {
  auto state = std::make_unique<StateController>(*shared, std::nullopt, config_path, true);
  // update_common also updates the top machine's copy, as the next check shows.
  state->update_common([](CommonContext& c) {
    c.instance_counts[InstanceListKind::Params] = 1;
    c.device_param_pages = {2};
  });
  EXPECT_EQ(state->machines().top_machine.context.common, state->common());

  // The press that closes the splash does not reach the main menu below.
  state->handle_event(select());
  EXPECT_EQ(state->machines().top_machine.state, TopState{top::Running{}});
  EXPECT_EQ(state->machines().screen_machine.state, ScreenState{MainMenu{0}});

  // While running it does.
  state->handle_event(select());
  EXPECT_EQ(state->machines().screen_machine.state,
            (ScreenState{DeviceParamDisplay{std::nullopt, 0, 0}}));

  // A knob touch that closes the overlay focuses the knob.
  state->handle_event(volume_up());
  drain(state->machines().cmd_rx);
  state->handle_event(touch(3));
  EXPECT_EQ(state->machines().top_machine.state, TopState{top::Running{}});
  EXPECT_EQ(state->machines().screen_machine.state, (ScreenState{DeviceParamDisplay{3, 0, 0}}));
  EXPECT_EQ(drain(state->machines().cmd_rx), (std::vector<Cmd>{cmd::ResetMeters{}}));

  // A page request closes the overlay and reaches the screen too.
  state->handle_event(show(Screen::ParamViewDisplay, 0, 0));
  state->handle_event(touch(8));
  // The context has no view pages here, so the screen machine takes the requested page 1 as it is.
  state->handle_event(ev::ViewPage{1});
  EXPECT_EQ(state->machines().screen_machine.state,
            (ScreenState{ParamViewDisplay{std::nullopt, 0, 1}}));

  // A screen request while crashed shows the screen.
  state->handle_event(ev::ChildExited{});
  state->handle_event(show(Screen::Main));
  EXPECT_EQ(state->machines().top_machine.state, TopState{top::Running{}});
  EXPECT_EQ(state->machines().screen_machine.state, ScreenState{MainMenu{0}});
}

TEST_F(StateControllerTest, RoutesTheKnobsToTheControllerWhereItUsesThem) {
  auto state = std::make_unique<StateController>(*shared, std::nullopt, config_path, true);
  // Only the entry given a paramview leads to capture on its display. A named entry without one,
  // and an index that does not exist, do not capture.
  state->user_views()[4].name = "scope";
  state->user_views()[4].paramview = "Default";
  state->user_views()[9].name = "meter";
  struct Step {
    const char* what;
    Event event;
    bool captured;
  };
  // Steps run in order on one state, so each one starts where the previous left it. A charge
  // notice during the splash is just a neutral event for reading the flag there. The popup steps
  // stay captured because the screen underneath is a parameter display.
  const Step steps[] = {
      {"splash", ev::ChargeChanged{100}, true},
      {"main menu", ev::SplashDone{}, false},
      {"volume overlay", touch(8), true},
      {"back on the main menu", back(), false},
      {"device parameters", show(Screen::DeviceParamDisplay, 0, 0), true},
      {"popup", ev::PopupShown{}, true},
      {"popup gone", ev::PopupExpired{}, true},
      {"power menu", power(), true},
      {"graph list", show(Screen::GraphLoad), false},
      {"param view", show(Screen::ParamViewDisplay, 1, 0), true},
      {"user view bound to a param view", show(Screen::UserViewDisplay, 0), true},
      {"user view without a param view", show(Screen::UserViewDisplay, 1), false},
      {"user view that does not exist", show(Screen::UserViewDisplay, 2), false},
      {"power menu again", power(), true},
      {"crash screen", ev::ChildExited{}, true},
      {"transport", show(Screen::Transport), false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    state->handle_event(step.event);
    EXPECT_EQ(shared->knob_capture.load(), step.captured);
  }
}

}  // namespace
}  // namespace controller
