// "Reverb~": the plate reverb, run by its eight children in a fixed order.
#pragma once

#include "blur.hpp"
#include "comb_taps.hpp"
#include "damp_shuffle.hpp"
#include "map_params.hpp"
#include "section.hpp"
#include "tank_half.hpp"

namespace VORN {

class VORNSubpatcher_1125 final : public reverb::Section {
 public:
  void initialize() override;
  Index getNumInputChannels() const override { return 2; }
  Index getNumOutputChannels() const override { return 2; }
  void prepareToProcess(number sampleRate, Index maxBlockSize, bool force) override;
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override;
  ConstCharPointer resolveTag(MessageTag tag) const override { return mapParams.resolveTag(tag); }
  void getPreset(PatcherStateInterface& state) override;
  void processNumMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                         number payload) override;
  void processDataViewUpdate(DataRefIndex index, MillisecondTime time) override;

  // The top's object set-up of the children: "setup" messages and the tank's noise seeds.
  void initializeObjects(double seedA, double seedB);

  // Children, in child order.
  VORNSubpatcher_1111 blur;
  VORNSubpatcher_1112 roomA;
  VORNSubpatcher_1113 damp;
  VORNSubpatcher_1114 shuffle;
  VORNSubpatcher_1115 combL;
  VORNSubpatcher_1116 roomB;
  VORNSubpatcher_1117 mapParams;
  VORNSubpatcher_1118 combR;

  static constexpr const char* CHILD_NAMES[8] = {"Blur~",  "RoomA~", "Damp~",     "Shuffle~",
                                                 "CombL~", "RoomB~", "MapParams", "CombR~"};

 private:
  // Control signals from MapParams, the damped and diffused pairs, the rooms' outputs.
  SignalBuffer cutoff, decay, jitter, size, spread;
  SignalBuffer dampL, dampR, diffL, diffR;
  SignalBuffer roomOut[8];
  SignalBuffer tapIn[14];
  SignalBuffer zeroBuffer, dummyBuffer;
};

}  // namespace VORN
