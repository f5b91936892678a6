// "Volumes~": the octave, reverb and pitch layers, each under a 10 ms gain ramp, summed.
#pragma once

#include "section.hpp"

namespace VORN {

class VORNSubpatcher_1124 final : public reverb::Section {
 public:
  void initialize() override;
  Index getNumInputChannels() const override { return 6; }
  Index getNumOutputChannels() const override { return 2; }
  void prepareToProcess(number sampleRate, Index maxBlockSize, bool force) override;
  // Inputs: octave left and right, reverb left and right, pitch left and right.
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override;
  ConstCharPointer resolveTag(MessageTag tag) const override;
  void processNumMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                         number payload) override;

  void initializeObjects();
  // Percentages of octvol, revvol and pitchvol, each continuing into its gain box.
  void numberobj_11_value_set(number v);
  void numberobj_13_value_set(number v);
  void numberobj_15_value_set(number v);
  // Gains 0..1: the ramps' new targets.
  void numberobj_12_value_set(number v);
  void numberobj_14_value_set(number v);
  void numberobj_16_value_set(number v);

 private:
  static const NumberBoxRow<VORNSubpatcher_1124> NUMBER_BOXES[6];

  ops::NumberBox numberobj_11, numberobj_12, numberobj_13, numberobj_14, numberobj_15,
      numberobj_16;
  number divisor = 100;
  ops::Line linetilde_02;  // octave gain
  ops::Line linetilde_03;  // reverb gain
  ops::Line linetilde_04;  // pitch gain
  SignalBuffer gainA, gainB, gainC, p0, p1, q2, q3;
  SignalBuffer zeroBuffer;
  SignalBuffer dummyBuffer;
};

}  // namespace VORN
