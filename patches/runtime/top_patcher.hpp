// Base of a generated top class: the parameter slots, the setter family, Control Change
// bindings, presets, the message table, initialize() in its fixed steps and sendParameter, all
// from Self's tables. NumParameters is the length of Self::PARAMETERS. Besides the tables of
// PatcherCore, Self declares
//   static constexpr ParameterRow<Self> PARAMETERS[];       in parameter index order
//   static constexpr MessageInfo MESSAGES[];                inports and outports (optional)
//   static constexpr ControlChange CONTROL_CHANGES[];       MIDI bindings (optional)
//   static constexpr ParameterIndex PRESET_WRITE_ORDER[];   getPreset's order (default: index)
//   static constexpr ParameterIndex PRESET_READ_ORDER[];    setPreset's order (default: index)
//   static constexpr bool PARAMETERS_START_AT_ZERO = true;  values before the start-up bangs
//   static constexpr bool ENUMERATIONS_POSITIVE_ZERO = true; a rounded enumeration of -0 is +0
// and, as plain members that hide the empty defaults, the steps of initialize() it needs:
// assignDefaults(), bindDataViews(), initializeObjects(), allocateDataRefs(),
// scheduleStartupEvents(); and its signal code for one block:
//   void processBlock(ConstSampleArray, Index, SampleArray, Index, Index n);
//
// One rule for values that are not finite, on every path into a parameter (set, normalized,
// Control Change, preset, and "valin" into a box): a NaN keeps the old value, an infinity is
// clamped to the range like any other value out of range.
#pragma once

#include <array>
#include <cstdio>
#include <iterator>

#include "runtime/list.hpp"
#include "runtime/log.hpp"
#include "runtime/patcher_core.hpp"

namespace VORN {

template <class Self, Index NumParameters>
class TopPatcher : public PatcherCore<Self> {
  using Core = PatcherCore<Self>;

 public:
  static constexpr Index NUM_PARAMETERS = NumParameters;
  static constexpr bool PARAMETERS_START_AT_ZERO = false;
  static constexpr bool ENUMERATIONS_POSITIVE_ZERO = false;
  static constexpr ValinGuard VALIN_GUARD = ValinGuard::DropNaN;

  // Parameter slots. Sections hold no parameters: indices past the own ones are neutral.
  Index getNumParameters() const override { return NumParameters; }
  ConstCharPointer getParameterName(ParameterIndex index) const override {
    return getParameterId(index);
  }
  ConstCharPointer getParameterId(ParameterIndex index) const override {
    return index < NumParameters ? spec(index).id : "bogus";
  }
  void getParameterInfo(ParameterIndex index, ParameterInfo* info) const override {
    if (index < NumParameters && info) fillParameterInfo(spec(index), info);
  }
  ParameterValue getParameterValue(ParameterIndex index) override {
    return index < NumParameters ? values[index] : 0;
  }
  void setParameterValue(ParameterIndex index, ParameterValue value,
                         MillisecondTime time) override {
    this->updateTime(time);
    if (index < NumParameters) setParameter(index, value);
  }
  ParameterValue convertToNormalizedParameterValue(ParameterIndex index,
                                                   ParameterValue value) const override {
    return index < NumParameters ? normalizedFromValue(spec(index), value) : value;
  }
  ParameterValue convertFromNormalizedParameterValue(ParameterIndex index,
                                                     ParameterValue value) const override {
    if (index < NumParameters) return valueFromNormalized(spec(index), value);
    return value < 0 ? 0 : (value > 1 ? 1 : value);
  }
  ParameterValue constrainParameterValue(ParameterIndex index,
                                         ParameterValue value) const override {
    return index < NumParameters ? constrainParameter(spec(index), value) : value;
  }

  void sendParameter(ParameterIndex index, bool ignoreValue) override {
    this->getEngine()->notifyParameterValueChanged(index, ignoreValue,
                                                   ignoreValue ? 0 : getParameterValue(index));
  }

  Index getNumMessages() const override {
    if constexpr (requires { Self::MESSAGES; }) return std::size(Self::MESSAGES);
    return 0;
  }
  const MessageInfo& getMessageInfo(Index index) const override {
    if constexpr (requires { Self::MESSAGES; })
      if (index < std::size(Self::MESSAGES)) return Self::MESSAGES[index];
    return NullMessageInfo;
  }

