// The pitch shifter of one channel: windows, swept delays and the two taps.
#include "shifter.hpp"

#include <algorithm>
#include <cmath>

#include "operator_blocks.hpp"
#include "operators/phase_ramp.hpp"
#include "operators/pick.hpp"

namespace VORN::reverb {

namespace {

// 1 - (2 (p - 0.5))^2 as one fused multiply-add: 0 at the phase ends, 1 in the middle; +0 for
// a phase outside 0..1.
[[gnu::always_inline]] inline double window(double p) {
  const double t = (p - 0.5) * 2;
  return ops::pick((p > 1) | (p < 0), 0.0, std::fma(-t, t, 1));
}

// The windows of a block of phases.
void window_block(const double* phase, double* out, Index n) {
  for (Index i = 0; i < n; ++i) out[i] = window(phase[i]);
}

// y[i] = windowB[i] * tapB[i] + windowA[i] * tapA[i] (products, then a sum: no fused
// multiply-add).
void mix_taps(const double* windowA, const double* tapA, const double* windowB, const double* tapB,
              double* y, Index n) {
  for (Index i = 0; i < n; ++i) y[i] = windowB[i] * tapB[i] + windowA[i] * tapA[i];
}

// y[i] = windowB * tapB[i] + windowA * tapA[i]: mix_taps of windows that hold one value.
void mix_resting_taps(double windowA, const double* tapA, double windowB, const double* tapB,
                      double* y, Index n) {
  for (Index i = 0; i < n; ++i) y[i] = windowB * tapB[i] + windowA * tapA[i];
}

// The windows of phases pa and pb and the delays span * pa and span * pb, in one pass (the
// outputs are a shifter's own buffers, apart from the inputs and each other).
void windows_and_delays(const double* pa, const double* pb, const double* span, double* windowA,
                        double* windowB, double* delayA, double* delayB, Index n) {
#pragma GCC ivdep
  for (Index i = 0; i < n; ++i) {
    windowA[i] = window(pa[i]);
    windowB[i] = window(pb[i]);
    delayA[i] = span[i] * pa[i];
    delayB[i] = span[i] * pb[i];
  }
}

// The taps of two shifters mixed under one pair of windows: mix_taps into yFirst, then into
// ySecond, in one pass (the outputs lie apart from each other and from the taps and windows).
void mix_tap_pairs(const double* windowA, const double* windowB, const double* aFirst,
                   const double* bFirst, const double* aSecond, const double* bSecond,
                   double* yFirst, double* ySecond, Index n) {
#pragma GCC ivdep
  for (Index i = 0; i < n; ++i) {
    yFirst[i] = windowB[i] * bFirst[i] + windowA[i] * aFirst[i];
    ySecond[i] = windowB[i] * bSecond[i] + windowA[i] * aSecond[i];
  }
}

// mix_tap_pairs under windows that hold one value.
void mix_resting_tap_pairs(double windowA, double windowB, const double* aFirst,
                           const double* bFirst, const double* aSecond, const double* bSecond,
                           double* yFirst, double* ySecond, Index n) {
#pragma GCC ivdep
  for (Index i = 0; i < n; ++i) {
    yFirst[i] = windowB * bFirst[i] + windowA * aFirst[i];
    ySecond[i] = windowB * bSecond[i] + windowA * aSecond[i];
  }
}

}  // namespace

void Shifter::assignDefaults() {
  for (int k = 0; k < 2; ++k) {
    name_ring(refs[k], views[k], names[k], 4 + k);
    tap[k] = {};
    setupDone[k] = false;
  }
  sampleRate = 44100;
  invSampleRate = 1 / sampleRate;
}

void Shifter::prepareToProcess(number rate, Index maxBlock, bool force) {
  const bool again = prepareBlockState(rate, maxBlock, force, windowA, windowB, delay, tapOut,
                                       zeroBuffer, dummyBuffer);
  const int64_t maxDelay = ops::DelayLine::max_delay_for(sampleRate, 1000);
  for (int k = 0; k < 2; ++k) {
    if (!again && setupDone[k]) continue;
    tap[k].current = -1;
    tap[k].crossfade_length = 0;
    prepare_ring(tap[k], views[k], maxDelay, ops::DelayLine::ring_size_for(maxDelay));
    setupDone[k] = true;
  }
}

void Shifter::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                      Index numOutputs, Index n) {
  begin_block(n);
  const SampleValue* x = inputOrZero(inputs, numInputs, 0, zeroBuffer);
  const SampleValue* pa = inputOrZero(inputs, numInputs, 1, zeroBuffer);
  const SampleValue* pb = inputOrZero(inputs, numInputs, 2, zeroBuffer);
  const SampleValue* span = inputOrZero(inputs, numInputs, 3, zeroBuffer);
  SampleValue* y = outputOrDummy(outputs, numOutputs, 0, dummyBuffer);
  window_block(pa, windowA.data(), n);
  window_block(pb, windowB.data(), n);
  for (Index i = 0; i < n; ++i) delay[i] = span[i] * pa[i];
  delay_block(tap[0], x, delay.data(), tapOut.data(), n);
  for (Index i = 0; i < n; ++i) windowA[i] = windowA[i] * tapOut[i];
  for (Index i = 0; i < n; ++i) delay[i] = span[i] * pb[i];
  delay_block(tap[1], x, delay.data(), tapOut.data(), n);
  for (Index i = 0; i < n; ++i) y[i] = windowB[i] * tapOut[i] + windowA[i];
  sampleCount += n;
}

