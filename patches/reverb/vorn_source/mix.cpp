// "Mix~": the mix percentage to a ramped fraction, and the crossfade per channel.
#include "mix.hpp"

#include "operator_blocks.hpp"
#include "operators/lanes.hpp"

namespace VORN {

using namespace reverb;

namespace {

// out[i] = the crossfade of dry[i] and wet[i] at its resting gains (every position of the block
// the one they were made for): a vector loop.
void resting_fade(const ops::EqualPowerCrossfade& fade, const double* dry, const double* wet,
                  double* out, Index n) {
  const double a = fade.gains.a, b = fade.gains.b;
  for (Index i = 0; i < n; ++i) out[i] = dry[i] * a + wet[i] * b;
}

}  // namespace

void VORNSubpatcher_1123::assignDefaults() {
  numberobj_09 = numberobj_10 = {};
  divisor = 100;
  linetilde_01 = {};
  linetilde_01.default_time_ms = 10;
  linetilde_01.keep_time = true;
  fadeL = fadeR = {};
  sampleRate = 44100;
  invSampleRate = 1 / sampleRate;
}

void VORNSubpatcher_1123::initializeObjects() {
  numberobj_09.format = numberobj_10.format = ops::NumberBox::FLOAT_FORMAT;
  announceNumberBoxes({MIX_NUMBER_FRACTION, MIX_NUMBER_PERCENT});
}

void VORNSubpatcher_1123::prepareToProcess(number rate, Index maxBlock, bool force) {
  prepareBlockState(rate, maxBlock, force, rampBuffer, zeroBuffer, dummyBuffer);
}

void VORNSubpatcher_1123::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                                  Index numOutputs, Index n) {
  begin_block(n);
  const SampleValue* dryL = inputOrZero(inputs, numInputs, 0, zeroBuffer);
  const SampleValue* dryR = inputOrZero(inputs, numInputs, 1, zeroBuffer);
  const SampleValue* wetL = inputOrZero(inputs, numInputs, 2, zeroBuffer);
  const SampleValue* wetR = inputOrZero(inputs, numInputs, 3, zeroBuffer);
  SampleValue* outL = outputOrDummy(outputs, numOutputs, 0, dummyBuffer);
  SampleValue* outR = outputOrDummy(outputs, numOutputs, 1, dummyBuffer);
  SampleValue* m = rampBuffer.data();
  // A ramp with no segment pending holds its value for the block (perform_ramp would fill the
  // buffer with it and report nothing): where that is a fade's position, the fade rests.
  if (linetilde_01.segments.empty()) {
    const double v = linetilde_01.value;
    if (v == fadeL.position && v == fadeR.position) {
      resting_fade(fadeL, dryL, wetL, outL, n);
      resting_fade(fadeR, dryR, wetR, outR, n);
      sampleCount += n;
      return;
    }
  }
  perform_ramp(linetilde_01, CLOCK_RAMP_1, m, n);
  if (ops::all_equal(m, long(n), fadeL.position))
    resting_fade(fadeL, dryL, wetL, outL, n);
  else
    for (Index i = 0; i < n; ++i) outL[i] = fadeL.process(dryL[i], wetL[i], m[i]);
  if (ops::all_equal(m, long(n), fadeR.position))
    resting_fade(fadeR, dryR, wetR, outR, n);
  else
    for (Index i = 0; i < n; ++i) outR[i] = fadeR.process(dryR[i], wetR[i], m[i]);
  sampleCount += n;
}

void VORNSubpatcher_1123::numberobj_10_value_set(number v) {
  v = showNumber(numberobj_10, MIX_NUMBER_PERCENT, v);
  numberobj_09_value_set(divisor == 0 ? 0 : v / divisor);
}

void VORNSubpatcher_1123::numberobj_09_value_set(number v) {
  ramp_to(linetilde_01, showNumber(numberobj_09, MIX_NUMBER_FRACTION, v));
}

}  // namespace VORN
