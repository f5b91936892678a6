// Section "Meter~" of the test patcher: watches a signal's peak, reports it on the outport
// "peak" through a clock event at the end of each block, holds one number box and sends a
// start-up list.
#pragma once

#include <cmath>

#include "runtime/vorn.hpp"

namespace VORN {

class VORNSubpatcher_12 : public SectionPatcher<VORNSubpatcher_12> {
  friend SectionPatcher;

 public:
  static constexpr MessageTag TAG_LISTOUT = sdbm("listout");
  static constexpr MessageTag TAG_PEAK = sdbm("peak");
  static constexpr MessageTag OBJ_NUMBER_3 = sdbm("Meter~/number_obj-3");
  static constexpr MessageTag OBJ_LOADMESS_1 = sdbm("Meter~/loadmess_obj-1");
  static constexpr ClockId CLOCK_STARTUP = 892732297;
  static constexpr ClockId CLOCK_PEAK = -1016197199;
  static constexpr PatcherShape SHAPE = {.inputChannels = 1};

  void prepareToProcess(number rate, Index maxBlock, bool) override {
    prepareBlockState(rate, maxBlock);
  }

  // Peak of the block, reported at the block's end time.
  void processBlock(ConstSampleArray inputs, Index numInputs, SampleArray, Index, Index n) {
    if (numInputs > 0 && inputs[0]) {
      for (Index i = 0; i < n; ++i) {
        const double a = std::fabs(inputs[0][i]);
        if (a > peak) peak = a;
      }
    }
    getEngine()->scheduleClockEventWithValue(this, CLOCK_PEAK, timeAtSample(n), peak);
    peak = 0;
  }

  void processClockEvent(MillisecondTime time, ClockId index, bool hasValue,
                         ParameterValue value) override {
    updateTime(time);
    if (index == CLOCK_STARTUP) {
      loadmess_01_startupbang();
    } else if (index == CLOCK_PEAK && hasValue) {
      getEngine()->sendNumMessage(TAG_PEAK, 0, value, currentTime);
    }
  }

  void initializeObjects() { announceNumberBoxes({OBJ_NUMBER_3}); }

 private:
  void assignDefaults() {
    numberobj_03_value = 0;
    peak = 0;
    loadmess_01_message = list(1.0, 2.0, 3.0);
  }

  void numberobj_03_value_set(number v) {
    if (!std::isfinite(v)) return;
    numberobj_03_value = v;
    sendValout(OBJ_NUMBER_3, v);
  }

  void loadmess_01_startupbang() {
    getEngine()->sendListMessage(TAG_LISTOUT, OBJ_LOADMESS_1, loadmess_01_message, currentTime);
  }

  number numberobj_03_value = 0;
  number peak = 0;
  list loadmess_01_message;

 public:
  static constexpr NumberBoxRow<VORNSubpatcher_12> NUMBER_BOXES[] = {
      {OBJ_NUMBER_3, nullptr, &VORNSubpatcher_12::numberobj_03_value_set}};
  static constexpr TagEntry TAGS[] = {
      {TAG_LISTOUT, "listout"},
      {OBJ_NUMBER_3, "Meter~/number_obj-3"},
      {OBJ_LOADMESS_1, "Meter~/loadmess_obj-1"},
  };
};

}  // namespace VORN
