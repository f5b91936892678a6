// "Volumes~": percent to gain boxes and the ramped three-layer sum.
#include "volumes.hpp"

#include "operator_blocks.hpp"

namespace VORN {

using namespace reverb;

using Self = VORNSubpatcher_1124;

void Self::assignDefaults() {
  numberobj_11 = numberobj_12 = numberobj_13 = numberobj_14 = numberobj_15 = numberobj_16 = {};
  divisor = 100;
  for (ops::Line* ramp : {&linetilde_02, &linetilde_03, &linetilde_04}) {
    *ramp = {};
    ramp->default_time_ms = 10;
    ramp->keep_time = true;
  }
  sampleRate = 44100;
  invSampleRate = 1 / sampleRate;
}

void Self::initializeObjects() {
  for (ops::NumberBox* box :
       {&numberobj_11, &numberobj_12, &numberobj_13, &numberobj_14, &numberobj_15, &numberobj_16})
    box->format = ops::NumberBox::FLOAT_FORMAT;
  announceNumberBoxes({VOLUMES_NUMBER_OCT_PERCENT, VOLUMES_NUMBER_OCT_GAIN,
                       VOLUMES_NUMBER_REV_PERCENT, VOLUMES_NUMBER_REV_GAIN,
                       VOLUMES_NUMBER_PITCH_PERCENT, VOLUMES_NUMBER_PITCH_GAIN});
}

void Self::prepareToProcess(number rate, Index maxBlock, bool force) {
  prepareBlockState(rate, maxBlock, force, gainA, gainB, gainC, p1, q3, zeroBuffer, dummyBuffer);
}

void Self::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
                   Index n) {
  begin_block(n);
  const SampleValue* in[6];
  for (Index k = 0; k < 6; ++k) in[k] = inputOrZero(inputs, numInputs, k, zeroBuffer);
  SampleValue* out0 = outputOrDummy(outputs, numOutputs, 0, dummyBuffer);
  SampleValue* out1 = outputOrDummy(outputs, numOutputs, 1, dummyBuffer);
  if (resting_sum(in, out0, out1, n)) {
    sampleCount += n;
    return;
  }
  perform_ramp(linetilde_02, CLOCK_RAMP_1, gainA.data(), n);
  perform_ramp(linetilde_03, CLOCK_RAMP_5, gainB.data(), n);
  perform_ramp(linetilde_04, CLOCK_RAMP_3, gainC.data(), n);
  // The right-hand products first: an output may lie over the inputs they read.
  for (Index i = 0; i < n; ++i) {
    p1[i] = in[1][i] * gainA[i];
    q3[i] = gainB[i] * in[3][i];
  }
  for (Index i = 0; i < n; ++i)
    out0[i] = (gainC[i] * in[4][i] + gainB[i] * in[2][i]) + in[0][i] * gainA[i];
  for (Index i = 0; i < n; ++i) out1[i] = p1[i] + (gainC[i] * in[5][i] + q3[i]);
  sampleCount += n;
}

namespace {

// The three-layer sum at resting gains a, b, c: the products and sums of process() in their
// order, one frame at a time (a vector loop: the outputs lie apart from the inputs and from each
// other, which resting_sum() checks; too many pairs for the compiler to check them itself).
void resting_layers(const SampleValue* const in[6], double a, double b, double c, SampleValue* out0,
                    SampleValue* out1, Index n) {
#pragma GCC ivdep
  for (Index i = 0; i < n; ++i) {
    const double p1 = in[1][i] * a, q3 = b * in[3][i];
    out0[i] = (c * in[4][i] + b * in[2][i]) + in[0][i] * a;
    out1[i] = p1 + (c * in[5][i] + q3);
  }
}

}  // namespace

// While no ramp has a segment pending, each holds its value for the block (perform_ramp would
// fill its buffer with it and report nothing): the sum runs on the three values. The outputs
// must then lie apart from the inputs, since each frame reads its inputs and writes at once.
bool Self::resting_sum(const SampleValue* const in[6], SampleValue* out0, SampleValue* out1,
                       Index n) {
  if (!linetilde_02.segments.empty() || !linetilde_03.segments.empty() ||
      !linetilde_04.segments.empty())
    return false;
  for (const SampleValue* x : {in[0], in[1], in[2], in[3], in[4], in[5]})
    if (!ops::apart(x, out0, n) || !ops::apart(x, out1, n)) return false;
  if (!ops::apart(out0, out1, n)) return false;
  resting_layers(in, linetilde_02.value, linetilde_03.value, linetilde_04.value, out0, out1, n);
  return true;
}

void Self::numberobj_11_value_set(number v) {
  v = showNumber(numberobj_11, VOLUMES_NUMBER_OCT_PERCENT, v);
  numberobj_12_value_set(divisor == 0 ? 0 : v / divisor);
}
void Self::numberobj_13_value_set(number v) {
  v = showNumber(numberobj_13, VOLUMES_NUMBER_REV_PERCENT, v);
  numberobj_14_value_set(divisor == 0 ? 0 : v / divisor);
}
void Self::numberobj_15_value_set(number v) {
  v = showNumber(numberobj_15, VOLUMES_NUMBER_PITCH_PERCENT, v);
  numberobj_16_value_set(divisor == 0 ? 0 : v / divisor);
}
void Self::numberobj_12_value_set(number v) {
  ramp_to(linetilde_02, showNumber(numberobj_12, VOLUMES_NUMBER_OCT_GAIN, v));
}
void Self::numberobj_14_value_set(number v) {
  ramp_to(linetilde_03, showNumber(numberobj_14, VOLUMES_NUMBER_REV_GAIN, v));
}
void Self::numberobj_16_value_set(number v) {
  ramp_to(linetilde_04, showNumber(numberobj_16, VOLUMES_NUMBER_PITCH_GAIN, v));
}

}  // namespace VORN
