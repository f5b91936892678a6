// Incoming OSC: the controller vocabulary with its replies, the runner's values, the patterns
// and the address tables, and what malformed messages leave alone.
#include "controller/handle_osc.hpp"

#include <gtest/gtest.h>
#include <oscpack/osc/OscOutboundPacketStream.h>

#include <cmath>
#include <limits>

#include "controller/runner_cmds.hpp"
#include "controller/state_controller.hpp"
#include "recording_sink.hpp"
#include "temp_dir.hpp"

namespace controller {
namespace {

using namespace std::chrono_literals;
using testing::RecordingSink;
using testing::run;
using testkit::OscMessage;
using Messages = std::vector<OscMessage>;

// One OSC message built with oscpack's encoder, arguments streamed in.
class Message {
 public:
  // Each message is written into its own 512-byte buffer; the address is set here, and the
  // arguments follow through operator<<.
  explicit Message(const char* address) { out_ << osc::BeginMessage(address); }
  template <typename T>
  Message& operator<<(const T& arg) {
    out_ << arg;
    return *this;
  }
  // Closes the message and parses the bytes back, so the handler gets the same parsed form a
  // receiver of the packet would.
  osc::ReceivedMessage received() {
    out_ << osc::EndMessage;
    return osc::ReceivedMessage(osc::ReceivedPacket(out_.Data(), out_.Size()));
  }

 private:
  // Members are built in declaration order, so buffer_ is ready before out_ is built over its
  // storage.
  std::array<char, 512> buffer_{};
  osc::OutboundPacketStream out_{buffer_.data(), buffer_.size()};
};

class HandleOscTest : public ::testing::Test {
 protected:
  // Every test starts past the splash, with replies to the runner recorded in sink and the global
  // step at 0.01. The destructor restores the step because it is a process-wide value that tests
  // change.
  HandleOscTest() {
    state.handle_event(ev::SplashDone{});
    state.set_ws(sink);
    param::GLOBAL_DELTA = 0.01;
  }
  ~HandleOscTest() override { param::GLOBAL_DELTA = 0.01; }

  // Handles the message and gives the replies sent to the runner.
  Messages handle(Message& message) {
    // run carries the work that handle_osc returns through to its end. The recorded replies are
    // then taken and cleared, so each call gives back only its own.
    run(handle_osc(state, message.received()));
    return std::exchange(sink->sent, {});
  }
  Messages handle(Message&& message) { return handle(message); }

  // Instance 0 with a number parameter "x" (own step from metadata) and instance 3 listed
  // second, as the instance reload leaves them.
  void add_model() {
    param::Param p;
    p.full_path = "/vorn/inst/0/params/x";
    p.normalized_path = p.full_path + "/normalized";
    p.name = "x";
    p.detail = param::Number{0.5, 0, 1, std::nullopt};
    p.delta = 0.1;
    p.delta_from_meta = true;
    state.model().params.push_back(p);
    state.model().param_by_address[p.full_path] = 0;
    state.model().param_by_normalized_address[p.normalized_path] = 0;
    // Pairs of listed position and runner index: position 1 is runner instance 3, though only
    // instance 0's parameter is in the model.
    state.model().param_instances = {{0, 0}, {1, 3}};
  }

