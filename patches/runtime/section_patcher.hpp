// Base of a generated sub-patcher (a section held by value in its parent). Sections of these
// patches hold no parameters: every parameter slot gives the neutral answer, sendParameter goes
// to the parent at the section's offset, MIDI is ignored, and presets only walk the section's
// own children. The tables and walks are PatcherCore's; Self may add the steps
// assignDefaults() and bindDataViews() that its initialize() runs, and its signal code for one
// block, processBlock(inputs, numInputs, outputs, numOutputs, n), on its parent's buffers.
#pragma once

#include "runtime/patcher_core.hpp"

namespace VORN {

template <class Self>
class SectionPatcher : public PatcherCore<Self> {
 public:
  Index getNumParameters() const override { return 0; }
  ConstCharPointer getParameterName(ParameterIndex) const override { return "bogus"; }
  ConstCharPointer getParameterId(ParameterIndex) const override { return "bogus"; }
  void getParameterInfo(ParameterIndex, ParameterInfo*) const override {}
  ParameterValue getParameterValue(ParameterIndex) override { return 0; }
  void setParameterValue(ParameterIndex, ParameterValue, MillisecondTime time) override {
    this->updateTime(time);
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
  void sendParameter(ParameterIndex index, bool ignoreValue) override {
    if (PatcherInterface* parent = getPatcher())
      parent->sendParameter(index + parameterOffset, ignoreValue);
  }

  // Own start values, own children linked, own data views bound.
  void initialize() override {
    self().assignDefaults();
    this->linkSections(0);
    self().bindDataViews();
    this->isInitialized = true;
  }
  void assignDefaults() {}
  void bindDataViews() {}

  void processMidiEvent(MillisecondTime, int, ConstByteArray, Index) override {}

  // A block from the parent: the block size and the time follow the engine's, Self's signal
  // code runs, and the frames are counted.
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override {
    this->vectorSize = n;
    this->updateTime(this->getEngine()->getCurrentTime());
    self().processBlock(inputs, numInputs, outputs, numOutputs, n);
    this->sampleCount += n;
  }
  void processBlock(ConstSampleArray, Index, SampleArray, Index, Index) {}

  // A section with children brings its time to the engine's and hands each child its sub-state;
  // one without does nothing. Reading a preset only walks the children's sub-states.
  void getPreset(PatcherStateInterface& state) override {
    if constexpr (PatcherCore<Self>::hasSections()) {
      this->updateTime(this->getEngine()->getCurrentTime());
      this->getSectionPresets(state);
    }
  }
  void setPreset(MillisecondTime time, PatcherStateInterface& state) override {
    this->setSectionPresets(time, state);
  }

  // The parent patcher, or null before the parent has linked this section.
  PatcherInterface* getPatcher() const { return static_cast<PatcherInterface*>(this->patcher); }
  // The parent as its own class.
  template <class Parent>
  Parent* parentAs() const {
    return static_cast<Parent*>(this->patcher);
  }

  Index parameterOffset = 0;

 private:
  Self& self() { return static_cast<Self&>(*this); }
};

}  // namespace VORN
