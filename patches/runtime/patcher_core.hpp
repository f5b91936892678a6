// What every generated class (top or section) does the same way: time and block state, the
// neutral answers, "valin"/"format"/"bangin" routing to its number boxes and buttons, tag
// lookup, and the walks over its sections. Self is the generated class (CRTP); it may declare
//   static constexpr PatcherShape SHAPE;                 port and channel counts (default 0)
//   static constexpr TagEntry TAGS[];                    tag texts of its own objects and words
//                                                        (those of boxes and buttons come with
//                                                        NUMBER_BOXES and BUTTONS)
//   static constexpr NumberBoxRow<Self> NUMBER_BOXES[];  boxes reached by "valin" and "format"
//   static constexpr ButtonRow<Self> BUTTONS[];          buttons reached by "bangin"
//   auto sections();  its children in child order, a std::tuple of SectionEntry
#pragma once

#include <cmath>
#include <tuple>

#include "runtime/block_state.hpp"
#include "runtime/interfaces.hpp"
#include "runtime/patcher_tables.hpp"
#include "runtime/presets.hpp"
#include "runtime/tags.hpp"

namespace VORN {

template <class Self>
class PatcherCore : public PatcherInterfaceImpl {
 public:
  static constexpr PatcherShape SHAPE = {};
  static constexpr ValinGuard VALIN_GUARD = ValinGuard::None;

  Index getNumMidiInputPorts() const override { return Self::SHAPE.midiInputs; }
  Index getNumMidiOutputPorts() const override { return Self::SHAPE.midiOutputs; }
  Index getNumInputChannels() const override { return Self::SHAPE.inputChannels; }
  Index getNumOutputChannels() const override { return Self::SHAPE.outputChannels; }

  void extractState(PatcherStateInterface&) override {}
  Index getNumDataRefs() const override { return 0; }
  DataRef* getDataRef(DataRefIndex) override { return nullptr; }
  Index getNumSignalInParameters() const override { return 0; }
  Index getNumSignalOutParameters() const override { return 0; }
  Index getMaxBlockSize() const override { return maxBlockSize; }
  number getSampleRate() const override { return sampleRate; }
  bool hasFixedVectorSize() const override { return false; }
  MillisecondTime getPatcherTime() const override { return currentTime; }