  // The class's own tags, then the sections'; "" when none holds the tag.
  ConstCharPointer resolveTag(MessageTag tag) const override {
    const char* text = Core::resolveTag(tag);
    return text ? text : "";
  }

  // Data references named, start values, sections linked, views bound, objects set up, data
  // allocated, start-up events scheduled, then one parameter bang per index in key order.
  void initialize() override {
    for (Index i = 0; i < NumParameters; ++i) {
      values[i] = Self::PARAMETERS_START_AT_ZERO ? 0 : spec(i).initialValue;
      lastReported[i] = 0;
    }
    self().assignDefaults();
    this->linkSections(NumParameters);
    self().bindDataViews();
    self().initializeObjects();
    self().allocateDataRefs();
    this->updateTime(this->getEngine()->getCurrentTime());
    self().scheduleStartupEvents();
    scheduleParameterInitWalk();
    this->isInitialized = true;
  }

  // A block longer than the prepared maximum runs in pieces; each piece sets the block size,
  // brings the time to the engine's, runs Self::processBlock and counts its frames.
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override {
    constexpr Index CHANNELS = Self::SHAPE.inputChannels > Self::SHAPE.outputChannels
                                   ? Self::SHAPE.inputChannels
                                   : Self::SHAPE.outputChannels;
    if (splitOversizedBlock<(CHANNELS > 0 ? CHANNELS : 1)>(
            inputs, numInputs, outputs, numOutputs, n, this->maxBlockSize,
            [this](auto ins, Index ni, auto outs, Index no, Index len) {
              process(ins, ni, outs, no, len);
            }))
      return;
    this->vectorSize = n;
    this->updateTime(this->getEngine()->getCurrentTime());
    self().processBlock(inputs, numInputs, outputs, numOutputs, n);
    this->sampleCount += n;
  }

  // Control Changes set their bound parameters; anything else, and a message shorter than its
  // three bytes, changes nothing.
  void processMidiEvent(MillisecondTime time, int, ConstByteArray data, Index length) override {
    this->updateTime(time);
    applyControlChange(data, length);
  }

  // "__presetid", each parameter's "value" in the write order, then the sections' presets.
  void getPreset(PatcherStateInterface& state) override {
    this->updateTime(this->getEngine()->getCurrentTime());
    writePresetId(state);
    for (ParameterIndex i : presetWriteOrder()) writeParameter(state, spec(i).id, values[i]);
    this->getSectionPresets(state);
  }
  // The sections first, then every parameter the preset holds through its setter.
  void setPreset(MillisecondTime time, PatcherStateInterface& state) override {
    this->updateTime(time);
    this->setSectionPresets(time, state);
    for (ParameterIndex i : presetReadOrder())
      if (auto v = readParameter(state, spec(i).id)) setParameter(i, *v);
  }

  // The empty steps of initialize().
  void assignDefaults() {}
  void bindDataViews() {}
  void initializeObjects() {}
  void allocateDataRefs() {}
  void scheduleStartupEvents() {}
  void processBlock(ConstSampleArray, Index, SampleArray, Index, Index) {}

 protected:
  // The setter of parameter index (param_NN_value_set): a NaN changes nothing; the value is
  // clamped (an enumeration rounded), stored and reported; a changed value is told to the
  // engine as a changed state; then the row's forward takes it.
  void setParameter(ParameterIndex index, number v) {
    if (std::isnan(v)) return;
    const ParameterRow<Self>& row = Self::PARAMETERS[index];
    v = constrainParameter(row.spec, v);
    values[index] = v;
    sendParameter(index, false);
    if (!row.reportStateAfterForward) reportStateChange(index);
    if (row.forward) (self().*row.forward)(v);
    if (row.reportStateAfterForward) reportStateChange(index);
  }

  // The Control Change bindings for the bytes of one MIDI event (called by processMidiEvent;
  // a class that also parses notes calls it after its parser).
  void applyControlChange(ConstByteArray data, Index length) {
    if constexpr (requires { Self::CONTROL_CHANGES; }) {
      if (!data || length < 3 || (data[0] & 0xF0) != 0xB0) return;
      const number channel = (data[0] & 0x0F) + 1;
      const number controller = data[1];
      for (const ControlChange& b : Self::CONTROL_CHANGES) {
        if ((b.channel == -1 || b.channel == channel) &&
            (b.controller == -1 || b.controller == controller))
          setParameter(b.parameter,
                       this->convertFromNormalizedParameterValue(b.parameter, data[2] * b.scale));
      }
    }
  }

