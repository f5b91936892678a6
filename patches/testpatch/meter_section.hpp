// Section "Meter~" of the test patcher: watches a signal's peak, reports it on the outport
// "peak" through a clock event at the end of each block, holds one number box and sends a
// start-up list.
#pragma once

#include <cmath>

#include "runtime/vorn.hpp"

namespace VORN {

class VORNSubpatcher_12 : public PatcherInterfaceImpl {
 public:
  static constexpr MessageTag TAG_VALIN = sdbm("valin");
  static constexpr MessageTag TAG_VALOUT = sdbm("valout");
  static constexpr MessageTag TAG_SETUP = sdbm("setup");
  static constexpr MessageTag TAG_LISTOUT = sdbm("listout");
  static constexpr MessageTag TAG_PEAK = sdbm("peak");
  static constexpr MessageTag OBJ_NUMBER_3 = sdbm("Meter~/number_obj-3");
  static constexpr MessageTag OBJ_LOADMESS_1 = sdbm("Meter~/loadmess_obj-1");
  static constexpr ClockId CLOCK_STARTUP = 892732297;
  static constexpr ClockId CLOCK_PEAK = -1016197199;

  // Parameters (none of its own).
  Index getNumParameters() const override { return 0; }
  ConstCharPointer getParameterName(ParameterIndex) const override { return "bogus"; }
  ConstCharPointer getParameterId(ParameterIndex) const override { return "bogus"; }
  void getParameterInfo(ParameterIndex, ParameterInfo*) const override {}
  ParameterValue getParameterValue(ParameterIndex) override { return 0; }
  void setParameterValue(ParameterIndex, ParameterValue, MillisecondTime time) override {
    updateTime(time);
  }
  ParameterValue convertToNormalizedParameterValue(ParameterIndex,
                                                   ParameterValue value) const override {
    return value;
  }
  ParameterValue convertFromNormalizedParameterValue(ParameterIndex,
                                                     ParameterValue value) const override {
    return value < 0 ? 0 : (value > 1 ? 1 : value);
  }
  ParameterValue constrainParameterValue(ParameterIndex, ParameterValue value) const override {
    return value;
  }

  void initialize() override {
    numberobj_03_value = 0;
    peak = 0;
    loadmess_01_message = list(1.0, 2.0, 3.0);
    isInitialized = true;
  }
  Index getNumMidiInputPorts() const override { return 0; }
  Index getNumMidiOutputPorts() const override { return 0; }
  Index getNumInputChannels() const override { return 1; }
  Index getNumOutputChannels() const override { return 0; }

  void prepareToProcess(number rate, Index maxBlock, bool) override {
    if (rate != sampleRate || maxBlock != maxBlockSize) {
      sampleRate = rate;
      invSampleRate = 1 / rate;
      maxBlockSize = vectorSize = maxBlock;
    }
  }

  // Peak of the block, reported at the block's end time.
  void process(ConstSampleArray inputs, Index numInputs, SampleArray, Index, Index n) override {
    vectorSize = n;
    updateTime(getEngine()->getCurrentTime());
    if (numInputs > 0 && inputs[0]) {
      for (Index i = 0; i < n; ++i) {
        const double a = std::fabs(inputs[0][i]);
        if (a > peak) peak = a;
      }
    }
    getEngine()->scheduleClockEventWithValue(this, CLOCK_PEAK,
                                             currentTime + n * 1000.0 / sampleRate, peak);
    peak = 0;
    sampleCount += n;
  }

  void extractState(PatcherStateInterface&) override {}
  void getPreset(PatcherStateInterface&) override {}
  void setPreset(MillisecondTime time, PatcherStateInterface&) override { updateTime(time); }
  Index getNumDataRefs() const override { return 0; }
  DataRef* getDataRef(DataRefIndex) override { return nullptr; }
  Index getNumSignalInParameters() const override { return 0; }
  Index getNumSignalOutParameters() const override { return 0; }
  ConstCharPointer resolveTag(MessageTag tag) const override { return findTag(TAGS, tag); }
  Index getMaxBlockSize() const override { return maxBlockSize; }
  number getSampleRate() const override { return sampleRate; }
  bool hasFixedVectorSize() const override { return false; }
  MillisecondTime getPatcherTime() const override { return currentTime; }
  void sendParameter(ParameterIndex index, bool ignoreValue) override {
    getPatcher()->sendParameter(index + parameterOffset, ignoreValue);
  }

  // Events, in the class's declaration order.
  void processMidiEvent(MillisecondTime, int, ConstByteArray, Index) override {}
  void processNumMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                         number payload) override {
    updateTime(time);
    if (tag == TAG_VALIN && objectId == OBJ_NUMBER_3) numberobj_03_value_set(payload);
  }
  void processListMessage(MessageTag, MessageTag, MillisecondTime time, const list&) override {
    updateTime(time);
  }
  void processBangMessage(MessageTag, MessageTag, MillisecondTime time) override {
    updateTime(time);
  }
  void processDataViewUpdate(DataRefIndex, MillisecondTime time) override { updateTime(time); }
  PatcherInterface* getPatcher() const { return static_cast<PatcherInterface*>(patcher); }
  void processClockEvent(MillisecondTime time, ClockId index, bool hasValue,
                         ParameterValue value) override {
    updateTime(time);
    if (index == CLOCK_STARTUP) {
      loadmess_01_startupbang();
    } else if (index == CLOCK_PEAK && hasValue) {
      getEngine()->sendNumMessage(TAG_PEAK, 0, value, currentTime);
    }
  }
  void processOutletAtCurrentTime(EngineLink*, OutletIndex, ParameterValue) override {}
  void processOutletEvent(EngineLink* sender, OutletIndex index, ParameterValue value,
                          MillisecondTime time) override {
    updateTime(time);
    processOutletAtCurrentTime(sender, index, value);
  }

  void updateTime(MillisecondTime time) {
    currentTime = time;
    sampleOffset = sampleOffsetOf(time, getEngine()->getCurrentTime(), sampleRate, vectorSize);
  }

  void initializeObjects() { getEngine()->sendNumMessage(TAG_SETUP, OBJ_NUMBER_3, 1, currentTime); }

  void numberobj_03_value_set(number v) {
    if (!std::isfinite(v)) return;
    numberobj_03_value = v;
    getEngine()->sendNumMessage(TAG_VALOUT, OBJ_NUMBER_3, v, currentTime);
  }

  void loadmess_01_startupbang() {
    getEngine()->sendListMessage(TAG_LISTOUT, OBJ_LOADMESS_1, loadmess_01_message, currentTime);
  }

  Index parameterOffset = 0;

 private:
  static constexpr TagEntry TAGS[] = {
      {TAG_VALIN, "valin"},
      {TAG_VALOUT, "valout"},
      {TAG_SETUP, "setup"},
      {TAG_LISTOUT, "listout"},
      {OBJ_NUMBER_3, "Meter~/number_obj-3"},
      {OBJ_LOADMESS_1, "Meter~/loadmess_obj-1"},
  };

  MillisecondTime currentTime = 0;
  Index sampleOffset = 0;
  std::uint64_t sampleCount = 0;
  Index vectorSize = 0;
  Index maxBlockSize = 0;
  number sampleRate = 44100;
  number invSampleRate = 1 / 44100.0;
  bool isInitialized = false;
  number numberobj_03_value = 0;
  number peak = 0;
  list loadmess_01_message;
};

}  // namespace VORN
