// Skeleton shared by the swell's sections: block state, time keeping and the neutral answers
// of a class without presets or MIDI.
#pragma once

#include "runtime/vorn.hpp"

namespace VORN::swell {

class Section : public ParameterlessPatcher {
 public:
  Index getNumMidiInputPorts() const override { return 0; }
  Index getNumMidiOutputPorts() const override { return 0; }

  void extractState(PatcherStateInterface&) override {}
  void getPreset(PatcherStateInterface&) override {}
  void setPreset(MillisecondTime, PatcherStateInterface&) override {}
  Index getNumSignalInParameters() const override { return 0; }
  Index getNumSignalOutParameters() const override { return 0; }
  Index getMaxBlockSize() const override { return maxvs; }
  number getSampleRate() const override { return sr; }
  bool hasFixedVectorSize() const override { return false; }
  MillisecondTime getPatcherTime() const override { return _currentTime; }

  void sendParameter(ParameterIndex index, bool ignoreValue) override {
    if (PatcherInterface* parent = getPatcher())
      parent->sendParameter(index + parameterOffset, ignoreValue);
  }

  // Events a section ignores beyond its time.
  void processMidiEvent(MillisecondTime, int, ConstByteArray, Index) override {}
  void processClockEvent(MillisecondTime time, ClockId, bool, ParameterValue) override {
    updateTime(time);
  }
  void processOutletEvent(EngineLink* sender, OutletIndex index, ParameterValue value,
                          MillisecondTime time) override {
    updateTime(time);
    processOutletAtCurrentTime(sender, index, value);
  }
  void processOutletAtCurrentTime(EngineLink*, OutletIndex, ParameterValue) override {}
  void processDataViewUpdate(DataRefIndex, MillisecondTime time) override { updateTime(time); }
  void processNumMessage(MessageTag, MessageTag, MillisecondTime time, number) override {
    updateTime(time);
  }
  void processListMessage(MessageTag, MessageTag, MillisecondTime, const list&) override {}
  void processBangMessage(MessageTag, MessageTag, MillisecondTime) override {}

  // The parent patcher, or null before the parent has linked this section.
  PatcherInterface* getPatcher() const {
    return patcher != nullptr ? static_cast<PatcherInterface*>(patcher) : nullptr;
  }

  // The section's event time becomes time; the sample offset follows from the engine's clock.
  void updateTime(MillisecondTime time) {
    _currentTime = time;
    sampleOffsetIntoNextAudioBuffer = sampleOffsetOf(time, getEngine()->getCurrentTime(), sr, vs);
  }

  Index parameterOffset = 0;

 protected:
  // Signal buffers grow when the maximum block grows (or were never allocated); the block state
  // is stored on a change. True when the section's operators must be prepared again.
  template <class... Buffers>
  bool prepareBlockState(number sampleRate, Index maxBlockSize, bool force, Buffers&... buffers) {
    if (maxBlockSize > maxvs || !didAllocateSignals) {
      (buffers.resize(maxBlockSize), ...);
      didAllocateSignals = true;
    }
    bool changed = false;
    if (sampleRate != sr || maxBlockSize != maxvs) {
      vs = maxBlockSize;
      maxvs = maxBlockSize;
      sr = sampleRate;
      invsr = 1 / sampleRate;
      changed = true;
    }
    const bool again = changed || force || !prepared;
    prepared = true;
    return again;
  }

  // Time at sample i of the block being processed.
  MillisecondTime timeAtSample(Index i) const { return _currentTime + double(i) * 1000 / sr; }

  EventTarget* selfTarget() { return static_cast<PatcherEventTarget*>(this); }

  MillisecondTime _currentTime = 0;
  Index sampleOffsetIntoNextAudioBuffer = 0;
  std::uint64_t audioProcessSampleCount = 0;
  Index vs = 0;
  Index maxvs = 0;
  number sr = 44100;
  number invsr = 1 / 44100.0;
  bool didAllocateSignals = false;
  bool prepared = false;
  bool isInitialized = false;
};

}  // namespace VORN::swell
