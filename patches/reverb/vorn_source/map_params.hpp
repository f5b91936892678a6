// "MapParams": the five reverb parameters (percent) to five ramped control signals.
#pragma once

#include <bit>
#include <cstdint>

#include "operators/scale_map.hpp"
#include "section.hpp"

namespace VORN {

class VORNSubpatcher_1117 final : public reverb::Section<VORNSubpatcher_1117> {
  friend SectionPatcher;
  friend PatcherCore;

 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 0, .outputChannels = 5};

  static constexpr double RAMP_MS = 50;

  // damp and jitter, whose power scales map an infinity to the low end of their outputs.
  static constexpr bool takes_infinity(MessageTag objectId) {
    return objectId == reverb::MAP_NUMBER_DAMP || objectId == reverb::MAP_NUMBER_JITTER;
  }

  // Outputs: damping cutoff (Hz), decay gain, jitter depth (ms), size factor, tap-spread factor.
  // The caller leaves the output buffers as this section wrote them until its next block: an
  // output whose ramp rests at the value its buffer holds from the last block is not written
  // again.
  void prepareToProcess(number sampleRate, Index maxBlockSize, bool force) override;
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override;

  // True when output r's last block, n frames into out, holds one value all through that is not
  // a NaN (what ops::all_equal(out, n, out[0]) finds), known without reading it: the output's
  // ramp rested.
  bool rests(Index r, const SampleValue* out, Index n) const {
    const double value = std::bit_cast<double>(kept[r].bits);
    return n > 0 && out == kept[r].at && n <= kept[r].frames && value == value;
  }

  void initializeObjects();
  // Input boxes: damp, decay, jitter, size, diff (percent).
  void numberobj_18_value_set(number v);
  void numberobj_20_value_set(number v);
  void numberobj_22_value_set(number v);
  void numberobj_24_value_set(number v);
  void diff_value_set(number v);  // "Reverb~/MapParams/number_obj-18", no setter of its own
  // Output boxes: each sets its ramp's target.
  void numberobj_17_value_set(number v);
  void numberobj_19_value_set(number v);
  void numberobj_21_value_set(number v);
  void numberobj_23_value_set(number v);
  void numberobj_25_value_set(number v);

 private:
  void assignDefaults();

  ops::NumberBox numberobj_17, numberobj_18, numberobj_19, numberobj_20, numberobj_21, numberobj_22,
      numberobj_23, numberobj_24, numberobj_25, numberobj_26;
  ops::ScaleMap scale_01{0, 100, 12000, 300, 0.333333};  // damp to cutoff
  ops::ScaleMap scale_02{0, 100, 0.05, 0.75, 1};         // decay to gain
  ops::ScaleMap scale_03{0, 100, 0, 50, 1.322};          // jitter to depth
  ops::ScaleMap scale_04{0, 100, 0.01, 1.6, 1};          // size to factor
  number divisor = 100;                                  // diff to spread
  ops::Line ramps[5];
  // What an output buffer holds from the last block: `frames` samples of a resting ramp's value
  // (its bits) at `at`.
  struct Kept {
    const SampleValue* at = nullptr;
    Index frames = 0;
    uint64_t bits = 0;
  };
  Kept kept[5];
  SignalBuffer zeroBuffer, dummyBuffer;

  using Self = VORNSubpatcher_1117;
  static constexpr NumberBoxRow<Self> NUMBER_BOXES[] = {
      {reverb::MAP_NUMBER_DAMP, &Self::numberobj_18, &Self::numberobj_18_value_set},
      {reverb::MAP_NUMBER_CUTOFF, &Self::numberobj_17, &Self::numberobj_17_value_set},
      {reverb::MAP_NUMBER_DECAY, &Self::numberobj_20, &Self::numberobj_20_value_set},
      {reverb::MAP_NUMBER_DECAY_GAIN, &Self::numberobj_19, &Self::numberobj_19_value_set},
      {reverb::MAP_NUMBER_JITTER, &Self::numberobj_22, &Self::numberobj_22_value_set},
      {reverb::MAP_NUMBER_JITTER_MS, &Self::numberobj_21, &Self::numberobj_21_value_set},
      {reverb::MAP_NUMBER_SIZE, &Self::numberobj_24, &Self::numberobj_24_value_set},
      {reverb::MAP_NUMBER_SIZE_FACTOR, &Self::numberobj_23, &Self::numberobj_23_value_set},
      {reverb::MAP_NUMBER_DIFF, &Self::numberobj_26, &Self::diff_value_set},
      {reverb::MAP_NUMBER_SPREAD, &Self::numberobj_25, &Self::numberobj_25_value_set},
  };
  static constexpr TagEntry TAGS[] = {
      {reverb::MAP_NUMBER_DECAY, "Reverb~/MapParams/number_obj-2"},
      {reverb::MAP_NUMBER_CUTOFF, "Reverb~/MapParams/number_obj-4"},
      {reverb::MAP_NUMBER_DAMP, "Reverb~/MapParams/number_obj-9"},
      {reverb::MAP_NUMBER_SPREAD, "Reverb~/MapParams/number_obj-16"},
      {reverb::MAP_NUMBER_DIFF, "Reverb~/MapParams/number_obj-18"},
      {reverb::MAP_NUMBER_SIZE_FACTOR, "Reverb~/MapParams/number_obj-21"},
      {reverb::MAP_NUMBER_SIZE, "Reverb~/MapParams/number_obj-23"},
      {reverb::MAP_NUMBER_DECAY_GAIN, "Reverb~/MapParams/number_obj-26"},
      {reverb::MAP_NUMBER_JITTER, "Reverb~/MapParams/number_obj-54"},
      {reverb::MAP_NUMBER_JITTER_MS, "Reverb~/MapParams/number_obj-67"},
  };
};

}  // namespace VORN
