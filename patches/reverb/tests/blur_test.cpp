// "Blur~": the diffusion chains and their rings.
#include "blur.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "operators/allpass.hpp"

#include "same_bits.hpp"
#include "section_fixture.hpp"

namespace reverb_test {
namespace {

TEST(Blur, ImpulseGivesTheProductOfTheDirectTermsOnTheSameSample) {
  Rig<VORN::VORNSubpatcher_1111> rig;
  std::vector<double> in(256, 0.0), outL(256), outR(256);
  in[0] = 1;
  rig.run({in.data(), in.data()}, {outL.data(), outR.data()}, 256);
  EXPECT_EQ(outL[0], 0.2197265625);
  EXPECT_EQ(outR[0], 0.2197265625);
}

TEST(Blur, AnnouncesSixteenRingsOfFullSizeAtAnyRate) {
  for (double rate : {22050.0, 44100.0, 96000.0}) {
    SCOPED_TRACE(rate);
    Rig<VORN::VORNSubpatcher_1111> rig(rate, 64);
    ASSERT_EQ(rig.engine.dataRefs.size(), 16u);
    for (VORN::DataRefIndex i = 4; i <= 19; ++i) {
      VORN::DataRef* ref = rig.section.getDataRef(i);
      ASSERT_NE(ref, nullptr);
      EXPECT_EQ(ref->size, 65536u * 8);
    }
    EXPECT_EQ(rig.section.getDataRef(20), nullptr);
  }
}

// The chains keep only the slots their fixed delays reach: the same samples as allpasses on
// whole rings, at the highest rate too (the longest stage, 12.73 ms, is 2444.16 samples there),
// long enough for the write positions to pass the whole ring's end.
TEST(Blur, KeepsOnlyTheSlotsItsDelaysReachWithTheSameSamples) {
  const double stageMs[4] = {4.76, 3.58, 12.73, 9.3};
  const double stageGain[4] = {0.75, 0.75, 0.625, 0.625};
  for (double rate : {22050.0, 48000.0, 192000.0}) {
    SCOPED_TRACE(rate);
    const VORN::Index n = 128;
    Rig<VORN::VORNSubpatcher_1111> rig(rate, n);
    std::vector<std::vector<double>> rings(8, std::vector<double>(65536));
    ops::Allpass whole[4];
    for (int k = 0; k < 4; ++k) {
      whole[k].gain = stageGain[k];
      int r = 2 * k;
      for (ops::DelayLine* line : {&whole[k].feed_forward, &whole[k].feed_back}) {
        line->max_delay = ops::Allpass::MAX_DELAY;
        line->bind(rings[r++].data(), 65536);
        line->clear();
      }
    }
    std::mt19937 random(3);
    std::uniform_real_distribution<double> noise(-1, 1);
    std::vector<double> in(n), outL(n), outR(n);
    for (int block = 0; block < 600; ++block) {
      for (double& x : in) x = noise(random);
      rig.run({in.data(), in.data()}, {outL.data(), outR.data()}, n);
      for (VORN::Index i = 0; i < n; ++i) {
        double y = in[i];
        for (int k = 0; k < 4; ++k) y = whole[k].process(y, stageMs[k], rate);
        ASSERT_EQ(outL[i], y) << "block " << block << " sample " << i;
      }
    }
  }
}

// Each chain runs its four allpasses frame by frame in one loop: bit for bit the allpasses
// sample by sample, through blocks of uneven lengths (chunks that end where a ring wraps or a
// read straddles its end, a block passing the whole ring's end), for samples that are not
// finite, -0 and a step that overflows, on both channels.
TEST(Blur, ChainsMatchTheirAllpassesSampleBySampleBitForBit) {
  const double stageMs[4] = {4.76, 3.58, 12.73, 9.3};
  const double stageGain[4] = {0.75, 0.75, 0.625, 0.625};
  const double inf = std::numeric_limits<double>::infinity();
  for (double rate : {48000.0, 44100.0}) {
    SCOPED_TRACE(rate);
    Rig<VORN::VORNSubpatcher_1111> rig(rate, 1000);
    std::vector<std::vector<double>> rings(16, std::vector<double>(65536));
    ops::Allpass whole[2][4];
    for (int c = 0; c < 2; ++c)
      for (int k = 0; k < 4; ++k) {
        whole[c][k].gain = stageGain[k];
        int r = 8 * c + 2 * k;
        for (ops::DelayLine* line : {&whole[c][k].feed_forward, &whole[c][k].feed_back}) {
          line->max_delay = ops::Allpass::MAX_DELAY;
          line->bind(rings[r++].data(), 65536);
          line->clear();
        }
      }
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-1, 1);
    const VORN::Index sizes[] = {128, 7, 300, 1000, 64, 129, 128, 128, 513};
    std::vector<double> in[2] = {std::vector<double>(1000), std::vector<double>(1000)};
    std::vector<double> out[2] = {std::vector<double>(1000), std::vector<double>(1000)};
    VORN::Index frames = 0;
    for (int block = 0; frames < 70000; ++block) {
      const VORN::Index n = sizes[block % 9];
      for (auto& x : in)
        for (VORN::Index i = 0; i < n; ++i) x[i] = noise(random);
      if (block == 20) in[0][3] = NAN, in[1][0] = inf, in[0][n - 1] = -inf, in[1][5] = -0.0;
      if (block == 21) in[0][0] = 1.5e308, in[0][1] = -1.5e308, in[1][2] = 1.7e308;
      if (block == 30)  // 1000 frames: every stage's reads straddle its ring's end in it
        for (VORN::Index i = 0; i < n; ++i) in[0][i] = i % 2 ? inf : -inf, in[1][i] = NAN;
      rig.run({in[0].data(), in[1].data()}, {out[0].data(), out[1].data()}, n);
      for (int c = 0; c < 2; ++c)
        for (VORN::Index i = 0; i < n; ++i) {
          double y = in[c][i];
          for (int k = 0; k < 4; ++k) y = whole[c][k].process(y, stageMs[k], rate);
          ASSERT_TRUE(same_bits(out[c][i], y))
              << "channel " << c << " block " << block << " sample " << i;
        }
      frames += n;
    }
  }
}

// A chain runs in one loop only while its rings are apart. Here, after blocks in that loop, the
// runner lends one buffer to the first stage's input history and, 172 frames on, to the second
// stage's output history, whose reads (171.84 samples back) then reach the slots the first stage
// writes in the same block: the samples are those of the allpasses one after the other over the
// block on the same memory.
TEST(Blur, AChainWhoseRingsComeToOverlapRunsStageByStage) {
  const double rate = 48000, stageMs[4] = {4.76, 3.58, 12.73, 9.3};
  const double stageGain[4] = {0.75, 0.75, 0.625, 0.625};
  const VORN::Index n = 128;
  const std::size_t size = 65536 + 1024;
  Rig<VORN::VORNSubpatcher_1111> rig(rate, n);
  // The left chain's allpasses on whole rings, as Blur~ keeps them.
  std::vector<std::vector<double>> rings(8, std::vector<double>(65536));
  ops::Allpass whole[4];
  for (int k = 0; k < 4; ++k) {
    whole[k].gain = stageGain[k];
    int r = 2 * k;
    for (ops::DelayLine* line : {&whole[k].feed_forward, &whole[k].feed_back}) {
      line->max_delay = ops::Allpass::MAX_DELAY;
      line->bind(rings[r++].data(), 65536);
      line->clear();
    }
  }
  std::vector<double> lent(size, 0.0), lent_copy(size, 0.0);
  std::mt19937 random(5);
  std::uniform_real_distribution<double> noise(-1, 1);
  std::vector<double> in(n), outL(n), outR(n), y(n);
  for (int block = 0; block < 40; ++block) {
    if (block == 20) {
      // Refs 10 and 9: allpass 04's input history (the left chain's first stage) and allpass
      // 03's output history (its second).
      for (auto [index, offset] : {std::pair{10, 0}, std::pair{9, 172}}) {
        VORN::DataRef* ref = rig.section.getDataRef(index);
        ref->freeMemory();
        ref->data = reinterpret_cast<char*>(lent.data() + offset);
        ref->size = ref->allocatedSize = (size - offset) * sizeof(double);
        rig.section.processDataViewUpdate(index, 0);
      }
      whole[0].feed_forward.bind(lent_copy.data(), int64_t(size));
      whole[1].feed_back.bind(lent_copy.data() + 172, int64_t(size - 172));
    }
    for (double& x : in) x = noise(random);
    rig.run({in.data(), in.data()}, {outL.data(), outR.data()}, n);
    y = in;
    for (int k = 0; k < 4; ++k)
      for (double& v : y) v = whole[k].process(v, stageMs[k], rate);
    for (VORN::Index i = 0; i < n; ++i)
      ASSERT_TRUE(same_bits(outL[i], y[i])) << "block " << block << " sample " << i;
  }
  for (int index : {10, 9}) {  // the runner keeps its own memory
    VORN::DataRef* ref = rig.section.getDataRef(index);
    ref->data = nullptr;
    ref->size = ref->allocatedSize = 0;
  }
}

TEST(Blur, AReplacedSmallerRingIsMeasuredBeforeUse) {
  Rig<VORN::VORNSubpatcher_1111> rig;
  VORN::DataRef* ref = rig.section.getDataRef(4);
  std::vector<double> lent(100, 0.0);
  ref->freeMemory();
  ref->data = reinterpret_cast<char*>(lent.data());
  ref->size = ref->allocatedSize = lent.size() * sizeof(double);
  rig.section.processDataViewUpdate(4, 0);
  std::vector<double> in(256, 0.5), out(256);
  for (int b = 0; b < 4; ++b) rig.run({in.data(), in.data()}, {out.data(), out.data()}, 256);
  EXPECT_TRUE(std::isfinite(out[255]));
  ref->data = nullptr;  // the runner keeps its own memory
  ref->size = ref->allocatedSize = 0;
}

}  // namespace
}  // namespace reverb_test
