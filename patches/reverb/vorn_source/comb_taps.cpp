// The tap sections: ring set-up of the seven combs and the signed, scaled sum.
#include "comb_taps.hpp"

#include "operator_blocks.hpp"
#include "operators/lanes.hpp"

namespace VORN {

namespace {

// Per tap, in processing order: the input it reads, then its time in ms, then its two ring names.
// Tap 0 reads input 6 and taps 1 to 6 read inputs 0 to 5, so input 6 is summed first. Tap t names
// the rings of data references 4 + 2t (feed-forward) and 5 + 2t (feed-back).
constexpr reverb::TapConstants TAPS_L = {
    {6, 0, 1, 2, 3, 4, 5},
    {75, 110, 160, 50, 25, 69, 80},
    {"comb_tilde_02_feedForward_bufferobj", "comb_tilde_02_feedBack_bufferobj",
     "comb_tilde_03_feedForward_bufferobj", "comb_tilde_03_feedBack_bufferobj",
     "comb_tilde_04_feedForward_bufferobj", "comb_tilde_04_feedBack_bufferobj",
     "comb_tilde_05_feedForward_bufferobj", "comb_tilde_05_feedBack_bufferobj",
     "comb_tilde_06_feedForward_bufferobj", "comb_tilde_06_feedBack_bufferobj",
     "comb_tilde_07_feedForward_bufferobj", "comb_tilde_07_feedBack_bufferobj",
     "comb_tilde_08_feedForward_bufferobj", "comb_tilde_08_feedBack_bufferobj"}};

// Same layout and input order as TAPS_L; only the tap times and ring names differ.
constexpr reverb::TapConstants TAPS_R = {
    {6, 0, 1, 2, 3, 4, 5},
    {52, 110, 135, 55, 3, 35, 27},
    {"comb_tilde_10_feedForward_bufferobj", "comb_tilde_10_feedBack_bufferobj",
     "comb_tilde_11_feedForward_bufferobj", "comb_tilde_11_feedBack_bufferobj",
     "comb_tilde_12_feedForward_bufferobj", "comb_tilde_12_feedBack_bufferobj",
     "comb_tilde_13_feedForward_bufferobj", "comb_tilde_13_feedBack_bufferobj",
     "comb_tilde_14_feedForward_bufferobj", "comb_tilde_14_feedBack_bufferobj",
     "comb_tilde_15_feedForward_bufferobj", "comb_tilde_15_feedBack_bufferobj",
     "comb_tilde_16_feedForward_bufferobj", "comb_tilde_16_feedBack_bufferobj"}};

}  // namespace

// k only keeps a reference to these constants, which are namespace-scope constexpr objects and so
// outlive every section.
VORNSubpatcher_1115::VORNSubpatcher_1115() : CombTaps(TAPS_L) {}
VORNSubpatcher_1118::VORNSubpatcher_1118() : CombTaps(TAPS_R) {}

}  // namespace VORN

namespace VORN::reverb {

// Ring t's references are numbered 4 + 2t and 5 + 2t, the same mapping getDataRef() and
// processDataViewUpdate() invert. Clearing setupDone makes the next prepareToProcess() set up
// every tap's rings.
void CombTaps::assignDefaults() {
  for (int t = 0; t < 7; ++t) {
    Tap& tap = taps[t];
    name_ring(tap.feedForwardRef, tap.feedForward, k.rings[2 * t], 4 + 2 * t);
    name_ring(tap.feedBackRef, tap.feedBack, k.rings[2 * t + 1], 5 + 2 * t);
    tap.op = {};
    tap.op.b = 0.99;
    tap.setupDone = false;
  }
  sampleRate = 44100;
  invSampleRate = 1 / sampleRate;
}

// When prepareBlockState() returns true, all seven taps' rings are prepared again. Otherwise only
// taps not yet set up are prepared, so the rings of already prepared taps are left as they are.
void CombTaps::prepareToProcess(number rate, Index maxBlock, bool force) {
  const bool again =
      prepareBlockState(rate, maxBlock, force, spread, tapTime, tapOut[0], tapOut[1], tapOut[2],
                        tapOut[3], tapOut[4], tapOut[5], tapOut[6], zeroBuffer, dummyBuffer);
  for (Tap& tap : taps) {
    if (!again && tap.setupDone) continue;
    prepare_ring(tap.op.feed_forward, tap.feedForward, ops::Comb::MAX_DELAY, ops::Comb::FRAMES);
    prepare_ring(tap.op.feed_back, tap.feedBack, ops::Comb::MAX_DELAY, ops::Comb::FRAMES);
    tap.setupDone = true;
  }
}

void CombTaps::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                       Index numOutputs, Index n) {
  run(inputs, numInputs, outputs, numOutputs, n, false);
}

