// "Delay~": a stereo delay of up to one second whose time changes with a 50 ms crossfade.
#pragma once

#include "section.hpp"

namespace VORN {

class VORNSubpatcher_1128 final : public reverb::Section<VORNSubpatcher_1128> {
  friend SectionPatcher;
  friend PatcherCore;

 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 2, .outputChannels = 2};

  static constexpr double CROSSFADE_MS = 50;

  void prepareToProcess(number sampleRate, Index maxBlockSize, bool force) override;
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override;
  Index getNumDataRefs() const override { return 2; }
  // Allocates and announces the data references, in index order (at initialize()).
  void allocateDataRefs();
  DataRef* getDataRef(DataRefIndex index) override;
  void processDataViewUpdate(DataRefIndex index, MillisecondTime time) override;

  void initializeObjects();
  // Delay time in ms; continues into the samples box.
  void numberobj_43_value_set(number v);
  // Delay time in samples: both lines' target ("Delay~/number_obj-151", no setter of its own).
  void samples_value_set(number v);

  number delaytilde_09_del_read(number size) const { return delaytilde_09.read(size); }
  number delaytilde_10_del_read(number size) const { return delaytilde_10.read(size); }

 private:
  void assignDefaults();
  void prepare_line(ops::DelayLine& line, Float64BufferRef& view);

  ops::NumberBox numberobj_43;   // "Delay~/number_obj-112", ms
  ops::NumberBox numberobj_44;   // "Delay~/number_obj-151", samples
  ops::DelayLine delaytilde_09;  // left
  ops::DelayLine delaytilde_10;  // right
  bool delaytilde_09_setupDone = false;
  bool delaytilde_10_setupDone = false;
  DataRef delaytilde_09_del_bufferobj;
  DataRef delaytilde_10_del_bufferobj;
  Float64BufferRef delaytilde_09_del_buffer;
  Float64BufferRef delaytilde_10_del_buffer;
  SignalBuffer zeroBuffer;
  SignalBuffer dummyBuffer;

  static constexpr NumberBoxRow<VORNSubpatcher_1128> NUMBER_BOXES[] = {
      {reverb::DELAY_NUMBER_MS, &VORNSubpatcher_1128::numberobj_43,
       &VORNSubpatcher_1128::numberobj_43_value_set},
      {reverb::DELAY_NUMBER_SAMPLES, &VORNSubpatcher_1128::numberobj_44,
       &VORNSubpatcher_1128::samples_value_set},
  };
  static constexpr TagEntry TAGS[] = {
      {reverb::DELAY_NUMBER_MS, "Delay~/number_obj-112"},
      {reverb::DELAY_NUMBER_SAMPLES, "Delay~/number_obj-151"},
  };
};

}  // namespace VORN
