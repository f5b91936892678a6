// "Damp~" and "Shuffle~".
#include "damp_shuffle.hpp"

#include <algorithm>

#include "operator_blocks.hpp"

namespace VORN {

// The filters start from their defaults, and the rate stays 44100 until prepareToProcess() sets
// it.
void VORNSubpatcher_1113::assignDefaults() {
  onepole_left = onepole_right = {};
  sampleRate = 44100;
  invSampleRate = 1 / sampleRate;
}

void VORNSubpatcher_1113::prepareToProcess(number rate, Index maxBlock, bool force) {
  // The filters are reset only when prepareBlockState() returns true; otherwise their state
  // carries over.
  if (prepareBlockState(rate, maxBlock, force, zeroBuffer, dummyBuffer)) {
    onepole_left.reset();
    onepole_right.reset();
  }
}

void VORNSubpatcher_1113::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                                  Index numOutputs, Index n) {
  begin_block(n);
  const auto [inL, inR, outL, outR] =
      stereoChannels(inputs, numInputs, outputs, numOutputs, zeroBuffer, dummyBuffer);
  // A missing cutoff input reads zeroBuffer.
  const SampleValue* cutoff = inputOrZero(inputs, numInputs, 2, zeroBuffer);
  reverb::one_pole_pair(onepole_left, onepole_right, inL, inR, cutoff, outL, outR, n, sampleRate);
  sampleCount += n;
}

namespace {

// Each of Shuffle~'s inputs and the outputs it feeds, in copy order.
constexpr int ROUTES[8][2] = {{1, 0}, {11, -1}, {12, 2}, {13, 3}, {7, 8}, {4, -1}, {9, 5}, {10, 6}};

}  // namespace

void VORNSubpatcher_1114::assignDefaults() {
  sampleRate = 44100;
  invSampleRate = 1 / sampleRate;
}

void VORNSubpatcher_1114::prepareToProcess(number rate, Index maxBlock, bool force) {
  prepareBlockState(rate, maxBlock, force, zeroBuffer, dummyBuffer);
}

// Each input is copied to its one or two outputs; -1 marks an unused second slot. Example: input 2
// goes to outputs 12 and 2, and input 1 only to output 11.
void VORNSubpatcher_1114::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                                  Index numOutputs, Index n) {
  begin_block(n);
  for (Index input = 0; input < 8; ++input) {
    const SampleValue* in = inputOrZero(inputs, numInputs, input, zeroBuffer);
    for (int output : ROUTES[input]) {
      if (output < 0) continue;
      SampleValue* out = outputOrDummy(outputs, numOutputs, Index(output), dummyBuffer);
      // No copy is made when the host passes the same buffer as this input and that output.
      // Missing outputs land in dummyBuffer.
      if (out != in) std::copy(in, in + n, out);
    }
  }
  sampleCount += n;
}

// outputs must hold 14 entries. begin_block() and sampleCount advance exactly as in process(), so
// both paths keep the same time.
void VORNSubpatcher_1114::route(const SampleValue* const* inputs, const SampleValue** outputs,
                                Index n) {
  begin_block(n);
  for (int input = 0; input < 8; ++input)
    for (int output : ROUTES[input])
      if (output >= 0) outputs[output] = inputs[input];
  sampleCount += n;
}

}  // namespace VORN