void CombTaps::process_steady(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                              Index numOutputs, Index n) {
  run(inputs, numInputs, outputs, numOutputs, n, true);
}

void CombTaps::run(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
                   Index n, bool steady) {
  begin_block(n);
  // Size is input 7 and spread input 8; a missing input reads zeroBuffer, which makes the product
  // 0.
  const SampleValue* size = inputOrZero(inputs, numInputs, 7, zeroBuffer);
  const SampleValue* spreadIn = inputOrZero(inputs, numInputs, 8, zeroBuffer);
  SampleValue* out = outputOrDummy(outputs, numOutputs, 0, dummyBuffer);
  const double sr = sampleRate;
  // Mostly the spread rests: every tap has one time for the block (0 and -0 give one delay).
  // Steady inputs give one product, resting unless it is a NaN (then the frames are needed).
  double restingSpread = steady ? spreadIn[0] * size[0] : 0.0;
  // x == x is false only for a NaN. Example: spread 1.5 and size 2 give 3.0, so the block rests
  // and left tap 0 gets 3.0 * 75 = 225 ms.
  bool resting = steady && restingSpread == restingSpread;
  // Otherwise the product is taken frame by frame. The block rests only if every frame equals
  // frame 0, so an empty block never rests.
  if (!resting) {
    for (Index i = 0; i < n; ++i) spread[i] = spreadIn[i] * size[i];
    resting = n > 0 && ops::all_equal(spread.data(), long(n), spread[0]);
    if (resting) restingSpread = spread[0];
  }
  ops::Comb* combs[7];
  const SampleValue* in[7];
  bool kept[7];
  double ms[7];
  // ms[t] is only used on the resting paths; kept[] starts false for each tap.
  for (int t = 0; t < 7; ++t) {
    combs[t] = &taps[t].op;
    in[t] = inputOrZero(inputs, numInputs, Index(k.input[t]), zeroBuffer);
    kept[t] = false;
    ms[t] = resting ? restingSpread * k.ms[t] : 0.0;
  }
  // All seven taps in one pass when the time rests. If comb_taps_block() returns false, the
  // per-tap path runs instead, with kept[] passed on to comb_block() as that call left it.
  if (resting && comb_taps_block(combs, in, kept, ms, OUTPUT_GAIN, out, n, sr)) {
    sampleCount += n;
    return;
  }
  // Non-resting taps share the one tapTime buffer. This works because each comb_block() reads it
  // fully before the next tap's loop overwrites it.
  for (int t = 0; t < 7; ++t) {
    if (resting) {
      comb_block(taps[t].op, in[t], ms[t], tapOut[t].data(), n, sr, kept[t]);
      continue;
    }
    for (Index i = 0; i < n; ++i) tapTime[i] = spread[i] * k.ms[t];
    comb_block(taps[t].op, in[t], tapTime.data(), tapOut[t].data(), n, sr);
  }
  const double* y[7] = {tapOut[0].data(), tapOut[1].data(), tapOut[2].data(), tapOut[3].data(),
                        tapOut[4].data(), tapOut[5].data(), tapOut[6].data()};
  // Frame by frame, the seven tap outputs go through tap_sum() with OUTPUT_GAIN into the single
  // output.
  for (Index i = 0; i < n; ++i)
    out[i] = tap_sum({y[0][i], y[1][i], y[2][i], y[3][i], y[4][i], y[5][i], y[6][i]}, OUTPUT_GAIN);
  sampleCount += n;
}

// Allocated in reference order: for each tap, forward then back, all of Comb::FRAMES frames.
void CombTaps::allocateDataRefs() {
  for (Tap& tap : taps) {
    allocate_ring(tap.feedForward, ops::Comb::FRAMES);
    allocate_ring(tap.feedBack, ops::Comb::FRAMES);
  }
}

// Example: index 9 gives tap (9 - 4) / 2 = 2, and remainder 1 selects its feed-back reference;
// indices outside 4..17 have none.
DataRef* CombTaps::getDataRef(DataRefIndex index) {
  if (index < 4 || index > 17) return nullptr;
  Tap& tap = taps[(index - 4) / 2];
  return (index - 4) % 2 == 0 ? &tap.feedForwardRef : &tap.feedBackRef;
}

// The time is updated before the range check, so out-of-range indices still advance it.
void CombTaps::processDataViewUpdate(DataRefIndex index, MillisecondTime time) {
  updateTime(time);
  if (index < 4 || index > 17) return;
  Tap& tap = taps[(index - 4) / 2];
  if ((index - 4) % 2 == 0)
    rebind_ring(tap.op.feed_forward, tap.feedForward);
  else
    rebind_ring(tap.op.feed_back, tap.feedBack);
}

}  // namespace VORN::reverb
