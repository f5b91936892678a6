// The running screens end to end on the stand-in device: what the device receives (LEDs, knob
// colours, frames) and what is announced to the runner as the jog wheel, Select, Back and the
// knobs move through the menus.
#include <gtest/gtest.h>

#include <algorithm>

#include "device_messages.hpp"
#include "loop_with_runner.hpp"
#include "main/osc/osc_socket.hpp"
#include "midi/device_protocol.hpp"
#include "testkit/stand_in_device.hpp"
#include "testkit/stand_in_layers.hpp"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using namespace device_messages;

// One OSC message as sent: address and integer arguments.
struct Sent {
  std::string address;
  std::vector<int32_t> args;
  friend bool operator==(const Sent&, const Sent&) = default;
};

struct Recorder final : controller::OscSink {
  std::vector<Sent>& sent;
  explicit Recorder(std::vector<Sent>& s) : sent(s) {}
  boost::asio::awaitable<bool> send(std::span<const char> packet) override {
    auto messages = app::decode_osc_packet(packet);
    if (!messages || messages->empty()) co_return true;
    Sent s{messages->front().AddressPattern(), {}};
    for (auto a = messages->front().ArgumentsBegin(); a != messages->front().ArgumentsEnd(); ++a) {
      if (a->IsInt32()) s.args.push_back(a->AsInt32());
    }
    sent.push_back(std::move(s));
    co_return true;
  }
};

class RunningScreens : public LoopWorld {
 protected:
  void SetUp() override {
    hooks.render_main = [this](display::TextGrid& grid, uint64_t frame_count) {
      return state->render_main(grid, frame_count);
    };
    start();
    locked([&] {
      state->set_ws(std::make_shared<Recorder>(sent));
      state->session().load_initial = false;
      add_instance(0, 12);
      add_instance(3, 2);
      state->update_instance_params();
    });
    ASSERT_TRUE(device.wait_received(Port::Display, 1, 2s));
  }

  // An instance with `count` parameters p0.. (more than eight make two pages).
  void add_instance(std::size_t runner_index, int count) {
    patcher::PatcherInst inst;
    inst.name = "synth";
    inst.index = runner_index;
    state->model().instances.push_back(inst);
    for (int i = 0; i < count; ++i) {
      param::Param p;
      p.instance = runner_index;
      p.name = "p" + std::to_string(i);
      p.full_path = "/vorn/inst/" + std::to_string(runner_index) + "/params/" + p.name;
      p.normalized_path = p.full_path + "/normalized";
      p.detail = param::Number{0, 0, 1};
      p.normalized = i / 11.0;
      p.knob_colour = param::knob_colour(p.normalized);
      state->model().params.push_back(p);
    }
  }

  // Presses a control and waits until an OSC message with that address has gone out.
  Sent press_until(const Bytes& control, const std::string& address) {
    const std::size_t before = locked([&] { return sent.size(); });
    device.send(Port::MidiCapture, {control[0], control[1], control[2]});
    std::optional<Sent> found;
    testkit::wait_until([&] {
      return locked([&] {
        for (std::size_t i = before; i < sent.size(); ++i) {
          if (sent[i].address == address) found = sent[i];
        }
        return found.has_value();
      });
    });
    EXPECT_TRUE(found) << address;
    return found.value_or(Sent{});
  }

  std::size_t count_received(const Bytes& record) {
    const auto midi = device_midi();
    return static_cast<std::size_t>(std::count(midi.begin(), midi.end(), record));
  }

  // Whether the device received knob k's colour message for `colour`, records in a row.
  bool received_knob_colour(int k, midi::Rgb colour) {
    const auto midi = device_midi();
    std::vector<Bytes> wanted;
    for (const midi::Midi& m : midi::knob_colour(k, colour))
      wanted.emplace_back(m.data().begin(), m.data().end());
    return std::search(midi.begin(), midi.end(), wanted.begin(), wanted.end()) != midi.end();
  }

  Bytes last_frame() {
    const auto frames = device.received(Port::Display);
    return frames.empty() ? Bytes{} : frames.back().bytes;
  }

  std::vector<Sent> sent;
};

