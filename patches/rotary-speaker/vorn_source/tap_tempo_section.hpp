// TapTempo: turns taps on the "tap-tempo" inport into the rotor rate.
#pragma once

#include "section.hpp"

namespace VORN::rotary {

class VORNSubpatcher_1070 : public Section<VORNSubpatcher_1070> {
 public:
  static constexpr MessageTag OBJ_INTERVAL = sdbm("TapTempo/number_obj-6");
  static constexpr MessageTag OBJ_RATE_PERCENT = sdbm("TapTempo/number_obj-17");
  static constexpr MessageTag OBJ_FREQUENCY = sdbm("TapTempo/number_obj-19");
  static constexpr MessageTag OBJ_MEDIAN = sdbm("TapTempo/number_obj-64");
  static constexpr MessageTag OBJ_MULTIPLIER = sdbm("TapTempo/number_obj-70");
  static constexpr MessageTag OBJ_PERIOD = sdbm("TapTempo/number_obj-75");
  static constexpr MessageTag OBJ_PHASE_MESSAGE = sdbm("TapTempo/message_obj-7");
  static constexpr MessageTag TAG_LISTOUT = sdbm("listout");
  static constexpr TagEntry TAGS[] = {
      {sdbm("tap-tempo"), "tap-tempo"},
      {sdbm("tap-mult"), "tap-mult"},
      {sdbm("listin"), "listin"},
      {TAG_LISTOUT, "listout"},
      {TAG_BANGIN, "bangin"},
      {TAG_BANGOUT, "bangout"},
      {OBJ_INTERVAL, "TapTempo/number_obj-6"},
      {OBJ_RATE_PERCENT, "TapTempo/number_obj-17"},
      {OBJ_FREQUENCY, "TapTempo/number_obj-19"},
      {OBJ_MEDIAN, "TapTempo/number_obj-64"},
      {OBJ_MULTIPLIER, "TapTempo/number_obj-70"},
      {OBJ_PERIOD, "TapTempo/number_obj-75"},
      {OBJ_PHASE_MESSAGE, "TapTempo/message_obj-7"},
      {sdbm("TapTempo/button_obj-3"), "TapTempo/button_obj-3"},
      {sdbm("TapTempo/button_obj-35"), "TapTempo/button_obj-35"},
      {sdbm("TapTempo/button_obj-52"), "TapTempo/button_obj-52"},
      {TAG_VALOUT, "valout"},
      {TAG_VALIN, "valin"},
      {TAG_FORMAT, "format"},
      {TAG_SETUP, "setup"},
  };

  void assignDefaults() {
    phase_message.length = 0;
    phase_message.push(0);
  }

  // The five boxes, the phase message's "listout", then the multiplier box.
  void initializeObjects() {
    announceNumberBoxes({OBJ_PERIOD, OBJ_MEDIAN, OBJ_FREQUENCY, OBJ_RATE_PERCENT, OBJ_INTERVAL});
    getEngine()->sendListMessage(TAG_LISTOUT, OBJ_PHASE_MESSAGE, phase_message, currentTime);
    announceNumberBoxes({OBJ_MULTIPLIER});
  }

  void prepareToProcess(number rate, Index maxBlock, bool) override {
    prepareBlockState(rate, maxBlock, zeroBuffer, dummyBuffer);
  }

  // No audio: the block only moves the section's clock.
  void process(ConstSampleArray, Index, SampleArray, Index, Index n) override {
    vectorSize = n;
    updateTime(getEngine()->getCurrentTime());
    sampleCount += n;
  }

 private:
  list phase_message;  // "TapTempo/message_obj-7": the rotor phase a tap sets
};

}  // namespace VORN::rotary
