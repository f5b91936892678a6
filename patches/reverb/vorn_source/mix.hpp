// "Mix~": equal-power crossfade from the dry input to the processed signal by a 10 ms ramp.
#pragma once

#include "operators/equal_power_crossfade.hpp"
#include "section.hpp"

namespace VORN {

class VORNSubpatcher_1123 final : public reverb::Section<VORNSubpatcher_1123> {
  friend SectionPatcher;
  friend PatcherCore;

 public:
  // Inputs: dry left, dry right, wet left, wet right.
  static constexpr PatcherShape SHAPE = {.inputChannels = 4, .outputChannels = 2};

  void prepareToProcess(number sampleRate, Index maxBlockSize, bool force) override;
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override;

  void initializeObjects();
  // Mix in percent.
  void numberobj_10_value_set(number v);
  // Mix as a fraction 0..1: the ramp's new target.
  void numberobj_09_value_set(number v);

 private:
  void assignDefaults();

  ops::NumberBox numberobj_09;  // "Mix~/number_obj-5"
  ops::NumberBox numberobj_10;  // "Mix~/number_obj-8"
  number divisor = 100;
  ops::Line linetilde_01;
  ops::EqualPowerCrossfade fadeL, fadeR;  // the gains of the last position, per channel
  SignalBuffer rampBuffer;
  SignalBuffer zeroBuffer;
  SignalBuffer dummyBuffer;

  static constexpr NumberBoxRow<VORNSubpatcher_1123> NUMBER_BOXES[] = {
      {reverb::MIX_NUMBER_PERCENT, &VORNSubpatcher_1123::numberobj_10,
       &VORNSubpatcher_1123::numberobj_10_value_set},
      {reverb::MIX_NUMBER_FRACTION, &VORNSubpatcher_1123::numberobj_09,
       &VORNSubpatcher_1123::numberobj_09_value_set},
  };
  static constexpr TagEntry TAGS[] = {
      {reverb::MIX_NUMBER_FRACTION, "Mix~/number_obj-5"},
      {reverb::MIX_NUMBER_PERCENT, "Mix~/number_obj-8"},
  };
};

}  // namespace VORN
