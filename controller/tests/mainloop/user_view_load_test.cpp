// User views under load, with the stand-in runner: the loop keeps answering over UDP while a
// tree of thousands of layers installs and while a large waveform is redrawn again and again.
#include <gtest/gtest.h>

#include <boost/asio/ip/udp.hpp>

#include "answer_probe.hpp"
#include "loop_with_runner.hpp"
#include "oscquery/reads.hpp"
#include "testkit/shm_producer.hpp"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

class UserViewLoad : public LoopWithRunner {
 protected:
  void SetUp() override {
    {
      boost::asio::ip::udp::socket probe(io, {boost::asio::ip::address_v4::loopback(), 0});
      osc_port = probe.local_endpoint().port();
    }
    start_with_runner(osc_port);
    locked([&] { state->session().load_initial = false; });
  }

  // Data references of the runner's instance 0 that declare layers. The runner answers the
  // instance read with the tree as it is now, serialised here, so that its thread stays free
  // to record answers while the loop takes the tree in.
  void add_layers(const std::vector<std::pair<std::string, nlohmann::json>>& layers,
                  const std::string& shm = "") {
    runner.edit_tree([&](nlohmann::json& root) {
      nlohmann::json& refs =
          root["CONTENTS"]["vorn"]["CONTENTS"]["inst"]["CONTENTS"]["0"]["CONTENTS"]["data_refs"];
      for (const auto& [name, meta] : layers) {
        refs["CONTENTS"][name] = {{"TYPE", "s"},
                                  {"VALUE", ""},
                                  {"CONTENTS",
                                   {{"meta", {{"TYPE", "s"}, {"VALUE", meta.dump()}}},
                                    {"shm", {{"TYPE", "s"}, {"VALUE", shm}}}}}};
      }
    });
    runner.answer(std::string(oscquery::INSTANCES_PATH),
                  {.body = runner.tree()["CONTENTS"]["vorn"]["CONTENTS"]["inst"].dump()});
  }

  // Has the loader read instance 0 again.
  void announce() { runner.notify({{"COMMAND", "PATH_ADDED"}, {"DATA", "/vorn/inst/0"}}); }

  void send_udp(const testkit::OscMessage& message) {
    const std::vector<char> packet = testkit::encode(message);
    udp.send_to(boost::asio::buffer(packet), {boost::asio::ip::address_v4::loopback(), osc_port});
  }

  std::size_t layer_count() {
    return locked([&] {
      std::size_t count = 0;
      for (const auto& [number, view] : state->user_views()) count += view.layers.size();
      return count;
    });
  }

  uint16_t osc_port = 0;
  boost::asio::io_context udp_context;
  boost::asio::ip::udp::socket udp{udp_context, {boost::asio::ip::address_v4::loopback(), 0}};
};

TEST_F(UserViewLoad, AnswersWhileATreeOfThousandsOfLayersInstalls) {
  constexpr std::size_t LAYERS = 5000;
  std::vector<std::pair<std::string, nlohmann::json>> layers;
  for (std::size_t i = 0; i < LAYERS; ++i) {
    layers.emplace_back("layer" + std::to_string(i),
                        nlohmann::json{{"view", i % 2 ? i : 1}, {"z", int(i % 7) - 3}});
  }
  add_layers(layers);
  AnswerProbe probe(runner, osc_port);
  announce();
  ASSERT_TRUE(testkit::wait_until([&] { return layer_count() == LAYERS; }, 20s));
  const AnswerProbe::Result r = probe.stop();
  EXPECT_LT(r.worst, 250ms) << r.answered << " of " << r.asked << " asks answered";
}

// Each redraw of a waveform reads all of its floats; the loop must not wait for that.
TEST_F(UserViewLoad, AnswersWithin100MsWhileALargeWaveformIsRedrawn20TimesASecond) {
  constexpr std::size_t BYTES = std::size_t(128) << 20;  // 32 Mi floats: a read takes ~100 ms
  testkit::ShmProducer wave(testkit::ShmProducer::unique_name("-f32-1024-1"), BYTES);
  const std::vector<float> halves(std::size_t(1) << 18, 0.5f);
  for (std::size_t at = 0; at < BYTES; at += halves.size() * sizeof(float)) {
    wave.write(at,
               {reinterpret_cast<const uint8_t*>(halves.data()), halves.size() * sizeof(float)});
  }
  add_layers({{"wave", {{"view", 7}}}}, wave.name());
  announce();
  ASSERT_TRUE(testkit::wait_until([&] { return layer_count() == 1; }));

  // Shown, its bars of 15 pixels each way light rows 30 and 31 of every column.
  const auto wave_shown = [&] {
    const auto frames = device.received(Port::Display);
    if (frames.empty() || frames.back().bytes.size() != 1032) return false;
    const Bytes& f = frames.back().bytes;
    for (int x = 0; x < 128; ++x)
      if (((f[8 + x + 128 * 3] >> 6) & 3) != 3) return false;
    return true;
  };
  send_udp({"/vornctl/userview/display", {int32_t{7}}});
  ASSERT_TRUE(testkit::wait_until(wave_shown));

  AnswerProbe probe(runner, osc_port);
  for (int i = 0; i < 40; ++i) {
    send_udp({"/vornctl/userview/layer/redraw", {int32_t{7}, int32_t{0}}});
    std::this_thread::sleep_for(50ms);
  }
  const AnswerProbe::Result r = probe.stop();
  EXPECT_LT(r.worst, 100ms) << r.answered << " of " << r.asked << " asks answered";
  EXPECT_TRUE(wave_shown());
}

}  // namespace