  testkit::TempDir dir;
  std::unique_ptr<rt::Shared> shared = std::make_unique<rt::Shared>();
  StateController state{*shared, std::nullopt, dir.file("control.json"), true};
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
};

TEST_F(HandleOscTest, AnswersDisplayQueriesOnlyAsAsked) {
  const Messages info{
      {"/vornctl/display/info", {int32_t{0}, int32_t{128}, int32_t{64}, int32_t{0}, 23.0}}};
  // A single argument naming display 0 gets the info reply, whether it is an int 0 or a float 0.4.
  // Display 1 or a second argument gets nothing, and the count reply is only given for a message
  // with no arguments.
  EXPECT_EQ(handle(Message("/vornctl/display/info") << osc::int32(0)), info);
  EXPECT_EQ(handle(Message("/vornctl/display/info") << 0.4f), info);
  EXPECT_EQ(handle(Message("/vornctl/display/info") << osc::int32(1)), Messages{});
  EXPECT_EQ(handle(Message("/vornctl/display/info") << osc::int32(0) << osc::int32(0)), Messages{});
  EXPECT_EQ(handle(Message("/vornctl/display/count")),
            (Messages{{"/vornctl/display/count", {int32_t{1}}}}));
  EXPECT_EQ(handle(Message("/vornctl/display/count") << osc::int32(0)), Messages{});
}

TEST_F(HandleOscTest, SetsTheGlobalStepWithinZeroToOne) {
  struct Case {
    const char* name;
    std::function<void(Message&)> arg;
    double delta;
  };
  // Floats and doubles are clamped to 0..1, while an int leaves the step as it was. A query with
  // no argument replies with the current step.
  const Case CASES[] = {{"double", [](Message& m) { m << 0.02; }, 0.02},
                        {"above 1", [](Message& m) { m << 2.5; }, 1.0},
                        {"float below 0", [](Message& m) { m << -0.2f; }, 0.0},
                        {"an int is ignored", [](Message& m) { m << osc::int32(1); }, 0.01}};
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    param::GLOBAL_DELTA = 0.01;
    Message m("/vornctl/param/delta");
    c.arg(m);
    EXPECT_EQ(handle(m), Messages{});
    EXPECT_EQ(param::GLOBAL_DELTA, c.delta);
  }
  EXPECT_EQ(handle(Message("/vornctl/param/delta")), (Messages{{"/vornctl/param/delta", {0.01}}}));
}

TEST_F(HandleOscTest, ShowsTheParametersOfAListedInstanceByRunnerIndex) {
  add_model();
  // Runner index 3 is found at listed position 1 through param_instances, and the parameter screen
  // opens there. Index 5 is in no pair, so only an error line goes to stderr.
  handle(Message("/vornctl/device/params") << osc::int32(3) << osc::int32(1));
  EXPECT_EQ(state.machines().screen_machine.state,
            ScreenState(DeviceParamDisplay{std::nullopt, 1, 1}));
  ::testing::internal::CaptureStderr();
  handle(Message("/vornctl/device/params") << osc::int32(5));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "no instance with visible params and index 5\n");
}

TEST_F(HandleOscTest, StoresTheViewOrderFromItsNonNegativeInts) {
  // Only int32 values of 0 or more are kept, in order: the int64 0 and the -1 are skipped, giving
  // {2, 0}.
  handle(Message("/vorn/inst/control/sets/views/order")
         << osc::int32(2) << osc::int64(0) << osc::int32(-1) << osc::int32(0));
  EXPECT_EQ(state.views().view_order, (std::vector<std::size_t>{2, 0}));
}

TEST_F(HandleOscTest, AppliesRunnerValuesWithExactlyOneArgument) {
  add_model();
  // A value message with two arguments is ignored; only a single argument sets the number.
  handle(Message("/vorn/inst/0/params/x") << 0.75 << 0.25);
  EXPECT_EQ(std::get<param::Number>(state.model().params[0].detail).value, 0.5);
  handle(Message("/vorn/inst/0/params/x") << 0.75);
  EXPECT_EQ(std::get<param::Number>(state.model().params[0].detail).value, 0.75);

  // A normalized value is stored in pending and the knob colour changes at once.
  handle(Message("/vorn/inst/0/params/x/normalized") << 0.8);
  ASSERT_TRUE(state.model().params[0].pending);
  EXPECT_EQ(state.model().params[0].pending->first, 0.8);
  EXPECT_EQ(state.model().params[0].knob_colour, (midi::Rgb{206, 206, 206}));
  EXPECT_EQ(state.model().params[0].normalized, 0.0);  // adopted by the next knob step, not here

  handle(Message("/vorn/jack/transport/bpm") << 133.5);
  EXPECT_EQ(state.transport().bpm, 133.5f);
  handle(Message("/vorn/jack/transport/rolling") << true);
  EXPECT_TRUE(state.transport().rolling);
  // rolling takes a bool only, so an int 0 leaves the transport rolling.
  handle(Message("/vorn/jack/transport/rolling") << osc::int32(0));
  EXPECT_TRUE(state.transport().rolling);
}

