// "MapParams": the five reverb parameters (percent) to five ramped control signals.
#pragma once

#include "operators/scale_map.hpp"
#include "section.hpp"

namespace VORN {

class VORNSubpatcher_1117 final : public reverb::Section {
 public:
  static constexpr double RAMP_MS = 50;

  void initialize() override;
  Index getNumInputChannels() const override { return 0; }
  // Outputs: damping cutoff (Hz), decay gain, jitter depth (ms), size factor, tap-spread factor.
  Index getNumOutputChannels() const override { return 5; }
  void prepareToProcess(number sampleRate, Index maxBlockSize, bool force) override;
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override;
  ConstCharPointer resolveTag(MessageTag tag) const override;
  void processNumMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                         number payload) override;

  void initializeObjects();
  // Input boxes: damp, decay, jitter, size, diff (percent).
  void numberobj_18_value_set(number v);
  void numberobj_20_value_set(number v);
  void numberobj_22_value_set(number v);
  void numberobj_24_value_set(number v);
  void diff_value_set(number v);  // "Reverb~/MapParams/number_obj-18", no setter of its own
  // Output boxes: each sets its ramp's target.
  void numberobj_17_value_set(number v);
  void numberobj_19_value_set(number v);
  void numberobj_21_value_set(number v);
  void numberobj_23_value_set(number v);
  void numberobj_25_value_set(number v);

 private:
  static const NumberBoxRow<VORNSubpatcher_1117> NUMBER_BOXES[10];

  ops::NumberBox numberobj_17, numberobj_18, numberobj_19, numberobj_20, numberobj_21,
      numberobj_22, numberobj_23, numberobj_24, numberobj_25, numberobj_26;
  ops::ScaleMap scale_01{0, 100, 12000, 300, 0.333333};  // damp to cutoff
  ops::ScaleMap scale_02{0, 100, 0.05, 0.75, 1};         // decay to gain
  ops::ScaleMap scale_03{0, 100, 0, 50, 1.322};          // jitter to depth
  ops::ScaleMap scale_04{0, 100, 0.01, 1.6, 1};          // size to factor
  number divisor = 100;                                  // diff to spread
  ops::Line ramps[5];
  SignalBuffer zeroBuffer, dummyBuffer;
};

}  // namespace VORN
