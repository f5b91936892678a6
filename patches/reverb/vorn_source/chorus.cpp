// "Chorus~": the control chain, the two swept delay lines and the wet gain.
#include "chorus.hpp"

#include "operators/triangle.hpp"
#include "ring_loops.hpp"

namespace VORN {

void VORNSubpatcher_1126::assignDefaults() {
  nameRing(refs[0], views[0], "delaytilde_07_del_bufferobj", 4);
  nameRing(refs[1], views[1], "delaytilde_08_del_bufferobj", 5);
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
  if (!prepareBlockState(rate_, maxBlock, force, phase, delayL, delayR, wetL, wetR, gain,
                         zeroBuffer, dummyBuffer))
    return;
  phasor.prepare(rate_);
  ops::DelayLine* lines[2] = {&delaytilde_07, &delaytilde_08};
  for (int k = 0; k < 2; ++k) {
    lines[k]->current = -1;
    lines[k]->crossfade_length = 0;
    prepareRing(*lines[k], views[k], MAX_DELAY, ops::DelayLine::ring_size_for(MAX_DELAY));
  }
}

void VORNSubpatcher_1126::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                                  Index numOutputs, Index n) {
  beginBlock(n);
  const auto [inL, inR, outL, outR] =
      stereoChannels(inputs, numInputs, outputs, numOutputs, zeroBuffer, dummyBuffer);
  // The phase and the two slides in locals, the slides side by side: their recurrences
  // overlap in time, and the buffer writes cannot be taken to change them.
  ops::PhaseRamp ramp = phasor;
  for (Index i = 0; i < n; ++i) phase[i] = ramp.next(-1, rate);
  phasor = ramp;
  ops::Slide left = slide_left, right = slide_right;
  for (Index i = 0; i < n; ++i) {
    delayL[i] = left.step(100 * ops::triangle(phase[i]));
    delayR[i] = right.step(100 * ops::triangle(phase[i] + 0.5));
  }
  slide_left = left;
  slide_right = right;
  reverb::delayBlock(delaytilde_07, inL, delayL.data(), wetL.data(), n);
  reverb::delayBlock(delaytilde_08, inR, delayR.data(), wetR.data(), n);
  performRamp(gainRamp, CLOCK_GAIN_RAMP, gain.data(), n);
  for (Index i = 0; i < n; ++i) outR[i] = gain[i] * wetR[i] + inR[i];
  for (Index i = 0; i < n; ++i) outL[i] = gain[i] * wetL[i] + inL[i];
  sampleCount += n;
}

DataRef* VORNSubpatcher_1126::getDataRef(DataRefIndex index) {
  return index == 4 || index == 5 ? &refs[index - 4] : nullptr;
}

void VORNSubpatcher_1126::processDataViewUpdate(DataRefIndex index, MillisecondTime time) {
  updateTime(time);
  if (index == 4) rebindRing(delaytilde_07, views[0]);
  if (index == 5) rebindRing(delaytilde_08, views[1]);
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
  rampTo(gainRamp, showNumber(numberobj_27, OBJ_GAIN, v));
}

}  // namespace VORN