TEST_F(HandleOscTest, DropsNonFiniteRunnerNumbers) {
  constexpr double INF = std::numeric_limits<double>::infinity();
  const char* const ADDRESSES[] = {"/vorn/inst/0/params/x", "/vorn/inst/0/params/x/normalized",
                                   "/vorn/inst/0/params/x/meta/delta", "/vorn/jack/transport/bpm"};
  // Each address gets NaN and both infinities, as a double and as a float. The model and tempo are
  // reset each round, so every case starts from value 0.5, step 0.1 and 100 BPM.
  for (const char* address : ADDRESSES) {
    for (const double value : {std::nan(""), INF, -INF}) {
      for (const bool as_float : {false, true}) {
        SCOPED_TRACE(std::string(address) + " " + std::to_string(value) + (as_float ? " f" : " d"));
        state.model() = {};
        add_model();
        state.transport().bpm = 100.0f;
        Message message(address);
        if (as_float) {
          message << float(value);
        } else {
          message << value;
        }
        handle(message);

        param::Param& x = state.model().params[0];
        EXPECT_EQ(std::get<param::Number>(x.detail).value, 0.5);
        EXPECT_EQ(x.delta, 0.1);
        EXPECT_FALSE(x.pending.has_value());
        EXPECT_EQ(x.knob_colour, midi::Rgb{});
        EXPECT_EQ(state.transport().bpm, 100.0f);
        // Had a value been stored as pending, moving its time a second back would let the knob
        // step adopt it, and the sent value would show it.
        if (x.pending) x.pending->second -= 1s;  // rested: the knob step takes it
        // The knob and tempo steps work from the untouched values: normalized 0 plus step 0.1
        // sends 0.1, and 100 plus one sends 101.
        run(offset_param(state, 0, +1));
        run(process_runner_cmd(state, cmd::OffsetTempo{+1}));
        EXPECT_EQ(sink->sent, (Messages{{"/vorn/inst/0/params/x/normalized", {0.1}},
                                        {"/vorn/jack/transport/bpm", {101.0f}}}));
        sink->sent.clear();
      }
    }
  }
}

TEST_F(HandleOscTest, DropsATempoBeyondTheRangeOfAFloat) {
  // ±1e300 is finite as a double but far outside a float's range, so the tempo stays at 100.
  for (const double bpm : {1e300, -1e300}) {
    SCOPED_TRACE(bpm);
    state.transport().bpm = 100.0f;
    handle(Message("/vorn/jack/transport/bpm") << bpm);
    EXPECT_EQ(state.transport().bpm, 100.0f);
  }
}

TEST_F(HandleOscTest, MatchesTheStepPatternOnlyForStepAddresses) {
  add_model();
  // meta/delta with a number sets the parameter's own step, and with no argument it clears that
  // step. The plain meta address carries JSON instead.
  handle(Message("/vorn/inst/0/params/x/meta/delta") << 0.2);
  EXPECT_EQ(state.model().params[0].delta, 0.2);
  handle(Message("/vorn/inst/0/params/x/meta/delta"));
  EXPECT_EQ(state.model().params[0].delta, std::nullopt);
  handle(Message("/vorn/inst/0/params/x/meta") << "{\"hidden\": true}");
  EXPECT_TRUE(state.model().params[0].hidden());
  // Twenty digits exceed even 2^64 − 1, so the message matches no instance and the hidden flag set
  // just before stays.
  handle(Message("/vorn/inst/99999999999999999999/params/x/meta") << "{}");  // index too large
  EXPECT_TRUE(state.model().params[0].hidden());
}

TEST_F(HandleOscTest, ClearsTheLoadedPresetForANonText) {
  state.menus().preset_names = {"initial", "A"};
  // A text naming an entry of preset_names sets that entry's index, and any other argument type
  // clears both the name and the index.
  handle(Message("/vorn/inst/control/sets/presets/loaded") << "A");
  EXPECT_EQ(state.menus().loaded_preset_index, 1u);
  handle(Message("/vorn/inst/control/sets/presets/loaded") << osc::int32(1));
  EXPECT_EQ(state.menus().loaded_preset, std::nullopt);
  EXPECT_EQ(state.menus().loaded_preset_index, std::nullopt);
}

