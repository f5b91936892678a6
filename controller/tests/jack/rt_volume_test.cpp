// The volume stage of "zorp-volume": the stage on plain buffers, and on a real server with
// audio played into it and tapped behind it.
#include "main/jack/rt_volume.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "jack_world.hpp"

namespace {

// The stage without ports: run() is all it does with the buffers.
struct Stage {
  app::JackApi api;
  rt::Shared shared;
  rt::VolumeStage stage{api, {}, shared};
};

std::vector<float> signal(std::size_t n, float scale) {
  std::vector<float> s(n);
  for (std::size_t i = 0; i < n; ++i) s[i] = scale * std::sin(0.01f * float(i)) + 1e-40f;
  return s;
}

bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

}  // namespace

TEST(VolumeGain, IsTheFourthPowerOfTheByte) {
  EXPECT_EQ(rt::volume_gain(255), 1.0f);
  EXPECT_EQ(rt::volume_gain(0), 0.0f);
  EXPECT_NEAR(rt::volume_gain(178), 0.2374f, 1e-4);
  EXPECT_EQ(rt::volume_gain(300), 1.0f);  // clamped
}

TEST(VolumeStage, PassesBitExactAtFullVolume) {
  auto stage = std::make_unique<Stage>();
  const auto left = signal(256, 0.9f), right = signal(256, -0.4f);
  std::vector<float> out_l(256), out_r(256);
  for (int cycle = 0; cycle < 3; ++cycle) {
    stage->stage.run(left.data(), right.data(), out_l.data(), out_r.data(), 256, 255);
    EXPECT_TRUE(same_bits(out_l, left));
    EXPECT_TRUE(same_bits(out_r, right));
  }
}

TEST(VolumeStage, RampsAcrossOneCycleThenHoldsTheLastGain) {
  for (uint32_t n : {128u, 256u, 1024u}) {
    SCOPED_TRACE(n);
    auto stage = std::make_unique<Stage>();
    const std::vector<float> ones(n, 1.0f);
    std::vector<float> out_l(n), out_r(n);
    stage->stage.run(ones.data(), ones.data(), out_l.data(), out_r.data(), n, 178);

    const float step = (178.0f - 255.0f) / float(n);
    float v = 255.0f;
    for (uint32_t k = 0; k < n; ++k, v += step) {
      EXPECT_FLOAT_EQ(out_l[k], rt::volume_gain(v));
      EXPECT_EQ(out_r[k], out_l[k]);
    }
    EXPECT_GT(out_l.front(), out_l.back());  // falling towards the target
    EXPECT_EQ(stage->stage.last_volume(), 178);
    const float held = out_l.back();
    EXPECT_EQ(stage->stage.gain(), held);
    EXPECT_NEAR(held, rt::volume_gain(178 - step), 1e-5);  // one step short of the target

    stage->stage.run(ones.data(), ones.data(), out_l.data(), out_r.data(), n, 178);
    for (uint32_t k = 0; k < n; ++k) ASSERT_EQ(out_l[k], held);
  }
}

TEST(VolumeStage, RampToSilenceLeavesTheGainOfItsLastSample) {
  const uint32_t n = 256;
  auto stage = std::make_unique<Stage>();
  const std::vector<float> ones(n, 1.0f);
  std::vector<float> out(n);
  stage->stage.run(ones.data(), ones.data(), out.data(), out.data(), n, 0);
  EXPECT_NEAR(stage->stage.gain(), std::pow(1.0f / float(n), 4.0f), 1e-12);
  EXPECT_GT(stage->stage.gain(), 0.0f);
}

TEST(VolumeStage, ReportsThePeakOfEachChannelAfterTheGain) {
  auto stage = std::make_unique<Stage>();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> left = {0.1f, -0.8f, 0.3f, nan}, right = {nan, 0.25f, -0.5f, 0.0f};
  std::vector<float> out_l(4), out_r(4);
  rt::Peaks peaks = stage->stage.run(left.data(), right.data(), out_l.data(), out_r.data(), 4, 255);
  EXPECT_EQ(peaks.left, 0.8f);
  EXPECT_EQ(peaks.right, 0.5f);

  // Every cycle starts again from 0; an empty cycle reports 0 and only settles the volume.
  const float gain = stage->stage.gain();
  peaks = stage->stage.run(nullptr, nullptr, nullptr, nullptr, 0, 17);
  EXPECT_EQ(peaks.left, 0.0f);
  EXPECT_EQ(peaks.right, 0.0f);
  EXPECT_EQ(stage->stage.last_volume(), 17);
  EXPECT_EQ(stage->stage.gain(), gain);
}

