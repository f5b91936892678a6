// Output taps of the plate ("CombL~", "CombR~"): seven signed, delayed tank signals summed.
#pragma once

#include "operators/comb.hpp"
#include "section.hpp"

namespace VORN::reverb {

// Per tap in processing order: the input it reads (0..6) and its time in ms (scaled by size
// times spread); plus the ring names of its seven combs in data-reference order 4..17.
struct TapConstants {
  int input[7];
  double ms[7];
  const char* rings[14];
};

class CombTaps : public Section<CombTaps> {
  friend SectionPatcher;
  friend PatcherCore;

 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 9, .outputChannels = 1};
  static constexpr double OUTPUT_GAIN = 0.355;

  explicit CombTaps(const TapConstants& constants) : k(constants) {}

  // Inputs: seven tank signals, size factor, tap-spread factor.
  void prepareToProcess(number sampleRate, Index maxBlockSize, bool force) override;
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override;
  // process() of a block whose size and spread inputs are known to hold one value each all
  // block, neither a NaN: their product is found once instead of per frame.
  void process_steady(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                      Index numOutputs, Index n);
  Index getNumDataRefs() const override { return 14; }
  // Allocates and announces the data references, in index order (at initialize()).
  void allocateDataRefs();
  DataRef* getDataRef(DataRefIndex index) override;
  void processDataViewUpdate(DataRefIndex index, MillisecondTime time) override;

 private:
  void assignDefaults();
  // process(), `steady` as process_steady() has it.
  void run(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs, Index n,
           bool steady);
  struct Tap {
    ops::Comb op;
    DataRef feedForwardRef, feedBackRef;
    Float64BufferRef feedForward, feedBack;
    bool setupDone = false;
  };

  const TapConstants& k;
  Tap taps[7];
  SignalBuffer spread, tapTime, tapOut[7], zeroBuffer, dummyBuffer;
};

}  // namespace VORN::reverb

namespace VORN {

class VORNSubpatcher_1115 final : public reverb::CombTaps {
 public:
  VORNSubpatcher_1115();
};

class VORNSubpatcher_1118 final : public reverb::CombTaps {
 public:
  VORNSubpatcher_1118();
};

}  // namespace VORN
