// "Volumes~": the octave, reverb and pitch layers, each under a 10 ms gain ramp, summed.
#pragma once

#include "section.hpp"

namespace VORN {

class VORNSubpatcher_1124 final : public reverb::Section<VORNSubpatcher_1124> {
  friend SectionPatcher;
  friend PatcherCore;

 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 6, .outputChannels = 2};

  void prepareToProcess(number sampleRate, Index maxBlockSize, bool force) override;
  // Inputs: octave left and right, reverb left and right, pitch left and right.
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override;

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
  void assignDefaults();
  bool resting_sum(const SampleValue* const in[6], SampleValue* out0, SampleValue* out1, Index n);

  ops::NumberBox numberobj_11, numberobj_12, numberobj_13, numberobj_14, numberobj_15, numberobj_16;
  number divisor = 100;
  ops::Line linetilde_02;                    // octave gain
  ops::Line linetilde_03;                    // reverb gain
  ops::Line linetilde_04;                    // pitch gain
  SignalBuffer gainA, gainB, gainC, p1, q3;  // the ramps; products read before the outputs
  SignalBuffer zeroBuffer;
  SignalBuffer dummyBuffer;

  using Self = VORNSubpatcher_1124;
  static constexpr NumberBoxRow<Self> NUMBER_BOXES[] = {
      {reverb::VOLUMES_NUMBER_OCT_PERCENT, &Self::numberobj_11, &Self::numberobj_11_value_set},
      {reverb::VOLUMES_NUMBER_OCT_GAIN, &Self::numberobj_12, &Self::numberobj_12_value_set},
      {reverb::VOLUMES_NUMBER_REV_PERCENT, &Self::numberobj_13, &Self::numberobj_13_value_set},
      {reverb::VOLUMES_NUMBER_REV_GAIN, &Self::numberobj_14, &Self::numberobj_14_value_set},
      {reverb::VOLUMES_NUMBER_PITCH_PERCENT, &Self::numberobj_15, &Self::numberobj_15_value_set},
      {reverb::VOLUMES_NUMBER_PITCH_GAIN, &Self::numberobj_16, &Self::numberobj_16_value_set},
  };
  static constexpr TagEntry TAGS[] = {
      {reverb::VOLUMES_NUMBER_PITCH_PERCENT, "Volumes~/number_obj-14"},
      {reverb::VOLUMES_NUMBER_PITCH_GAIN, "Volumes~/number_obj-17"},
      {reverb::VOLUMES_NUMBER_OCT_PERCENT, "Volumes~/number_obj-36"},
      {reverb::VOLUMES_NUMBER_OCT_GAIN, "Volumes~/number_obj-39"},
      {reverb::VOLUMES_NUMBER_REV_PERCENT, "Volumes~/number_obj-112"},
      {reverb::VOLUMES_NUMBER_REV_GAIN, "Volumes~/number_obj-151"},
  };
};

}  // namespace VORN