  // The rates audio hardware runs at (Hz), the only ones a runner's prepare sets. Far below
  // them the events sent once a block crowd the engine (and a rate near 0 puts them at an
  // infinite time); far above them the delay rings, sized in samples, take gigabytes or
  // overflow their sizes.
  static constexpr number LOWEST_SAMPLE_RATE_HZ = 8000;
  static constexpr number HIGHEST_SAMPLE_RATE_HZ = 768000;
  static bool takesSampleRate(number rate) {
    return rate >= LOWEST_SAMPLE_RATE_HZ && rate <= HIGHEST_SAMPLE_RATE_HZ;  // false for a NaN
  }

  // PatcherCore::prepareBlockState for the top, which answers the runner's prepare: a rate it
  // does not take is refused with one log line and leaves the patcher as it was (prepared or
  // not).
  template <class... Buffers>
  bool prepareBlockState(number rate, Index maxBlock, Buffers&... buffers) {
    if (!takesSampleRate(rate)) {
      char line[128];
      std::snprintf(line, sizeof line,
                    "prepareToProcess: sample rate %g refused (taken: %g to %g Hz), nothing "
                    "changed",
                    rate, LOWEST_SAMPLE_RATE_HZ, HIGHEST_SAMPLE_RATE_HZ);
      console->log(Warning, line);
      return false;
    }
    return Core::prepareBlockState(rate, maxBlock, buffers...);
  }
  // The sections are prepared only at a rate the top took.
  void prepareSections(number rate, Index maxBlock, bool force) {
    if (takesSampleRate(rate)) Core::prepareSections(rate, maxBlock, force);
  }

  // The stored value of a parameter, for the signal code.
  number parameterValue(ParameterIndex index) const { return values[index]; }

 private:
  Self& self() { return static_cast<Self&>(*this); }
  static const ParameterSpec& spec(ParameterIndex index) { return Self::PARAMETERS[index].spec; }

  // The range clamp, and an enumeration (steps above 0) rounded to a whole number (a -0 made +0
  // where Self asks for it, so that it is stored, reported and saved as 0).
  static number constrainParameter(const ParameterSpec& s, number v) {
    v = constrainToRange(s, v);
    if (s.steps <= 0) return v;
    v = VORN_Math::vorn_fround(v);
    return Self::ENUMERATIONS_POSITIVE_ZERO ? v + 0.0 : v;
  }

  void reportStateChange(ParameterIndex index) {
    if (values[index] == lastReported[index]) return;
    this->getEngine()->notifyStateChanged();
    lastReported[index] = values[index];
  }

  static constexpr auto indexOrder() {
    std::array<ParameterIndex, NumParameters> order{};
    for (Index i = 0; i < NumParameters; ++i) order[i] = i;
    return order;
  }
  static constexpr const auto& presetWriteOrder() {
    if constexpr (requires { Self::PRESET_WRITE_ORDER; })
      return Self::PRESET_WRITE_ORDER;
    else
      return INDEX_ORDER;
  }
  static constexpr const auto& presetReadOrder() {
    if constexpr (requires { Self::PRESET_READ_ORDER; })
      return Self::PRESET_READ_ORDER;
    else
      return INDEX_ORDER;
  }
  static constexpr std::array<ParameterIndex, NumParameters> INDEX_ORDER = indexOrder();

  // One parameter bang per index at time 0, the indices sorted by their keys 1..n.
  void scheduleParameterInitWalk() {
    indexlist indices;
    indexlist keys;
    for (Index i = 0; i < getNumParameters(); ++i) {
      indices.push(i);
      keys.push(i + 1);
    }
    listquicksort(keys, indices, 0, Int(keys.length) - 1);
    for (Index i = 0; i < indices.length; ++i)
      this->getEngine()->scheduleParameterBang(indices[i], 0);
  }

  number values[NumParameters > 0 ? NumParameters : 1] = {};
  number lastReported[NumParameters > 0 ? NumParameters : 1] = {};
};

}  // namespace VORN
