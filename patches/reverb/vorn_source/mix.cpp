// "Mix~": the mix percentage to a ramped fraction, and the crossfade per channel.
#include "mix.hpp"

#include "operators/equal_power_crossfade.hpp"

namespace VORN {

using namespace reverb;

const NumberBoxRow<VORNSubpatcher_1123> VORNSubpatcher_1123::NUMBER_BOXES[2] = {
    {MIX_NUMBER_PERCENT, &VORNSubpatcher_1123::numberobj_10,
     &VORNSubpatcher_1123::numberobj_10_value_set},
    {MIX_NUMBER_FRACTION, &VORNSubpatcher_1123::numberobj_09,
     &VORNSubpatcher_1123::numberobj_09_value_set},
};

void VORNSubpatcher_1123::initialize() {
  numberobj_09 = numberobj_10 = {};
  divisor = 100;
  linetilde_01 = {};
  linetilde_01.default_time_ms = 10;
  linetilde_01.keep_time = true;
  sampleRate = 44100;
  invSampleRate = 1 / sampleRate;
  isInitialized = true;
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
  beginBlock(n);
  const SampleValue* dryL = inputOrZero(inputs, numInputs, 0, zeroBuffer);
  const SampleValue* dryR = inputOrZero(inputs, numInputs, 1, zeroBuffer);
  const SampleValue* wetL = inputOrZero(inputs, numInputs, 2, zeroBuffer);
  const SampleValue* wetR = inputOrZero(inputs, numInputs, 3, zeroBuffer);
  SampleValue* outL = outputOrDummy(outputs, numOutputs, 0, dummyBuffer);
  SampleValue* outR = outputOrDummy(outputs, numOutputs, 1, dummyBuffer);
  SampleValue* m = rampBuffer.data();
  performRamp(linetilde_01, CLOCK_RAMP_1, m, n);
  for (Index i = 0; i < n; ++i) outL[i] = ops::equal_power_crossfade(dryL[i], wetL[i], m[i]);
  for (Index i = 0; i < n; ++i) outR[i] = ops::equal_power_crossfade(dryR[i], wetR[i], m[i]);
  sampleCount += n;
}

ConstCharPointer VORNSubpatcher_1123::resolveTag(MessageTag tag) const {
  static constexpr TagEntry TABLE[] = {
      {TAG_VALOUT, "valout"},
      {TAG_VALIN, "valin"},
      {TAG_FORMAT, "format"},
      {TAG_SETUP, "setup"},
      {MIX_NUMBER_FRACTION, "Mix~/number_obj-5"},
      {MIX_NUMBER_PERCENT, "Mix~/number_obj-8"},
  };
  return findTag(TABLE, tag);
}

void VORNSubpatcher_1123::processNumMessage(MessageTag tag, MessageTag objectId,
                                            MillisecondTime time, number payload) {
  updateTime(time);
  routeNumberMessage(*this, NUMBER_BOXES, tag, objectId, payload);
}

void VORNSubpatcher_1123::numberobj_10_value_set(number v) {
  v = showNumber(numberobj_10, MIX_NUMBER_PERCENT, v);
  numberobj_09_value_set(divisor == 0 ? 0 : v / divisor);
}

void VORNSubpatcher_1123::numberobj_09_value_set(number v) {
  rampTo(linetilde_01, showNumber(numberobj_09, MIX_NUMBER_FRACTION, v));
}

}  // namespace VORN
