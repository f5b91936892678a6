// Skeleton shared by the reverb's sections: block state, time keeping, the neutral answers of a
// class without parameters, presets or MIDI, and the set-up of delay rings on data references.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "operators/delay_line.hpp"
#include "operators/line.hpp"
#include "operators/number_box.hpp"
#include "runtime/vorn.hpp"
#include "tags.hpp"

namespace VORN::reverb {

class Section : public ParameterlessPatcher {
 public:
  Index getNumMidiInputPorts() const override { return 0; }
  Index getNumMidiOutputPorts() const override { return 0; }
  Index getNumDataRefs() const override { return 0; }
  DataRef* getDataRef(DataRefIndex) override { return nullptr; }
  void extractState(PatcherStateInterface&) override {}
  void getPreset(PatcherStateInterface&) override {}
  void setPreset(MillisecondTime, PatcherStateInterface&) override {}
  Index getNumSignalInParameters() const override { return 0; }
  Index getNumSignalOutParameters() const override { return 0; }
  Index getMaxBlockSize() const override { return maxBlockSize; }
  number getSampleRate() const override { return sampleRate; }
  bool hasFixedVectorSize() const override { return false; }
  MillisecondTime getPatcherTime() const override { return currentTime; }
  ConstCharPointer resolveTag(MessageTag) const override { return nullptr; }

  void sendParameter(ParameterIndex index, bool ignoreValue) override {
    if (patcher != nullptr)
      static_cast<PatcherInterface*>(patcher)->sendParameter(index + parameterOffset, ignoreValue);
  }

  // Events a section answers with its time only.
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
  void processListMessage(MessageTag, MessageTag, MillisecondTime time, const list&) override {
    updateTime(time);
  }
  void processBangMessage(MessageTag, MessageTag, MillisecondTime time) override {
    updateTime(time);
  }

  // The event or block time becomes time; the sample offset follows from the engine's clock.
  void updateTime(MillisecondTime time) {
    currentTime = time;
    sampleOffset = sampleOffsetOf(time, getEngine()->getCurrentTime(), sampleRate, vectorSize);
  }

  // Links a child to this section's engine and event target and initialises it.
  void linkChild(Section& child) {
    child.engine = engine;
    child.patcher = this;
    child.initialize();
    child.parameterOffset = 0;
  }

  Index parameterOffset = 0;
  std::uint64_t sampleCount = 0;  // samples processed before the current block

 protected:
  // Signal buffers grow when the maximum block grows (or were never allocated); a new block
  // size or rate is stored. True when the section's operators must be prepared again: on a
  // change, on force and on the first call.
  template <class... Buffers>
  bool prepareBlockState(number rate, Index maxBlock, bool force, Buffers&... buffers) {
    if (maxBlock > maxBlockSize || !didAllocateSignals) {
      (buffers.resize(maxBlock), ...);
      didAllocateSignals = true;
    }
    bool changed = false;
    if (rate != sampleRate || maxBlock != maxBlockSize) {
      maxBlockSize = vectorSize = maxBlock;
      sampleRate = rate;
      invSampleRate = 1 / rate;
      changed = true;
    }
    const bool again = changed || force || !prepared;
    prepared = true;
    return again;
  }

  // Starts a block of n samples at the engine's time.
  void beginBlock(Index n) {
    vectorSize = n;
    updateTime(getEngine()->getCurrentTime());
  }

  // Names a ring data reference and binds a view to it.
  static void nameRing(DataRef& ref, Float64BufferRef& view, const char* name, DataRefIndex index) {
    ref.setup(name, index);
    view = new Float64Buffer(ref);
  }

  // Sizes a ring to `frames` one-channel frames, announces it, binds the line to it and clears
  // it; a line reads at most max_delay samples back.
  void prepareRing(ops::DelayLine& line, Float64BufferRef& view, int64_t maxDelay, int64_t frames) {
    line.max_delay = maxDelay;
    view->requestSize(std::size_t(frames), 1);
    view->allocateIfNeeded();
    view->setSize(std::size_t(frames));
    getEngine()->sendDataRefUpdated(view->ref->index);
    rebindRing(line, view);
    line.clear();
  }

  // Re-reads a view the runner may have replaced and re-measures the line on it.
  static void rebindRing(ops::DelayLine& line, Float64BufferRef& view) {
    view->reInit();
    line.bind(view->data, int64_t(view->frames));
  }

  // Appends a value to a ramp at the current event's sample.
  void rampTo(ops::Line& ramp, number value) {
    const double list[] = {value};
    const double counter = double(sampleCount);
    ramp.set_segments(list, counter, counter + double(sampleOffset), sampleRate);
  }

  // Runs a ramp over the block; its end is reported to the engine as a clock event at the end
  // of the block with the ramp's own clock index.
  void performRamp(ops::Line& ramp, ClockId clock, SampleValue* out, Index n) {
    if (ramp.perform(out, long(n), double(sampleCount)))
      getEngine()->scheduleClockEventWithValue(selfTarget(), clock,
                                               currentTime + double(n) * 1000 / sampleRate, 0);
  }

  // A box takes v, reports what it holds as "valout" and returns it for what follows.
  number showNumber(ops::NumberBox& box, MessageTag objectId, number v) {
    v = box.set(v);
    getEngine()->sendNumMessage(TAG_VALOUT, objectId, v, currentTime);
    return v;
  }

  // Every number box's "setup" announcement, in the order given.
  void announceNumberBoxes(std::initializer_list<MessageTag> objectIds) {
    for (MessageTag id : objectIds) getEngine()->sendNumMessage(TAG_SETUP, id, 1, currentTime);
  }

  EventTarget* selfTarget() { return static_cast<PatcherEventTarget*>(this); }

  MillisecondTime currentTime = 0;
  Index sampleOffset = 0;
  Index vectorSize = 0;
  Index maxBlockSize = 0;
  number sampleRate = 44100;
  number invSampleRate = 1 / 44100.0;
  bool didAllocateSignals = false;
  bool prepared = false;
  bool isInitialized = false;
};

// "valin" runs the box's setter (non-finite values are dropped), "format" sets its format.
template <class Self, std::size_t N>
void routeNumberMessage(Self& self, const NumberBoxRow<Self> (&rows)[N], MessageTag tag,
                        MessageTag objectId, number payload) {
  for (const auto& row : rows) {
    if (row.objectId != objectId) continue;
    if (tag == TAG_VALIN && std::isfinite(payload)) (self.*row.set)(payload);
    if (tag == TAG_FORMAT) (self.*row.box).set_format(payload);
  }
}

}  // namespace VORN::reverb