// The stage on a real server: a player feeds "in1"/"in2", a tap listens behind "out1"/"out2".
class VolumeOnServer : public JackWorld {
 protected:
  static constexpr float LEFT = 0.5f, RIGHT = -0.25f;

  void SetUp() override {
    start();
    player = std::make_unique<testkit::AudioPlayer>(server, std::vector<float>{LEFT, -LEFT},
                                                    std::vector<float>{RIGHT, -RIGHT});
    tap = std::make_unique<testkit::AudioTap>(server);
    jack_client_t* c = device.client();
    ASSERT_EQ(jack_connect(c, player->port_name(1).c_str(), "zorp-volume:in1"), 0);
    ASSERT_EQ(jack_connect(c, player->port_name(2).c_str(), "zorp-volume:in2"), 0);
    ASSERT_EQ(jack_connect(c, "zorp-volume:out1", tap->port_name(1).c_str()), 0);
    ASSERT_EQ(jack_connect(c, "zorp-volume:out2", tap->port_name(2).c_str()), 0);
    settled_connections("zorp-volume:out2", {"system:playback_2", tap->port_name(2)});
  }

  // Blocks recorded from now on over `cycles` of the device's cycles, after the connections
  // have settled.
  std::vector<testkit::AudioTap::Block> listen(uint64_t cycles) {
    tap->take();
    EXPECT_TRUE(device.wait_cycles(cycles));
    return tap->take();
  }

  std::unique_ptr<testkit::AudioPlayer> player;
  std::unique_ptr<testkit::AudioTap> tap;
};

TEST_F(VolumeOnServer, IsSilentUntilTheVolumeIsSetThenPassesBitExact) {
  // The first cycle ramped from 255 to 0, which leaves the gain at (1/n)^4: about -190 dB.
  const float residue = std::pow(1.0f / float(server.period_frames()), 4.0f);
  for (const auto& block : listen(10)) {
    for (uint32_t i = 0; i < block.frames; ++i) {
      ASSERT_LE(std::fabs(block.left[i]), LEFT * residue * 1.0001f);
      ASSERT_LE(std::fabs(block.right[i]), -RIGHT * residue * 1.0001f);
    }
  }
  EXPECT_LE(shared->peak_left.load(), LEFT * residue * 1.0001f);

  shared->volume.store(255);
  ASSERT_TRUE(device.wait_cycles(6));  // the ramp cycle
  const auto blocks = listen(10);
  ASSERT_FALSE(blocks.empty());
  for (const auto& block : blocks) {
    for (uint32_t i = 0; i < block.frames; ++i) {
      ASSERT_EQ(std::fabs(block.left[i]), LEFT);
      ASSERT_EQ(std::fabs(block.right[i]), -RIGHT);
    }
  }
  EXPECT_EQ(shared->peak_left.load(), LEFT);
  EXPECT_EQ(shared->peak_right.load(), -RIGHT);
}

TEST_F(VolumeOnServer, ReportsPeaksOfTheAttenuatedOutput) {
  shared->volume.store(178);
  ASSERT_TRUE(device.wait_cycles(6));
  const auto blocks = listen(10);
  ASSERT_FALSE(blocks.empty());
  const float left = std::fabs(blocks.back().left[0]);
  // The ramp from 0 ended one step (178 / n) short of 178 and holds that gain.
  const float held = rt::volume_gain(178.0f - 178.0f / float(server.period_frames()));
  EXPECT_NEAR(left, LEFT * held, 1e-5);
  EXPECT_EQ(shared->peak_left.load(), left);
  EXPECT_EQ(shared->peak_right.load(), std::fabs(blocks.back().right[0]));
}