  // "valin" gives a box its value (as far as Self::VALIN_GUARD lets it through), "format" its
  // display format; then every section in child order.
  void processNumMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                         number payload) override {
    updateTime(time);
    if constexpr (requires { Self::NUMBER_BOXES; }) {
      for (const NumberBoxRow<Self>& row : Self::NUMBER_BOXES) {
        if (row.objectId != objectId) continue;
        if (tag == TAG_VALIN && valinPasses(payload)) (self().*row.set)(payload);
        if (tag == TAG_FORMAT && row.box) (self().*row.box).set_format(payload);
      }
    }
    forEachSection(
        [&](auto& s, const char*) { s.processNumMessage(tag, objectId, time, payload); });
  }
  void processListMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                          const list& payload) override {
    updateTime(time);
    forEachSection(
        [&](auto& s, const char*) { s.processListMessage(tag, objectId, time, payload); });
  }
  // "bangin" bangs the button with that id; then every section in child order.
  void processBangMessage(MessageTag tag, MessageTag objectId, MillisecondTime time) override {
    updateTime(time);
    if constexpr (requires { Self::BUTTONS; }) {
      if (tag == TAG_BANGIN)
        for (const ButtonRow<Self>& row : Self::BUTTONS)
          if (row.objectId == objectId) bangButton(row);
    }
    forEachSection([&](auto& s, const char*) { s.processBangMessage(tag, objectId, time); });
  }
  // Every section first, then this class's time; a class with data references of its own
  // extends this to re-read their views.
  void processDataViewUpdate(DataRefIndex index, MillisecondTime time) override {
    forEachSection([&](auto& s, const char*) { s.processDataViewUpdate(index, time); });
    updateTime(time);
  }
  void processClockEvent(MillisecondTime time, ClockId, bool, ParameterValue) override {
    updateTime(time);
  }
  void processOutletAtCurrentTime(EngineLink*, OutletIndex, ParameterValue) override {}
  void processOutletEvent(EngineLink* sender, OutletIndex index, ParameterValue value,
                          MillisecondTime time) override {
    updateTime(time);
    processOutletAtCurrentTime(sender, index, value);
  }

  // The class's own tag table (and the words of its number boxes and buttons), then each
  // section's; null when none holds the tag.
  ConstCharPointer resolveTag(MessageTag tag) const override {
    if constexpr (requires { Self::TAGS; })
      if (const char* text = findTag(Self::TAGS, tag)) return text;
    if constexpr (requires { Self::NUMBER_BOXES; })
      if (const char* text = findTag(NUMBER_BOX_WORDS, tag)) return text;
    if constexpr (requires { Self::BUTTONS; })
      if (const char* text = findTag(BUTTON_WORDS, tag)) return text;
    const char* found = nullptr;
    const_cast<PatcherCore*>(this)->forEachSection([&](auto& s, const char*) {
      if (!found) found = s.resolveTag(tag);
    });
    return found;
  }

  // The event or block time becomes time; the sample offset follows from the engine's clock.
  void updateTime(MillisecondTime time) {
    currentTime = time;
    sampleOffset = sampleOffsetOf(time, getEngine()->getCurrentTime(), sampleRate, vectorSize);
  }

  // No children unless Self lists them.
  std::tuple<> sections() { return {}; }

 protected:
  Self& self() { return static_cast<Self&>(*this); }

  // f(section, name) for each child in child order.
  template <class F>
  void forEachSection(F&& f) {
    auto children = self().sections();
    std::apply([&](auto&... entry) { (f(entry.section, entry.name), ...); }, children);
  }
  static constexpr bool hasSections() {
    return std::tuple_size_v<decltype(std::declval<Self&>().sections())> > 0;
  }

  // Each child gets the engine, this class as its parent, its initialize() and its parameter
  // offset (the own parameter count: sections hold no parameters).
  void linkSections(Index parameterOffset) {
    forEachSection([&](auto& s, const char*) {
      s.engine = engine;
      s.patcher = this;
      s.initialize();
      s.parameterOffset = parameterOffset;
    });
  }
  void prepareSections(number rate, Index maxBlock, bool force) {
    forEachSection([&](auto& s, const char*) { s.prepareToProcess(rate, maxBlock, force); });
  }
  // Each child's preset under "__sps" / its name.
  void getSectionPresets(PatcherStateInterface& state) {
    forEachSection([&](auto& s, const char* name) { s.getPreset(sectionState(state, name)); });
  }
  void setSectionPresets(MillisecondTime time, PatcherStateInterface& state) {
    forEachSection(
        [&](auto& s, const char* name) { s.setPreset(time, sectionState(state, name)); });
  }

  // Signal buffers follow a new maximum block (a part that grows back starts from zeros, see
  // SignalBuffer::resize); a new block size or rate is stored. True on a change and on the
  // first call: the operators must be prepared again. A rate that is not a positive finite
  // number changes nothing and gives false.
  template <class... Buffers>
  bool prepareBlockState(number rate, Index maxBlock, Buffers&... buffers) {
    if (!isUsableSampleRate(rate)) return false;
    if (maxBlock != maxBlockSize || !didAllocateSignals) {
      (buffers.resize(maxBlock), ...);
      didAllocateSignals = true;
    }
    const bool changed = rate != sampleRate || maxBlock != maxBlockSize;
    if (changed) {
      maxBlockSize = vectorSize = maxBlock;
      sampleRate = rate;
      invSampleRate = 1 / rate;
    }
    const bool again = changed || !wasPrepared;
    wasPrepared = true;
    return again;
  }

  static bool isUsableSampleRate(number rate) { return rate > 0 && std::isfinite(rate); }

  // Every number box's "setup" announcement, in the order given.
  void announceNumberBoxes(std::initializer_list<MessageTag> objectIds) {
    for (MessageTag id : objectIds) getEngine()->sendNumMessage(TAG_SETUP, id, 1, currentTime);
  }
  // An object's "valout" report of v.
  void sendValout(MessageTag objectId, number v) {
    getEngine()->sendNumMessage(TAG_VALOUT, objectId, v, currentTime);
  }
  // A box takes v, reports what it holds as "valout" and returns it for what follows.
  number showNumber(ops::NumberBox& box, MessageTag objectId, number v) {
    v = box.set(v);
    sendValout(objectId, v);
    return v;
  }
  // A button's "bangout".
  void sendBangout(MessageTag objectId) {
    getEngine()->sendBangMessage(TAG_BANGOUT, objectId, currentTime);
  }
  void bangButton(const ButtonRow<Self>& row) {
    if (row.bang)
      (self().*row.bang)();
    else
      sendBangout(row.objectId);
  }

  // Time at sample i of the block being processed (ms).
  MillisecondTime timeAtSample(Index i) const {
    return currentTime + double(i) * 1000 / sampleRate;
  }

  MillisecondTime currentTime = 0;
  Index sampleOffset = 0;
  std::uint64_t sampleCount = 0;
  Index vectorSize = 0;
  Index maxBlockSize = 0;
  number sampleRate = 44100;
  number invSampleRate = 1 / 44100.0;
  bool didAllocateSignals = false;
  bool wasPrepared = false;
  bool isInitialized = false;

 private:
  static bool valinPasses(number v) {
    switch (Self::VALIN_GUARD) {
      case ValinGuard::DropNaN:
        return !std::isnan(v);
      case ValinGuard::DropNonFinite:
        return std::isfinite(v);
      case ValinGuard::None:
        break;
    }
    return true;
  }
};

}  // namespace VORN
