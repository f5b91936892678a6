// "Blur~": input diffusion, four allpasses in series per channel.
#pragma once

#include "operators/allpass.hpp"
#include "section.hpp"

namespace VORN {

class VORNSubpatcher_1111 final : public reverb::Section<VORNSubpatcher_1111> {
  friend SectionPatcher;
  friend PatcherCore;

 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 2, .outputChannels = 2};

  void prepareToProcess(number sampleRate, Index maxBlockSize, bool force) override;
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override;
  Index getNumDataRefs() const override { return 16; }
  // Allocates and announces the data references, in index order (at initialize()).
  void allocateDataRefs();
  DataRef* getDataRef(DataRefIndex index) override;
  void processDataViewUpdate(DataRefIndex index, MillisecondTime time) override;

 private:
  static constexpr int STAGES = 8;

  void assignDefaults();
  // Stage k of a channel's chain is allpass 4 - k (left) or 8 - k (right).
  void chain_of(Index channel, ops::Allpass* (&chain)[4]);
  // Finds whether each chain's rings are apart, after a ring or its kept size may have changed.
  void measure_chains();

  struct Stage {
    ops::Allpass op;
    DataRef feedForwardRef, feedBackRef;
    Float64BufferRef feedForward, feedBack;
    bool setupDone = false;
  };
  // allpass_tilde_01..08; the left chain runs 04, 03, 02, 01 and the right 08, 07, 06, 05.
  Stage allpass_tilde[STAGES];
  // Per channel: its chain's eight rings share no address, so it may run in one loop; and the
  // sixteen rings of both, so that the two chains may take turns.
  bool chainApart[2] = {false, false};
  bool bothApart = false;
  SignalBuffer work1, work2, zeroBuffer, dummyBuffer;
};

}  // namespace VORN
