// "Chorus~": each channel plus a copy delayed by a swept 0..100 samples, under chorus.
#pragma once

#include "operators/phase_ramp.hpp"
#include "operators/scale_map.hpp"
#include "operators/slide.hpp"
#include "section.hpp"

namespace VORN {

class VORNSubpatcher_1126 final : public reverb::Section<VORNSubpatcher_1126> {
  friend SectionPatcher;
  friend PatcherCore;

 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 2, .outputChannels = 2};
  static constexpr MessageTag OBJ_PERCENT = sdbm("Chorus~/number_obj-18");
  static constexpr MessageTag OBJ_RATE = sdbm("Chorus~/number_obj-6");
  static constexpr MessageTag OBJ_GAIN = sdbm("Chorus~/number_obj-22");
  static constexpr ClockId CLOCK_GAIN_RAMP = -62043057;
  static constexpr int64_t MAX_DELAY = 100;  // samples, whatever the rate

  void prepareToProcess(number sampleRate, Index maxBlockSize, bool force) override;
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override;
  Index getNumDataRefs() const override { return 2; }
  // Allocates and announces the data references, in index order (at initialize()).
  void allocateDataRefs();
  DataRef* getDataRef(DataRefIndex index) override;
  void processDataViewUpdate(DataRefIndex index, MillisecondTime time) override;

  void initializeObjects();
  // chorus in percent: the sweep rate through its scale and the wet gain.
  void numberobj_28_value_set(number v);
  // The sweep rate in Hz ("Chorus~/number_obj-6", no setter of its own).
  void rate_value_set(number v);
  // The wet gain: the 50 ms gain ramp's target.
  void numberobj_27_value_set(number v);

 private:
  void assignDefaults();
  bool wet_unheard(bool restingZero, bool negativeZeroIn, Index n);

  ops::NumberBox numberobj_27, numberobj_28, numberobj_29;
  ops::ScaleMap scale_01{0, 100, 0.5, 2.0, 1};
  number divisor = 100;
  number rate = 2;
  ops::PhaseRamp phasor;
  ops::Slide slide_left, slide_right;
  ops::Line gainRamp;
  ops::DelayLine delaytilde_07, delaytilde_08;
  // A ring may hold a sample of magnitude 2^1023 or more: two of them may differ by more than
  // the largest double, and a read between them gives an infinity or NaN.
  bool loud = false;
  DataRef refs[2];
  Float64BufferRef views[2];
  SignalBuffer delayL, delayR, wetL, wetR, gain, zeroBuffer, dummyBuffer;

  using Self = VORNSubpatcher_1126;
  static constexpr NumberBoxRow<Self> NUMBER_BOXES[] = {
      {OBJ_GAIN, &Self::numberobj_27, &Self::numberobj_27_value_set},
      {OBJ_PERCENT, &Self::numberobj_28, &Self::numberobj_28_value_set},
      {OBJ_RATE, &Self::numberobj_29, &Self::rate_value_set},
  };
  static constexpr TagEntry TAGS[] = {
      {OBJ_RATE, "Chorus~/number_obj-6"},
      {OBJ_PERCENT, "Chorus~/number_obj-18"},
      {OBJ_GAIN, "Chorus~/number_obj-22"},
  };
};

}  // namespace VORN
