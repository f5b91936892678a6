// Mix~ and Balance~: equal-power crossfades of two stereo signals (A on inputs 1-2, B on 3-4)
// whose position glides over 10 ms to each setting. Mix~ blends dry and wet by "mix" / 100,
// Balance~ the low and high band by ("balance" + 100) / 200.
#pragma once

#include <cmath>

#include "operators/equal_power_crossfade.hpp"
#include "operators/scale_map.hpp"
#include "section.hpp"

namespace VORN::rotary {

// The ramp and the per-block crossfade both sections share.
template <class Self>
class Crossfade : public Section<Self> {
 public:
  static constexpr PatcherShape SHAPE = {0, 0, 4, 2};

  // The force flag is unused: only the ramp buffer and the shared zero and dummy buffers go to
  // prepareBlockState, and the crossfade and ramp are not reset here.
  void prepareToProcess(number rate, Index maxBlock, bool) override {
    this->prepareBlockState(rate, maxBlock, ramp, this->zero_buffer, this->dummy_buffer);
  }

  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override {
    const SampleValue* in[4];
    SampleValue* out[2];
    this->begin_block(inputs, numInputs, outputs, numOutputs, n, in, out);
    // With an empty block nothing is rendered, so the ramp does not advance; the sample count
    // still adds zero.
    if (n > 0) {
      // One ramp per block serves both channels, so left and right sit at the same position on
      // every sample.
      this->render_ramp(linetilde_01, ramp.data(), n);
      const double* x = ramp.data();
      ops::EqualPowerCrossfade fade = crossfade;  // a local copy stays in registers
      // Left pairs input 1 with input 3, right pairs input 2 with input 4; the ramp value is the
      // position, 0 giving the first pair.
      for (Index i = 0; i < n; ++i) out[0][i] = fade.process(in[0][i], in[2][i], x[i]);
      for (Index i = 0; i < n; ++i) out[1][i] = fade.process(in[1][i], in[3][i], x[i]);
      // The copy is written back after both channels, so the crossfade carries its state into the
      // next block.
      crossfade = fade;
    }
    this->sampleCount += n;
  }

 protected:
  ops::Line linetilde_01 = ten_millisecond_ramp(0);
  SignalBuffer ramp;
  ops::EqualPowerCrossfade crossfade;
};

// Mix~: the percent box feeds the position box, whose value becomes the ramp's target.
class VORNSubpatcher_1064 : public Crossfade<VORNSubpatcher_1064> {
 public:
  static constexpr MessageTag OBJ_PERCENT = sdbm("Mix~/number_obj-5");
  static constexpr MessageTag OBJ_POSITION = sdbm("Mix~/number_obj-37");
  static constexpr TagEntry TAGS[] = {
      {OBJ_PERCENT, "Mix~/number_obj-5"},
      {OBJ_POSITION, "Mix~/number_obj-37"},
      {TAG_VALOUT, "valout"},
      {TAG_VALIN, "valin"},
      {TAG_FORMAT, "format"},
      {TAG_SETUP, "setup"},
  };

  void assignDefaults() {
    numberobj_01 = {};
    numberobj_02 = {};
    linetilde_01 = ten_millisecond_ramp(0);
  }
  void initializeObjects() { announceNumberBoxes({OBJ_PERCENT, OBJ_POSITION}); }

  // "Mix~/number_obj-5": mix in percent, divided by 100.
  void numberobj_01_value_set(number v) {
    // Only a value that show accepts is passed on; for example, 40 % becomes position 0.4.
    if (show(numberobj_01, OBJ_PERCENT, v)) numberobj_02_value_set(v / 100);
  }
  // "Mix~/number_obj-37": the crossfade position, 0 dry .. 1 wet.
  void numberobj_02_value_set(number v) {
    // The ramp then glides from where it is to v, so a jump in the setting does not click.
    if (show(numberobj_02, OBJ_POSITION, v)) queue_ramp(linetilde_01, v);
  }

  ops::NumberBox numberobj_01;
  ops::NumberBox numberobj_02;
  static constexpr NumberBoxRow<VORNSubpatcher_1064> NUMBER_BOXES[] = {
      {OBJ_PERCENT, &VORNSubpatcher_1064::numberobj_01,
       &VORNSubpatcher_1064::numberobj_01_value_set},
      {OBJ_POSITION, &VORNSubpatcher_1064::numberobj_02,
       &VORNSubpatcher_1064::numberobj_02_value_set},
  };
};

// Balance~: the same chain as Mix~, but the percent box is mapped through scale_01 rather than
// divided by 100.
class VORNSubpatcher_1069 : public Crossfade<VORNSubpatcher_1069> {
 public:
  static constexpr MessageTag OBJ_POSITION = sdbm("Balance~/number_obj-5");
  static constexpr MessageTag OBJ_PERCENT = sdbm("Balance~/number_obj-8");
  static constexpr TagEntry TAGS[] = {
      {OBJ_POSITION, "Balance~/number_obj-5"},
      {OBJ_PERCENT, "Balance~/number_obj-8"},
      {TAG_VALOUT, "valout"},
      {TAG_VALIN, "valin"},
      {TAG_FORMAT, "format"},
      {TAG_SETUP, "setup"},
  };

  void assignDefaults() {
    numberobj_16 = {};
    numberobj_17 = {};
    // Linear map from -100..100 onto 0..1: -100 gives 0, 0 gives 0.5, and 50 gives (50 + 100) /
    // 200 = 0.75.
    scale_01 = {.in_low = -100, .in_high = 100, .out_low = 0, .out_high = 1, .exponent = 1};
    linetilde_01 = ten_millisecond_ramp(0);
  }
  void initializeObjects() { announceNumberBoxes({OBJ_POSITION, OBJ_PERCENT}); }

  // "Balance~/number_obj-8": balance in percent, -100 low .. 100 high.
  void numberobj_17_value_set(number v) {
    // The mapped value goes on to the position box only if show accepts the percent value.
    if (show(numberobj_17, OBJ_PERCENT, v)) numberobj_16_value_set(scale_01.map(v));
  }
  // "Balance~/number_obj-5": the crossfade position, 0 low .. 1 high.
  void numberobj_16_value_set(number v) {
    if (show(numberobj_16, OBJ_POSITION, v)) queue_ramp(linetilde_01, v);
  }

  ops::NumberBox numberobj_16;
  ops::NumberBox numberobj_17;
  static constexpr NumberBoxRow<VORNSubpatcher_1069> NUMBER_BOXES[] = {
      {OBJ_POSITION, &VORNSubpatcher_1069::numberobj_16,
       &VORNSubpatcher_1069::numberobj_16_value_set},
      {OBJ_PERCENT, &VORNSubpatcher_1069::numberobj_17,
       &VORNSubpatcher_1069::numberobj_17_value_set},
  };

 private:
  ops::ScaleMap scale_01;
};

}  // namespace VORN::rotary
