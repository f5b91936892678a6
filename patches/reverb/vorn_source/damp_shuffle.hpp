// "Damp~" (a one-pole low-pass per channel) and "Shuffle~" (tank signals to the tap inputs).
#pragma once

#include "operator_blocks.hpp"
#include "operators/onepole_lowpass.hpp"
#include "section.hpp"

namespace VORN {

class VORNSubpatcher_1113 final : public reverb::Section<VORNSubpatcher_1113> {
  friend SectionPatcher;
  friend PatcherCore;

 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 3, .outputChannels = 2};

  // Inputs: left, right, cutoff (Hz).
  void prepareToProcess(number sampleRate, Index maxBlockSize, bool force) override;
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override;

 private:
  void assignDefaults();

  ops::OnePoleLowpass onepole_left, onepole_right;
  SignalBuffer zeroBuffer, dummyBuffer;
};

class VORNSubpatcher_1114 final : public reverb::Section<VORNSubpatcher_1114> {
  friend SectionPatcher;
  friend PatcherCore;

 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 8, .outputChannels = 14};

  void prepareToProcess(number sampleRate, Index maxBlockSize, bool force) override;
  // Outputs 0-6 carry inputs 0, 0, 2, 3, 5, 6, 7; outputs 7-13 inputs 4, 4, 6, 7, 1, 2, 3.
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override;
  // A block of process() that hands out the eight inputs themselves instead of copies:
  // outputs[k] is the input that process() copies to output k.
  void route(const SampleValue* const* inputs, const SampleValue** outputs, Index n);

 private:
  void assignDefaults();

  SignalBuffer zeroBuffer, dummyBuffer;
};

}  // namespace VORN