TEST_F(RunningScreens, WalkIntoAnInstanceTurnAKnobAndBackOut) {
  const Sent main = press_until(SELECT, "/vornctl/show/main");  // splash -> main menu
  EXPECT_TRUE(main.args.empty());
  ASSERT_TRUE(testkit::wait_until([&] { return count_received(BACK_OFF) == 1; }));

  press_until(SELECT, "/vornctl/show/device/param");
  EXPECT_TRUE(testkit::wait_until([&] { return count_received(BACK_LIT) == 2; }));  // splash, list

  const Sent page0 = press_until(SELECT, "/vornctl/show/device/param/display");
  EXPECT_EQ(page0.args, (std::vector<int32_t>{0, 0}));
  const auto colour = [&](std::size_t i) {
    return locked([&] { return state->model().params[i].knob_colour; });
  };
  ASSERT_TRUE(testkit::wait_until([&] { return received_knob_colour(7, colour(7)); }));
  EXPECT_TRUE(received_knob_colour(1, colour(1)));

  const Sent page1 = press_until(JOG_UP, "/vornctl/show/device/param/display");
  EXPECT_EQ(page1.args, (std::vector<int32_t>{0, 1}));
  ASSERT_TRUE(testkit::wait_until([&] { return received_knob_colour(3, colour(11)); }));

  // A knob turn steps parameter 8 and shows it: the frame changes.
  std::this_thread::sleep_for(100ms);
  const Bytes before = last_frame();
  const double normalized = locked([&] { return state->model().params[8].normalized; });
  press_until(KNOB_0_UP, "/vorn/inst/0/params/p8/normalized");
  EXPECT_GT(locked([&] { return state->model().params[8].normalized; }), normalized);
  EXPECT_TRUE(testkit::wait_until([&] { return last_frame() != before; }));

  press_until(BACK, "/vornctl/show/device/param");
  press_until(BACK, "/vornctl/show/main");
  EXPECT_TRUE(testkit::wait_until([&] { return count_received(BACK_OFF) == 2; }));
}

// The same walk with the stand-in runner: the model comes from its tree, the echoes and the
// knob's new value reach it over the WebSocket.
class RunningScreensWithRunner : public LoopWithRunner {
 protected:
  void SetUp() override { start_with_runner(); }
};

TEST_F(RunningScreensWithRunner, OpenTheRunnersFirstInstanceAndTurnAKnob) {
  press_until(SELECT, "/vornctl/show/main");
  press_until(SELECT, "/vornctl/show/device/param");
  const auto page0 = press_until(SELECT, "/vornctl/show/device/param/display");
  EXPECT_EQ(testkit::type_tags(page0), "ii");
  const auto page1 = press_until(JOG_UP, "/vornctl/show/device/param/display");
  ASSERT_EQ(page1.args.size(), 2u);
  EXPECT_EQ(testkit::as_number(page1.args[1]), 1.0);

  const std::string path = locked(
      [&] { return state->model().params[state->model().instance_params[0][8]].normalized_path; });
  const auto turned = press_until(KNOB_0_UP, path);
  EXPECT_EQ(testkit::type_tags(turned), "d");

  press_until(BACK, "/vornctl/show/device/param");
  press_until(BACK, "/vornctl/show/main");
}

// The runner's user view end to end: its data references' metadata makes layers, Select on
// "User Views" shows them over the frame, and the runner hides them by view number and z.
TEST_F(RunningScreensWithRunner, ShowsTheRunnersUserViewAndHidesItsLayersOnRequest) {
  testkit::StandInLayers layers;
  runner.edit_tree([&](nlohmann::json& root) { layers.add_to(root); });
  runner.notify({{"COMMAND", "PATH_ADDED"}, {"DATA", "/vorn/inst/0"}});  // instance 0 again
  ASSERT_TRUE(
      testkit::wait_until([&] { return locked([&] { return state->user_views().size(); }) == 1; }));
  EXPECT_EQ(locked([&] { return state->menus().user_view_list; }),
            std::vector<std::string>{"Scope"});

  press_until(SELECT, "/vornctl/show/main");
  device.send(Port::MidiCapture, {JOG_UP[0], JOG_UP[1], JOG_UP[2]});
  device.send(Port::MidiCapture, {JOG_UP[0], JOG_UP[1], JOG_UP[2]});
  const auto shown = press_until(SELECT, "/vornctl/show/userview/display");
  EXPECT_EQ(testkit::type_tags(shown), "i");
  ASSERT_EQ(shown.args.size(), 1u);
  EXPECT_EQ(testkit::as_number(shown.args[0]), 0.0);

  // The picture's frame lights the display's bottom row, which no text reaches.
  const auto bottom_row_lit = [&] {
    const auto frames = device.received(Port::Display);
    if (frames.empty() || frames.back().bytes.size() != 1032) return false;
    const Bytes& f = frames.back().bytes;
    for (int x = 0; x < 128; ++x)
      if (!((f[8 + x + 128 * 7] >> 7) & 1)) return false;
    return true;
  };
  ASSERT_TRUE(testkit::wait_until(bottom_row_lit));

  runner.push_osc({"/vornctl/userview/layer/hide", {int32_t{1}, int32_t{1}, true}});
  EXPECT_TRUE(testkit::wait_until([&] { return !bottom_row_lit(); }));
  runner.push_osc({"/vornctl/userview/layer/hide", {int32_t{1}, int32_t{255}, true}});
  EXPECT_TRUE(testkit::wait_until([&] {
    return locked([&] { return state->user_views().at(1).layers.at(0).hidden; });  // z -1
  }));
}

}  // namespace