void Shifter::process_pair(Shifter& first, Shifter& second, const SampleValue* xFirst,
                           const SampleValue* xSecond, const SampleValue* pa, const SampleValue* pb,
                           const SampleValue* span, SampleValue* yFirst, SampleValue* ySecond,
                           Index n) {
  // The second reads its inputs after the first has written its output.
  if (!(ops::apart(yFirst, xSecond, n) && ops::apart(yFirst, pa, n) && ops::apart(yFirst, pb, n) &&
        ops::apart(yFirst, span, n))) {
    const SampleValue* inFirst[4] = {xFirst, pa, pb, span};
    const SampleValue* inSecond[4] = {xSecond, pa, pb, span};
    first.process(inFirst, 4, &yFirst, 1, n);
    second.process(inSecond, 4, &ySecond, 1, n);
    return;
  }
  first.begin_block(n);
  second.begin_block(n);
  // The windows in the first's buffers, tap A's delays in the first's, tap B's in the second's;
  // tap A's samples of each in its tapOut, tap B's in the second's windows.
  double* windowA = first.windowA.data();
  double* windowB = first.windowB.data();
  double* delayA = first.delay.data();
  double* delayB = second.delay.data();
  double* aFirst = first.tapOut.data();
  double* aSecond = second.tapOut.data();
  double* bFirst = second.windowA.data();
  double* bSecond = second.windowB.data();
  windows_and_delays(pa, pb, span, windowA, windowB, delayA, delayB, n);
  delay_pair_block(first.tap[0], second.tap[0], xFirst, xSecond, delayA, aFirst, aSecond, n);
  delay_pair_block(first.tap[1], second.tap[1], xFirst, xSecond, delayB, bFirst, bSecond, n);
  if (ops::apart(yFirst, ySecond, n)) {
    mix_tap_pairs(windowA, windowB, aFirst, bFirst, aSecond, bSecond, yFirst, ySecond, n);
  } else {
    mix_taps(windowA, aFirst, windowB, bFirst, yFirst, n);
    mix_taps(windowA, aSecond, windowB, bSecond, ySecond, n);
  }
  first.sampleCount += n;
  second.sampleCount += n;
}

bool Shifter::process_resting_pair(Shifter& first, Shifter& second, const SampleValue* xFirst,
                                   const SampleValue* xSecond, double pa, double pb, double span,
                                   SampleValue* yFirst, SampleValue* ySecond, Index n) {
  // The second reads its inputs after the first has written its output.
  if (!ops::apart(yFirst, xSecond, n)) return false;
  first.begin_block(n);
  second.begin_block(n);
  // Each tap's two lines at its delay (on a block of it while they take it up); tap A's samples
  // of each in its tapOut, tap B's in its windowA buffer.
  auto tap_pair = [&](int k, double d, double* outFirst, double* outSecond) {
    if (steady_pair_block(first.tap[k], second.tap[k], xFirst, xSecond, d, outFirst, outSecond, n))
      return;
    double* delay = first.delay.data();
    std::fill_n(delay, n, d);
    delay_pair_block(first.tap[k], second.tap[k], xFirst, xSecond, delay, outFirst, outSecond, n);
  };
  double* aFirst = first.tapOut.data();
  double* aSecond = second.tapOut.data();
  double* bFirst = first.windowA.data();
  double* bSecond = second.windowA.data();
  tap_pair(0, span * pa, aFirst, aSecond);
  tap_pair(1, span * pb, bFirst, bSecond);
  if (ops::apart(yFirst, ySecond, n)) {
    mix_resting_tap_pairs(window(pa), window(pb), aFirst, bFirst, aSecond, bSecond, yFirst, ySecond,
                          n);
  } else {
    mix_resting_taps(window(pa), aFirst, window(pb), bFirst, yFirst, n);
    mix_resting_taps(window(pa), aSecond, window(pb), bSecond, ySecond, n);
  }
  first.sampleCount += n;
  second.sampleCount += n;
  return true;
}

void Shifter::allocateDataRefs() {
  const int64_t frames =
      ops::DelayLine::ring_size_for(ops::DelayLine::max_delay_for(sampleRate, 1000));
  for (Float64BufferRef& view : views) allocate_ring(view, frames);
}

DataRef* Shifter::getDataRef(DataRefIndex index) {
  return index == 4 || index == 5 ? &refs[index - 4] : nullptr;
}

void Shifter::processDataViewUpdate(DataRefIndex index, MillisecondTime time) {
  updateTime(time);
  if (index == 4 || index == 5) rebind_ring(tap[index - 4], views[index - 4]);
}

}  // namespace VORN::reverb
