// Color~: a fixed three-band equaliser per channel (500 Hz dip, 2.5 kHz peak, high shelf) times
// 1.4, blended with the input by the colour amount, which glides over 10 ms to each setting.
#pragma once

#include "operators/biquad.hpp"
#include "operators/filter_coefficients.hpp"
#include "section.hpp"

namespace VORN::rotary {

class VORNSubpatcher_1065 : public Section<VORNSubpatcher_1065> {
 public:
  static constexpr MessageTag OBJ_PERCENT = sdbm("Color~/number_obj-26");
  static constexpr MessageTag OBJ_BLEND = sdbm("Color~/number_obj-29");
  static constexpr PatcherShape SHAPE = {0, 0, 2, 2};
  static constexpr TagEntry TAGS[] = {
      {OBJ_PERCENT, "Color~/number_obj-26"}, {OBJ_BLEND, "Color~/number_obj-29"},
      {TAG_VALOUT, "valout"}, {TAG_VALIN, "valin"}, {TAG_FORMAT, "format"}, {TAG_SETUP, "setup"},
  };
  static constexpr double EQ_GAIN = 1.4;

  void assignDefaults() {
    numberobj_04 = {};
    numberobj_03 = {};
    linetilde_01 = tenMillisecondRamp(0);
    for (ops::FilterCoefficients* g : generators()) *g = {};
    for (ops::Biquad* b : biquads()) *b = {};
  }

  void initializeObjects() { announceNumberBoxes({OBJ_BLEND, OBJ_PERCENT}); }

  void prepareToProcess(number rate, Index maxBlock, bool force) override {
    const bool changed = prepareBlockState(rate, maxBlock, zeroBuffer, dummyBuffer, blend,
                                           eqLeft, eqRight, c01[0], c01[1], c01[2], c01[3],
                                           c01[4], c02[0], c02[1], c02[2], c02[3], c02[4],
                                           c03[0], c03[1], c03[2], c03[3], c03[4]);
    for (ops::FilterCoefficients* g : generators())
      if (changed || force || !g->set_up) g->prepare(long(vectorSize), changed);
    for (ops::Biquad* b : biquads())
      if (changed || force || !b->set_up) b->reset();
  }

  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override {
    const SampleValue* in[2];
    SampleValue* out[2];
    beginBlock(inputs, numInputs, outputs, numOutputs, n, in, out);
    filtercoeff_tilde_01_perform(n);
    filtercoeff_tilde_02_perform(n);
    filtercoeff_tilde_03_perform(n);
    equalise(in[1], eqRight.data(), biquad_tilde_06, biquad_tilde_05, biquad_tilde_04, n);
    equalise(in[0], eqLeft.data(), biquad_tilde_03, biquad_tilde_02, biquad_tilde_01, n);
    renderRamp(linetilde_01, blend.data(), n);
    const double* c = blend.data();
    for (Index i = 0; i < n; ++i) out[1][i] = in[1][i] + c[i] * (eqRight[i] - in[1][i]);
    for (Index i = 0; i < n; ++i) out[0][i] = in[0][i] + c[i] * (eqLeft[i] - in[0][i]);
    sampleCount += n;
  }

  // The three generators: high shelf 2500 Hz (gain 0.7, slope 0.7), peak 2500 Hz (gain 2,
  // Q 2.5), peak 500 Hz (gain 0.5, Q 1.5).
  void filtercoeff_tilde_01_perform(Index n) {
    filtercoeff_01.perform(2500, 0.7, 0.7, int(ops::FilterType::Highshelf), view(c01), long(n),
                           sampleRate);
  }
  void filtercoeff_tilde_02_perform(Index n) {
    filtercoeff_02.perform(2500, 2, 2.5, int(ops::FilterType::Peaking), view(c02), long(n),
                           sampleRate);
  }
  void filtercoeff_tilde_03_perform(Index n) {
    filtercoeff_03.perform(500, 0.5, 1.5, int(ops::FilterType::Peaking), view(c03), long(n),
                           sampleRate);
  }

  // % box: the colour in percent, divided by 100 into the blend box.
  void numberobj_04_value_set(number v) {
    if (show(numberobj_04, OBJ_PERCENT, v)) numberobj_03_value_set(v / 100);
  }
  // Blend box: the ramp's target, 0 (input) .. 1 (equalised).
  void numberobj_03_value_set(number v) {
    if (show(numberobj_03, OBJ_BLEND, v)) queueRamp(linetilde_01, v);
  }

  ops::NumberBox numberobj_04;
  ops::NumberBox numberobj_03;
  static constexpr NumberBoxRow<VORNSubpatcher_1065> NUMBER_BOXES[] = {
      {OBJ_PERCENT, &VORNSubpatcher_1065::numberobj_04,
       &VORNSubpatcher_1065::numberobj_04_value_set},
      {OBJ_BLEND, &VORNSubpatcher_1065::numberobj_03,
       &VORNSubpatcher_1065::numberobj_03_value_set},
  };

 private:
  using Signals = SignalBuffer[5];

  static ops::BiquadCoefficients view(Signals& s) {
    return {s[0].data(), s[1].data(), s[2].data(), s[3].data(), s[4].data()};
  }

  // 500 Hz peak, 2500 Hz peak, high shelf, then the gain of 1.4.
  void equalise(const SampleValue* x, double* eq, ops::Biquad& dip, ops::Biquad& peak,
                ops::Biquad& shelf, Index n) {
    dip.perform(x, eq, view(c03), long(n));
    peak.perform(eq, eq, view(c02), long(n));
    shelf.perform(eq, eq, view(c01), long(n));
    for (Index i = 0; i < n; ++i) eq[i] = eq[i] * EQ_GAIN;
  }

  std::array<ops::FilterCoefficients*, 3> generators() {
    return {&filtercoeff_01, &filtercoeff_02, &filtercoeff_03};
  }
  std::array<ops::Biquad*, 6> biquads() {
    return {&biquad_tilde_01, &biquad_tilde_02, &biquad_tilde_03,
            &biquad_tilde_04, &biquad_tilde_05, &biquad_tilde_06};
  }

  ops::Line linetilde_01;
  ops::FilterCoefficients filtercoeff_01, filtercoeff_02, filtercoeff_03;
  ops::Biquad biquad_tilde_01, biquad_tilde_02, biquad_tilde_03;  // left shelf, peak, dip
  ops::Biquad biquad_tilde_04, biquad_tilde_05, biquad_tilde_06;  // right shelf, peak, dip
  Signals c01, c02, c03;  // a0 a1 a2 b1 b2 of each generator
  SignalBuffer blend, eqLeft, eqRight;
};

}  // namespace VORN::rotary
