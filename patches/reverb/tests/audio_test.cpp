// The reverb top's audio through the host: dry/wet mix, limiters, tail, missing channels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "reverb_host.hpp"

namespace reverb_test {
namespace {

// Largest absolute sample from index from to the end; 0 when that range is empty.
double peak(const std::vector<double>& x, std::size_t from = 0) {
  double p = 0;
  for (std::size_t i = from; i < x.size(); ++i) p = std::max(p, std::fabs(x[i]));
  return p;
}

// REVVOL and DECAY are at full, so the wet path runs, yet both outputs must equal the input
// exactly. A block of 333 leaves a short last block of 9600 frames, and a block of 1 steps frame
// by frame.
TEST(ReverbAudio, MixZeroPassesTheInputBitForBitAtAnyBlockSize) {
  for (std::size_t block : {1u, 64u, 128u, 333u}) {
    SCOPED_TRACE(block);
    ReverbHost r(48000, block);
    r.set(REVVOL, 100);
    r.set(DECAY, 100);
    const auto in = sine(440, 9600, 48000, 0.8);
    const Stereo out = r.run(in);
    EXPECT_EQ(out.left, in);
    EXPECT_EQ(out.right, in);
  }
}

// Only the first 480 frames are left to the ramp; every later sample must be exactly zero.
TEST(ReverbAudio, FullMixWithoutLayersIsExactSilenceAfterTheRamp) {
  ReverbHost r;
  r.set(MIX, 100);
  r.set(DECAY, 100);
  const Stereo out = r.run(sine(440, 4800, 48000));
  for (std::size_t i = 480; i < out.left.size(); ++i) {
    ASSERT_EQ(out.left[i], 0) << i;
    ASSERT_EQ(out.right[i], 0) << i;
  }
}

TEST(ReverbAudio, AnImpulseBecomesAFiniteDecayingTail) {
  ReverbHost r;
  r.set(MIX, 100);
  r.set(REVVOL, 100);
  r.set(DECAY, 60);
  r.set(SIZE, 50);
  r.silence(48000);  // the limiters fade in from their silent start
  std::vector<double> in(48000 * 4, 0.0);
  in[0] = 0.9;
  const Stereo out = r.run(in);
  for (double y : out.left) ASSERT_TRUE(std::isfinite(y));
  // The first and last 24000 of the 192000 frames: the tail must be audible early and below a
  // hundredth of that at the end.
  const double early = peak({out.left.begin(), out.left.begin() + 24000});
  const double late = peak({out.left.end() - 24000, out.left.end()});
  EXPECT_GT(early, 1e-3);
  EXPECT_LT(late, early / 100);
}

TEST(ReverbAudio, OutputStaysWithinFullScaleForLoudInput) {
  ReverbHost r;
  r.set(MIX, 100);
  for (std::size_t p : {REVVOL, PITCHVOL, OCTVOL, DECAY, SIZE}) r.set(p, 100);
  r.silence(4800);  // the dry input is not limited: let the mix ramp end first
  // Input at 2.0, twice full scale, both constant and as a sine; the burst's lower bound shows the
  // limiters do not just mute it.
  const Stereo out = r.run(std::vector<double>(48000, 2.0));
  EXPECT_LE(peak(out.left), 1.0);
  EXPECT_LE(peak(out.right), 1.0);
  const Stereo burst = r.run(sine(200, 48000, 48000, 2.0));
  EXPECT_LE(peak(burst.left), 1.0);
  EXPECT_GT(peak(burst.left), 0.1);
}

TEST(ReverbAudio, MissingInputsReadSilenceAndOneOutputOrNoFramesWork) {
  ReverbHost r;
  r.set(MIX, 100);
  r.set(REVVOL, 100);
  std::vector<double> left(1024, 1.0);
  double* outs[] = {left.data()};
  // No input pointers and a count of 0: the output, prefilled with 1.0, must be overwritten with
  // silence.
  r.host().process(nullptr, 0, outs, 1, left.size());
  for (double y : left) ASSERT_EQ(y, 0);
  r.patcher().process(nullptr, 0, outs, 1, 0);
}

TEST(ReverbAudio, ABlockLongerThanPreparedRunsInPieces) {
  ReverbHost pieces(48000, 128), whole(48000, 128);
  for (ReverbHost* r : {&pieces, &whole}) {
    r->set(MIX, 50);
    r->set(REVVOL, 100);
    r->set(DECAY, 80);
  }
  const auto in = sine(300, 1280, 48000);
  std::vector<double> a(in.size()), b(in.size()), dummy(in.size());
  const double* ins[] = {in.data(), in.data()};
  double* outsA[] = {a.data(), dummy.data()};
  // One call of 1280 frames, ten times the prepared 128, must give the left channel bit for bit as
  // run() does; dummy takes the right.
  pieces.patcher().process(ins, 2, outsA, 2, in.size());
  b = whole.run(in).left;
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace reverb_test
