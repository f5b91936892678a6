// "Chorus~": the control chain, the two swept delay lines and the wet gain.
#include "chorus.hpp"

#include <bit>
#include <cmath>
#include <cstdint>

#include "chorus_sweep.hpp"
#include "operator_blocks.hpp"
#include "operators/apart.hpp"
#include "operators/lanes.hpp"

namespace VORN {

namespace {

// True when one of the n samples is finite with a magnitude of 2^1023 or more: its exponent
// field is 2046. Bit tests only, so that these are vector loops.
bool any_loud(const double* x, Index n) {
  uint64_t found = 0;
  for (Index i = 0; i < n; ++i)
    found |= uint64_t(((std::bit_cast<uint64_t>(x[i]) >> 52) & 0x7ff) == 0x7fe);
  return found != 0;
}

// True when every one of the n gains is +0.
bool all_positive_zero(const double* gain, Index n) {
  uint64_t other = 0;
  for (Index i = 0; i < n; ++i) other |= std::bit_cast<uint64_t>(gain[i]);
  return other == 0;
}

}  // namespace

void VORNSubpatcher_1126::assignDefaults() {
  name_ring(refs[0], views[0], "delaytilde_07_del_bufferobj", 4);
  name_ring(refs[1], views[1], "delaytilde_08_del_bufferobj", 5);
  numberobj_27 = numberobj_28 = numberobj_29 = {};
  divisor = 100;
  rate = 2;
  phasor = {};
  slide_left = slide_right = {};
  gainRamp = {};
  gainRamp.default_time_ms = 50;
  gainRamp.keep_time = true;
  delaytilde_07 = delaytilde_08 = {};
  sampleRate = 44100;
  invSampleRate = 1 / sampleRate;
}

void VORNSubpatcher_1126::initializeObjects() {
  announceNumberBoxes({OBJ_GAIN, OBJ_PERCENT, OBJ_RATE});
}

void VORNSubpatcher_1126::prepareToProcess(number rate_, Index maxBlock, bool force) {
  if (!prepareBlockState(rate_, maxBlock, force, delayL, delayR, wetL, wetR, gain, zeroBuffer,
                         dummyBuffer))
    return;
  phasor.prepare(rate_);
  ops::DelayLine* lines[2] = {&delaytilde_07, &delaytilde_08};
  for (int k = 0; k < 2; ++k) {
    lines[k]->current = -1;
    lines[k]->crossfade_length = 0;
    prepare_ring(*lines[k], views[k], MAX_DELAY, ops::DelayLine::ring_size_for(MAX_DELAY));
  }
  loud = false;
}

void VORNSubpatcher_1126::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                                  Index numOutputs, Index n) {
  begin_block(n);
  const auto [inL, inR, outL, outR] =
      stereoChannels(inputs, numInputs, outputs, numOutputs, zeroBuffer, dummyBuffer);
  // The outputs as if the wet were unheard, made with the sweep where they are apart from the
  // inputs and each other.
  const bool passing = ops::pair_outputs_apart(inL, inR, outL, outR, n);
  reverb::InputMarks mark;
  if (passing) {
    const reverb::DryPair dry = {{inL, inR}, {outL, outR}};
    mark = reverb::sweep_delays_passing(phasor, slide_left, slide_right, rate, delayL.data(),
                                        delayR.data(), dry, n);
  } else {
    reverb::sweep_delays(phasor, slide_left, slide_right, rate, delayL.data(), delayR.data(), n);
    mark = reverb::input_marks(inL, inR, n);
  }
  // A gain resting at +0 is only written out when the wet is heard after all.
  const bool restingZero =
      gainRamp.segments.empty() && std::bit_cast<uint64_t>(gainRamp.value) == 0;
  if (!restingZero) perform_ramp(gainRamp, CLOCK_GAIN_RAMP, gain.data(), n);
  loud = loud || mark.loud;
  if (wet_unheard(restingZero, mark.negativeZero, n)) {
    // +0 times the wet sample is a zero, and a zero added to x gives x's bits when x is not -0
    // (a NaN quieted as the sum quiets it).
    reverb::delay_write_block(delaytilde_07, inL, delayL.data(), n);
    reverb::delay_write_block(delaytilde_08, inR, delayR.data(), n);
    if (!passing) {
      for (Index i = 0; i < n; ++i) outR[i] = 0.0 + inR[i];
      for (Index i = 0; i < n; ++i) outL[i] = 0.0 + inL[i];
    }
  } else {
    if (restingZero) ops::fill(gain.data(), long(n), gainRamp.value);
    reverb::delay_block(delaytilde_07, inL, delayL.data(), wetL.data(), n);
    reverb::delay_block(delaytilde_08, inR, delayR.data(), wetR.data(), n);
    for (Index i = 0; i < n; ++i) outR[i] = gain[i] * wetR[i] + inR[i];
    for (Index i = 0; i < n; ++i) outL[i] = gain[i] * wetL[i] + inL[i];
  }
  sampleCount += n;
}

// True when the wet samples cannot reach the outputs: a gain of +0 all block (resting there, or
// so written), so that each wet sample only adds a zero, whose sign counts only on an input of
// -0, and wet samples that are all finite: each lies between two ring samples, and no ring holds
// one loud enough for their difference to overflow.
bool VORNSubpatcher_1126::wet_unheard(bool restingZero, bool negativeZeroIn, Index n) {
  return !loud && !negativeZeroIn && (restingZero || all_positive_zero(gain.data(), n));
}

void VORNSubpatcher_1126::allocateDataRefs() {
  for (Float64BufferRef& view : views)
    allocate_ring(view, ops::DelayLine::ring_size_for(MAX_DELAY));
}

DataRef* VORNSubpatcher_1126::getDataRef(DataRefIndex index) {
  return index == 4 || index == 5 ? &refs[index - 4] : nullptr;
}

void VORNSubpatcher_1126::processDataViewUpdate(DataRefIndex index, MillisecondTime time) {
  updateTime(time);
  if (index == 4) rebind_ring(delaytilde_07, views[0]);
  if (index == 5) rebind_ring(delaytilde_08, views[1]);
  // A replaced ring may hold anything.
  for (const ops::DelayLine* line : {&delaytilde_07, &delaytilde_08})
    if (line->ring != nullptr) loud = loud || any_loud(line->ring, Index(line->kept_frames()));
}

void VORNSubpatcher_1126::numberobj_28_value_set(number v) {
  v = showNumber(numberobj_28, OBJ_PERCENT, v);
  rate_value_set(scale_01.map(v));
  numberobj_27_value_set(divisor == 0 ? 0 : v / divisor);
}

void VORNSubpatcher_1126::rate_value_set(number v) {
  rate = showNumber(numberobj_29, OBJ_RATE, v);
}

void VORNSubpatcher_1126::numberobj_27_value_set(number v) {
  ramp_to(gainRamp, showNumber(numberobj_27, OBJ_GAIN, v));
}

}  // namespace VORN
