// The two-tap delay-line pitch shifter of one channel ("Shift~", "Shift~[1]"): two taps over the
// same input, swept by two phases half a cycle apart under parabolic windows.
#pragma once

#include "operators/phase_ramp.hpp"
#include "section.hpp"

namespace VORN::reverb {

class Shifter : public Section<Shifter> {
  friend SectionPatcher;
  friend PatcherCore;

 public:
  // Inputs: audio, phase A, phase B (both 0..1), span in samples. Output: the shifted audio.
  static constexpr PatcherShape SHAPE = {.inputChannels = 4, .outputChannels = 1};

  Shifter(const char* lineA, const char* lineB) : names{lineA, lineB} {}

  void prepareToProcess(number sampleRate, Index maxBlockSize, bool force) override;
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override;
  // first.process() on xFirst, then second.process() on xSecond, both on the phases pa, pb and
  // the span: the windows, delays and read positions that the two share found once.
  static void process_pair(Shifter& first, Shifter& second, const SampleValue* xFirst,
                           const SampleValue* xSecond, const SampleValue* pa, const SampleValue* pb,
                           const SampleValue* span, SampleValue* yFirst, SampleValue* ySecond,
                           Index n);
  // process_pair() on phases and a span that hold one value all block (pa, pb and span): false,
  // with nothing done, when the first's output lies over the second's input.
  static bool process_resting_pair(Shifter& first, Shifter& second, const SampleValue* xFirst,
                                   const SampleValue* xSecond, double pa, double pb, double span,
                                   SampleValue* yFirst, SampleValue* ySecond, Index n);
  Index getNumDataRefs() const override { return 2; }
  // Allocates and announces the data references, in index order (at initialize()).
  void allocateDataRefs();
  DataRef* getDataRef(DataRefIndex index) override;
  void processDataViewUpdate(DataRefIndex index, MillisecondTime time) override;

 private:
  void assignDefaults();

  const char* names[2];
  ops::DelayLine tap[2];
  bool setupDone[2] = {};
  DataRef refs[2];
  Float64BufferRef views[2];
  SignalBuffer windowA, windowB, delay, tapOut, zeroBuffer, dummyBuffer;
};

}  // namespace VORN::reverb

namespace VORN {

// "Octave~": "Shift~[1]" (left) and "Shift~" (right); "Pitch~": the same.
class VORNSubpatcher_1109 final : public reverb::Shifter {
 public:
  VORNSubpatcher_1109() : Shifter("delaytilde_01_del_bufferobj", "delaytilde_02_del_bufferobj") {}
};
class VORNSubpatcher_1110 final : public reverb::Shifter {
 public:
  VORNSubpatcher_1110() : Shifter("delaytilde_03_del_bufferobj", "delaytilde_04_del_bufferobj") {}
};
class VORNSubpatcher_1120 final : public reverb::Shifter {
 public:
  VORNSubpatcher_1120() : Shifter("delaytilde_11_del_bufferobj", "delaytilde_12_del_bufferobj") {}
};
class VORNSubpatcher_1121 final : public reverb::Shifter {
 public:
  VORNSubpatcher_1121() : Shifter("delaytilde_13_del_bufferobj", "delaytilde_14_del_bufferobj") {}
};

}  // namespace VORN
