// "Reverb~": the plate reverb, run by its eight children in a fixed order.
#pragma once

#include "blur.hpp"
#include "comb_taps.hpp"
#include "damp_shuffle.hpp"
#include "map_params.hpp"
#include "section.hpp"
#include "tank_half.hpp"

namespace VORN {

class VORNSubpatcher_1125 final : public reverb::Section<VORNSubpatcher_1125> {
  friend SectionPatcher;
  friend PatcherCore;

 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 2, .outputChannels = 2};

  void prepareToProcess(number sampleRate, Index maxBlockSize, bool force) override;
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override;

  // The top's object set-up of the children: "setup" messages and the tank's noise seeds.
  void initializeObjects(double seedA, double seedB);
  // The children's data references, in child order (at initialize()).
  void allocateDataRefs();

  // Children, in child order.
  VORNSubpatcher_1111 blur;
  VORNSubpatcher_1112 roomA;
  VORNSubpatcher_1113 damp;
  VORNSubpatcher_1114 shuffle;
  VORNSubpatcher_1115 combL;
  VORNSubpatcher_1116 roomB;
  VORNSubpatcher_1117 map_params;
  VORNSubpatcher_1118 combR;

  auto sections() {
    return std::tuple{SectionEntry{blur, "Blur~"},           SectionEntry{roomA, "RoomA~"},
                      SectionEntry{damp, "Damp~"},           SectionEntry{shuffle, "Shuffle~"},
                      SectionEntry{combL, "CombL~"},         SectionEntry{roomB, "RoomB~"},
                      SectionEntry{map_params, "MapParams"}, SectionEntry{combR, "CombR~"}};
  }

 private:
  void assignDefaults();

  // Control signals from MapParams (written by it alone: it leaves what they hold while its
  // ramps rest), the damped and diffused pairs, each room's four outputs (after allpass 1, the
  // comb, allpass 2 and the final delay).
  SignalBuffer cutoff, decay, jitter, size, spread;
  SignalBuffer dampL, dampR, diffL, diffR;
  SignalBuffer roomA1, roomAComb, roomA2, roomADelay, roomB1, roomBComb, roomB2, roomBDelay;
  SignalBuffer zeroBuffer, dummyBuffer;
};

}  // namespace VORN
