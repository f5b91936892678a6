// "Mix~": equal-power crossfade from the dry input to the processed signal by a 10 ms ramp.
#pragma once

#include "section.hpp"

namespace VORN {

class VORNSubpatcher_1123 final : public reverb::Section {
 public:
  void initialize() override;
  Index getNumInputChannels() const override { return 4; }
  Index getNumOutputChannels() const override { return 2; }
  void prepareToProcess(number sampleRate, Index maxBlockSize, bool force) override;
  // Inputs: dry left, dry right, wet left, wet right.
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override;
  ConstCharPointer resolveTag(MessageTag tag) const override;
  void processNumMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                         number payload) override;

  void initializeObjects();
  // Mix in percent.
  void numberobj_10_value_set(number v);
  // Mix as a fraction 0..1: the ramp's new target.
  void numberobj_09_value_set(number v);

 private:
  static const NumberBoxRow<VORNSubpatcher_1123> NUMBER_BOXES[2];

  ops::NumberBox numberobj_09;  // "Mix~/number_obj-5"
  ops::NumberBox numberobj_10;  // "Mix~/number_obj-8"
  number divisor = 100;
  ops::Line linetilde_01;
  SignalBuffer rampBuffer;
  SignalBuffer zeroBuffer;
  SignalBuffer dummyBuffer;
};

}  // namespace VORN
