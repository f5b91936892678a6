// Xover~: splits the stereo input into a low and a high band at a crossover frequency that
// glides over 10 ms to each new setting (0..100 % onto 100..2000 Hz, exponent 1.44).
#pragma once

#include <cmath>

#include "operators/crossover.hpp"
#include "operators/scale_map.hpp"
#include "section.hpp"

namespace VORN::rotary {

class VORNSubpatcher_1068 : public Section<VORNSubpatcher_1068> {
 public:
  static constexpr MessageTag OBJ_PERCENT = sdbm("Xover~/number_obj-152");
  static constexpr MessageTag OBJ_HZ = sdbm("Xover~/number_obj-157");
  static constexpr PatcherShape SHAPE = {0, 0, 2, 4};
  static constexpr TagEntry TAGS[] = {
      {OBJ_PERCENT, "Xover~/number_obj-152"},
      {OBJ_HZ, "Xover~/number_obj-157"},
      {TAG_VALOUT, "valout"},
      {TAG_VALIN, "valin"},
      {TAG_FORMAT, "format"},
      {TAG_SETUP, "setup"},
  };

  void assignDefaults() {
    numberobj_15 = ops::NumberBox::with_range(0, 100);
    numberobj_14 = ops::NumberBox::with_range(100, 2000);
    // The Hz box starts at 100, the value that 0 % maps to, so both boxes agree before any input
    // arrives.
    numberobj_14.value = 100;
    scale_01 = {.in_low = 0, .in_high = 100, .out_low = 100, .out_high = 2000, .exponent = 1.44};
    linetilde_01 = ten_millisecond_ramp(575);
    cross_tilde_01 = {};
    cross_tilde_02 = {};
  }

  void initializeObjects() { announceNumberBoxes({OBJ_HZ, OBJ_PERCENT}); }

  // Resets both crossovers when prepareBlockState reports a change, when forced, or when a
  // crossover was never set up.
  void prepareToProcess(number rate, Index maxBlock, bool force) override {
    const bool changed = prepareBlockState(rate, maxBlock, zero_buffer, dummy_buffer, frequency);
    for (ops::Crossover* c : {&cross_tilde_01, &cross_tilde_02})
      if (changed || force || !c->set_up) c->reset();
  }

  // Inputs left, right; outputs low left, low right, high left, high right.
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override {
    const SampleValue* in[2];
    SampleValue* out[4];
    begin_block(inputs, numInputs, outputs, numOutputs, n, in, out);
    // The ramp writes n samples of frequency first, because the crossovers read it sample by
    // sample in the next call.
    render_ramp(linetilde_01, frequency.data(), n);
    ops::Crossover::perform_pair(cross_tilde_01, cross_tilde_02, in[0], in[1], frequency.data(),
                                 out[0], out[1], out[2], out[3], long(n), sampleRate);
    for (ops::Crossover* c : {&cross_tilde_01, &cross_tilde_02})
      flush_tiny_states(c->x1, c->x2, c->x3, c->low1, c->low2, c->low3, c->high1, c->high2,
                        c->high3);
    sampleCount += n;
  }

  // % box: 0..100, mapped to Hz.
  void numberobj_15_value_set(number v) {
    // Percent reaches the ramp only through the Hz setter, so the Hz box shows the mapped value
    // too: 0 gives 100 Hz and 100 gives 2000 Hz.
    if (show(numberobj_15, OBJ_PERCENT, v)) numberobj_14_value_set(scale_01.map(v));
  }
  // Hz box: 100..2000, the ramp's target.
  void numberobj_14_value_set(number v) {
    // A new Hz value is queued as the ramp's target instead of being applied at once.
    if (show(numberobj_14, OBJ_HZ, v)) queue_ramp(linetilde_01, v);
  }

  ops::NumberBox numberobj_15;
  ops::NumberBox numberobj_14;
  // Rows of tag, box and setter for the two boxes, in the same form as the top patcher's
  // NUMBER_BOXES.
  static constexpr NumberBoxRow<VORNSubpatcher_1068> NUMBER_BOXES[] = {
      {OBJ_PERCENT, &VORNSubpatcher_1068::numberobj_15,
       &VORNSubpatcher_1068::numberobj_15_value_set},
      {OBJ_HZ, &VORNSubpatcher_1068::numberobj_14, &VORNSubpatcher_1068::numberobj_14_value_set},
  };

 private:
  ops::ScaleMap scale_01;
  ops::Line linetilde_01;
  ops::Crossover cross_tilde_01;  // left
  ops::Crossover cross_tilde_02;  // right
  SignalBuffer frequency;         // the ramped crossover frequency, Hz
};

}  // namespace VORN::rotary
