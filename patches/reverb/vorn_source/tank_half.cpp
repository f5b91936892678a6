// The tank halves: ring set-up and the stage-by-stage block processing of the loop.
#include "tank_half.hpp"

#include <cmath>

#include "operator_blocks.hpp"
#include "operators/lanes.hpp"

namespace VORN {

namespace {

// Field order follows TankConstants: the allpass 1, comb, allpass 2 and final delay times in ms,
// then the seven ring names for data references 4..10, in line_of's order.
constexpr reverb::TankConstants ROOM_A = {
    22.58,
    149.6,
    60.48,
    125,
    {"allpass_tilde_09_feedForward_bufferobj", "allpass_tilde_09_feedBack_bufferobj",
     "comb_tilde_01_feedForward_bufferobj", "comb_tilde_01_feedBack_bufferobj",
     "allpass_tilde_10_feedForward_bufferobj", "allpass_tilde_10_feedBack_bufferobj",
     "delaytilde_05_del_bufferobj"}};

constexpr reverb::TankConstants ROOM_B = {
    30.51,
    141.7,
    89.24,
    106.28,
    {"allpass_tilde_11_feedForward_bufferobj", "allpass_tilde_11_feedBack_bufferobj",
     "comb_tilde_09_feedForward_bufferobj", "comb_tilde_09_feedBack_bufferobj",
     "allpass_tilde_12_feedForward_bufferobj", "allpass_tilde_12_feedBack_bufferobj",
     "delaytilde_06_del_bufferobj"}};

}  // namespace

// TankHalf keeps only a reference to its constants, so they need static storage like ROOM_A's; a
// temporary would leave k dangling.
VORNSubpatcher_1112::VORNSubpatcher_1112() : TankHalf(ROOM_A) {}
VORNSubpatcher_1116::VORNSubpatcher_1116() : TankHalf(ROOM_B) {}

}  // namespace VORN

namespace VORN::reverb {

namespace {

// The comb's times (jitter depth x noise + size x its time) and allpass 1's input (the last
// block's return plus the audio), in one pass: outputs are the half's own buffers, apart from
// the inputs.
void loop_inputs(const double* jitter, const double* noise, const double* size, double modulated_ms,
                 const double* feedback, const double* audio, double* __restrict combTime,
                 double* __restrict work, Index n) {
  for (Index i = 0; i < n; ++i) {
    // For jitter 2 ms, noise 0.5 and size 1 in ROOM_A: 2 x 0.5 + 1 x 60.48 = 61.48 ms.
    combTime[i] = jitter[i] * noise[i] + size[i] * modulated_ms;
    work[i] = feedback[i] + audio[i];
  }
}

// The times of a moving size: allpass 1's and 2's (ms) and the final delay's (samples).
void size_times(const double* size, const TankConstants& k, double sr, double* __restrict time1,
                double* __restrict time2, double* __restrict delaySamples, Index n) {
  for (Index i = 0; i < n; ++i) {
    time1[i] = size[i] * k.first_ms;
    time2[i] = size[i] * k.second_ms;
    // Converts ms to samples: size 1 in ROOM_A at 44100 Hz gives 1 x 125 x 44100 x 0.001 = 5512.5
    // samples, well under DELAY_MAX.
    delaySamples[i] = size[i] * k.final_ms * sr * 0.001;
  }
}

// The next block's return: the final delay's output, a non-finite sample as 0 (it must not
// circulate for ever).
void finite_return(const double* out, double* __restrict feedback, Index n) {
  // A NaN or infinity becomes 0 here but still reaches out[3] itself; only the looped copy is
  // cleaned.
  for (Index i = 0; i < n; ++i) feedback[i] = std::isfinite(out[i]) ? out[i] : 0.0;
}

}  // namespace

ops::DelayLine& TankHalf::line_of(int i) {
  // Indexes 0..6 follow the order of the rings and of the constants' names; there is no range
  // check, so i must lie in 0..6.
  ops::DelayLine* lines[7] = {&allpass_1.feed_forward,
                              &allpass_1.feed_back,
                              &comb.feed_forward,
                              &comb.feed_back,
                              &allpass_2.feed_forward,
                              &allpass_2.feed_back,
                              &delay};
  return *lines[i];
}

void TankHalf::assignDefaults() {
  for (int i = 0; i < 7; ++i) name_ring(rings[i].ref, rings[i].view, k.rings[i], 4 + i);
  allpass_1 = {};
  allpass_1.gain = 0;
  comb = {};
  comb.b = 0.99;
  allpass_2 = {};
  allpass_2.gain = 0.5;
  delay = {};
  noise.reset();
  damping = {};
  // Cleared so that the next prepareToProcess sets up every stage, whatever `again` says.
  for (bool& done : setupDone) done = false;
  sampleRate = 44100;
  invSampleRate = 1 / sampleRate;
}

void TankHalf::prepareToProcess(number rate, Index maxBlock, bool force) {
  const bool again = prepareBlockState(rate, maxBlock, force, feedback, noiseBuffer, delaySamples,
                                       time1, time2, combTime, work, zeroBuffer, dummyBuffer);
  if (again || !setupDone[0]) noise.reset();
  const int64_t reach[4] = {ops::Allpass::MAX_DELAY, ops::Allpass::MAX_DELAY, ops::Comb::MAX_DELAY,
                            ops::Comb::MAX_DELAY};
  for (int i = 0; i < 4; ++i)
    if (again || !setupDone[1 + i / 2])
      prepare_ring(line_of(i), rings[i].view, reach[i], RING_FRAMES);
  if (again || !setupDone[3]) {
    damping.reset();
    for (int i = 4; i < 6; ++i)
      prepare_ring(line_of(i), rings[i].view, ops::Allpass::MAX_DELAY, RING_FRAMES);
  }
  if (again || !setupDone[4]) {
    // The line starts with current -1 and no crossfade before its ring is prepared, as the
    // shifter's lines do.
    delay.current = -1;
    delay.crossfade_length = 0;
    prepare_ring(delay, rings[6].view, DELAY_MAX, RING_FRAMES);
  }
  // Set only after every stage above has been prepared.
  for (bool& done : setupDone) done = true;
}

TankHalf::Ports TankHalf::ports(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                                Index numOutputs, Index n) {
  Ports p{.audio = inputOrZero(inputs, numInputs, 0, zeroBuffer),
          .cutoff = inputOrZero(inputs, numInputs, 1, zeroBuffer),
          .decay = inputOrZero(inputs, numInputs, 2, zeroBuffer),
          .jitter = inputOrZero(inputs, numInputs, 3, zeroBuffer),
          .size = inputOrZero(inputs, numInputs, 4, zeroBuffer),
          .out = {},
          .oneSize = false,
          .restingSize = 0};
  for (Index j = 0; j < 4; ++j) p.out[j] = outputOrDummy(outputs, numOutputs, j, dummyBuffer);
  // Mostly the size rests (0 and -0 give the allpasses one delay).
  if (n > 0 && ops::all_equal(p.size, long(n), p.size[0])) {
    p.oneSize = true;
    p.restingSize = p.size[0];
  }
  return p;
}

void TankHalf::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                       Index numOutputs, Index n) {
  begin_block(n);
  const Ports p = ports(inputs, numInputs, outputs, numOutputs, n);
  // Order matters: run_to_damping fills out[1], the damping filters it into work, and
  // run_from_damping reads work.
  run_to_damping(p, n);
  one_pole_block(damping, p.out[1], p.cutoff, p.decay, work.data(), n, sampleRate);
  run_from_damping(p, n);
}

