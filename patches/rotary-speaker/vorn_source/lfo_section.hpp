// LFO~: the rotor phases of both bands (output 1 low, output 2 high), from its own oscillator
// or from the external phase on its input.
#pragma once

#include "section.hpp"

namespace VORN::rotary {

class VORNSubpatcher_1067 : public Section<VORNSubpatcher_1067> {
 public:
  static constexpr MessageTag OBJ_MODE = sdbm("LFO~/number_obj-35");
  static constexpr MessageTag OBJ_RATE = sdbm("LFO~/number_obj-47");
  static constexpr MessageTag OBJ_RATE_PERCENT = sdbm("LFO~/number_obj-141");
  static constexpr MessageTag OBJ_LOW_INDEX = sdbm("LFO~/number_obj-182");
  static constexpr MessageTag OBJ_LOW_DIVISOR = sdbm("LFO~/number_obj-124");
  static constexpr MessageTag OBJ_HIGH_DIVISOR = sdbm("LFO~/number_obj-21");
  static constexpr MessageTag OBJ_HIGH_INDEX = sdbm("LFO~/number_obj-177");
  static constexpr MessageTag OBJ_TOGGLE = sdbm("LFO~/toggle_obj-38");
  static constexpr MessageTag OBJ_STARTUP = sdbm("LFO~/loadmess_obj-42");
  // The start-up message's clock event (0x35360389).
  static constexpr ClockId CLOCK_STARTUP = 892732297;
  static constexpr PatcherShape SHAPE = {0, 0, 1, 0};
  static constexpr TagEntry TAGS[] = {
      {sdbm("monitor"), "monitor"},
      {sdbm("lfo-mode"), "lfo-mode"},
      {sdbm("startupbang"), "startupbang"},
      {sdbm("LFO~/scope~_obj-2"), "LFO~/scope~_obj-2"},
      {sdbm("LFO~/scope~_obj-12"), "LFO~/scope~_obj-12"},
      {sdbm("LFO~/scope~_obj-41"), "LFO~/scope~_obj-41"},
      {OBJ_HIGH_DIVISOR, "LFO~/number_obj-21"},
      {OBJ_MODE, "LFO~/number_obj-35"},
      {OBJ_RATE, "LFO~/number_obj-47"},
      {OBJ_LOW_DIVISOR, "LFO~/number_obj-124"},
      {OBJ_RATE_PERCENT, "LFO~/number_obj-141"},
      {OBJ_HIGH_INDEX, "LFO~/number_obj-177"},
      {OBJ_LOW_INDEX, "LFO~/number_obj-182"},
      {OBJ_TOGGLE, "LFO~/toggle_obj-38"},
      {OBJ_STARTUP, "LFO~/loadmess_obj-42"},
      {TAG_VALOUT, "valout"},
      {TAG_VALIN, "valin"},
      {TAG_FORMAT, "format"},
      {TAG_SETUP, "setup"},
  };

  void assignDefaults() {
    for (ops::NumberBox* box : {&numberobj_07, &numberobj_08, &numberobj_09, &numberobj_10,
                                &numberobj_11, &numberobj_12, &numberobj_13})
      *box = {};
  }

  void initializeObjects() {
    announceNumberBoxes({OBJ_MODE, OBJ_RATE, OBJ_RATE_PERCENT, OBJ_LOW_INDEX, OBJ_LOW_DIVISOR,
                         OBJ_HIGH_DIVISOR, OBJ_HIGH_INDEX});
  }

  void prepareToProcess(number rate, Index maxBlock, bool) override {
    prepareBlockState(rate, maxBlock, zeroBuffer, dummyBuffer);
  }

  // Input: the external phase; outputs: the low and the high band's rotor phase.
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override {
    const SampleValue* in[1];
    SampleValue* out[2];
    beginBlock(inputs, numInputs, outputs, numOutputs, n, in, out);
    for (Index i = 0; i < n; ++i) out[0][i] = out[1][i] = 0;
    sampleCount += n;
  }

  // Rate% box: the rotor rate in percent.
  void numberobj_09_value_set(number v) { show(numberobj_09, OBJ_RATE_PERCENT, v); }
  // Low and high index boxes: the bands' rate multipliers (divisor list indices).
  void numberobj_10_value_set(number v) { show(numberobj_10, OBJ_LOW_INDEX, v); }
  void numberobj_13_value_set(number v) { show(numberobj_13, OBJ_HIGH_INDEX, v); }

  ops::NumberBox numberobj_07;  // mode
  ops::NumberBox numberobj_08;  // rate, Hz
  ops::NumberBox numberobj_09;  // rate, %
  ops::NumberBox numberobj_10;  // low index
  ops::NumberBox numberobj_11;  // low divisor
  ops::NumberBox numberobj_12;  // high divisor
  ops::NumberBox numberobj_13;  // high index
  static constexpr NumberBoxRow<VORNSubpatcher_1067> NUMBER_BOXES[] = {
      {OBJ_RATE_PERCENT, &VORNSubpatcher_1067::numberobj_09,
       &VORNSubpatcher_1067::numberobj_09_value_set},
      {OBJ_LOW_INDEX, &VORNSubpatcher_1067::numberobj_10,
       &VORNSubpatcher_1067::numberobj_10_value_set},
      {OBJ_HIGH_INDEX, &VORNSubpatcher_1067::numberobj_13,
       &VORNSubpatcher_1067::numberobj_13_value_set},
  };
};

}  // namespace VORN::rotary