TEST_F(HandleOscTest, MovesADataReferencesLayerWithItsMetaAndSharedMemoryName) {
  patcher::PatcherInst inst;
  inst.data_refs["scope"] = {};
  state.model().instances.push_back(inst);
  const std::string address = "/vorn/inst/4/data_refs/scope";
  // Both tables point at model position 0, not at the runner index 4 in the address.
  state.model().dataref_by_meta_address[address + "/meta"] = {0, "scope"};
  state.model().dataref_by_shm_address[address + "/shm"] = {0, "scope"};

  // The meta JSON puts the reference into user view 2, named Scope, under the key "0 scope", made
  // of position and name.
  handle(Message((address + "/meta").c_str()) << R"({"view": 2, "viewname": "Scope", "z": -1})");
  ASSERT_EQ(state.user_views().count(2), 1u);
  EXPECT_EQ(state.menus().user_view_list, std::vector<std::string>{"Scope"});
  EXPECT_EQ(state.common().user_view_count, 1u);
  EXPECT_EQ(state.user_views()[2].layers.at(0).key, "0 scope");

  // The shared-memory name arrives separately and sets the layer's kind.
  handle(Message((address + "/shm").c_str()) << "scope-f32-1024-1");
  EXPECT_EQ(state.user_views()[2].layers.at(0).kind, userview::LayerKind::F32);

  // Another view: out of view 2, which goes, into view 5; garbled meta: no layer at all.
  handle(Message((address + "/meta").c_str()) << R"({"view": 5})");
  EXPECT_EQ(state.user_views().count(2), 0u);
  ASSERT_EQ(state.user_views().count(5), 1u);
  EXPECT_EQ(state.user_views()[5].layers.at(0).shm_name, "scope-f32-1024-1");
  handle(Message((address + "/meta").c_str()) << "{view");
  EXPECT_TRUE(state.user_views().empty());
  EXPECT_EQ(state.common().user_view_count, 0u);
}

TEST_F(HandleOscTest, SetsLayerFlagsByViewNumberAndTheLowByteOfZ) {
  userview::ViewData data;
  data.view = 7;
  data.z = -1;
  // Makes view 7 with one layer at z -1, whose low byte is 255. The layer is then marked clean so
  // that the redraw checks below show a change.
  state.update_userview_layer("0 a", std::nullopt, data);
  userview::UserViewLayer& layer = state.user_views()[7].layers.at(0);
  layer.dirty = false;

  handle(Message("/vornctl/userview/layer/hide") << osc::int32(7) << osc::int32(255));  // too few
  EXPECT_FALSE(layer.hidden);
  handle(Message("/vornctl/userview/layer/hide") << osc::int32(7) << osc::int32(255) << true);
  EXPECT_TRUE(layer.hidden);
  // The z may also come as a double.
  handle(Message("/vornctl/userview/layer/hide") << osc::int32(7) << 255.0 << false);
  EXPECT_FALSE(layer.hidden);
  // 511 has the same low byte as -1, namely 255, so it finds the layer too, and an int 1 works as
  // the flag.
  handle(Message("/vornctl/userview/layer/xor")
         << osc::int32(7) << osc::int32(511) << osc::int32(1));
  EXPECT_TRUE(layer.xor_);
  handle(Message("/vornctl/userview/layer/xor")
         << osc::int32(7) << osc::int32(0) << false);  // no z 0
  handle(Message("/vornctl/userview/layer/xor")
         << osc::int32(6) << osc::int32(255) << false);  // no view 6
  handle(Message("/vornctl/userview/layer/xor")
         << osc::int32(7) << osc::int32(255) << "no");  // not a flag
  EXPECT_TRUE(layer.xor_);
  // A redraw naming only the view marks nothing, while one with view and z marks the layer dirty.
  handle(Message("/vornctl/userview/layer/redraw") << osc::int32(7));
  EXPECT_FALSE(layer.dirty);
  handle(Message("/vornctl/userview/layer/redraw") << osc::int32(7) << osc::int32(255));
  EXPECT_TRUE(layer.dirty);
}

}  // namespace
}  // namespace controller