void TankHalf::run_to_damping(const Ports& p, Index n) {
  const double sr = sampleRate;
  noise.next_block(noiseBuffer.data(), long(n), sr);
  loop_inputs(p.jitter, noiseBuffer.data(), p.size, k.modulated_ms, feedback.data(), p.audio,
              combTime.data(), work.data(), n);
  // On a resting size, time1, time2 and delaySamples are left unwritten, so run_from_damping must
  // branch on the same oneSize.
  if (p.oneSize) {
    allpass_block(allpass_1, work.data(), p.restingSize * k.first_ms, p.out[0], n, sr);
  } else {
    size_times(p.size, k, sr, time1.data(), time2.data(), delaySamples.data(), n);
    allpass_block(allpass_1, work.data(), time1.data(), p.out[0], n, sr);
  }
  // The comb reads allpass 1's output in out[0] and writes out[1].
  comb_block(comb, p.out[0], combTime.data(), p.out[1], n, sr);
}

void TankHalf::run_from_damping(const Ports& p, Index n) {
  if (p.oneSize)
    allpass_block(allpass_2, work.data(), p.restingSize * k.second_ms, p.out[2], n, sampleRate);
  else
    allpass_block(allpass_2, work.data(), time2.data(), p.out[2], n, sampleRate);
  if (p.oneSize) {
    // Every sample's target is this one, so the line keeps it as its own.
    delay.target = p.restingSize * k.final_ms * sampleRate * 0.001;
    delay_block(delay, p.out[2], p.out[3], n);
  } else {
    delay_block(delay, p.out[2], delaySamples.data(), p.out[3], n);
  }
  // The return is the delay's output just written to out[3]; loop_inputs reads it on the next
  // block.
  finite_return(p.out[3], feedback.data(), n);
  sampleCount += n;
}

void TankHalf::allocateDataRefs() {
  // Every ring gets RING_FRAMES frames, the same size prepareToProcess hands to prepare_ring.
  for (Ring& ring : rings) allocate_ring(ring.view, RING_FRAMES);
}

DataRef* TankHalf::getDataRef(DataRefIndex index) {
  // References 4..10 map to rings 0..6; any other index has no reference here.
  return index >= 4 && index <= 10 ? &rings[index - 4].ref : nullptr;
}

void TankHalf::processDataViewUpdate(DataRefIndex index, MillisecondTime time) {
  updateTime(time);
  // The rebound view goes to the line in the same position, since rings and line_of share one
  // order.
  if (index >= 4 && index <= 10) rebind_ring(line_of(int(index - 4)), rings[index - 4].view);
}

}  // namespace VORN::reverb
