// Color~: a fixed three-band equaliser per channel (500 Hz dip, 2.5 kHz peak, high shelf) times
// 1.4, blended with the input by the colour amount, which glides over 10 ms to each setting.
#pragma once

#include <array>

#include "operators/biquad.hpp"
#include "operators/blend.hpp"
#include "operators/filter_coefficients.hpp"
#include "section.hpp"

namespace VORN::rotary {

class VORNSubpatcher_1065 : public Section<VORNSubpatcher_1065> {
 public:
  static constexpr MessageTag OBJ_PERCENT = sdbm("Color~/number_obj-26");
  static constexpr MessageTag OBJ_BLEND = sdbm("Color~/number_obj-29");
  static constexpr PatcherShape SHAPE = {0, 0, 2, 2};
  static constexpr TagEntry TAGS[] = {
      {OBJ_PERCENT, "Color~/number_obj-26"},
      {OBJ_BLEND, "Color~/number_obj-29"},
      {TAG_VALOUT, "valout"},
      {TAG_VALIN, "valin"},
      {TAG_FORMAT, "format"},
      {TAG_SETUP, "setup"},
  };
  static constexpr double EQ_GAIN = 1.4;

  // The inputs of the three generators: frequency (Hz), gain, Q, type.
  struct Filter {
    double f, g, q;
    int t;
  };
  static constexpr Filter SHELF = {2500, 0.7, 0.7, int(ops::FilterType::Highshelf)};
  static constexpr Filter PEAK = {2500, 2, 2.5, int(ops::FilterType::Peaking)};
  static constexpr Filter DIP = {500, 0.5, 1.5, int(ops::FilterType::Peaking)};

  void assignDefaults() {
    numberobj_04 = {};
    numberobj_03 = {};
    linetilde_01 = ten_millisecond_ramp(0);
    for (ops::FilterCoefficients* g : generators()) *g = {};
    for (ops::Biquad* b : biquads()) *b = {};
  }

  void initializeObjects() { announceNumberBoxes({OBJ_BLEND, OBJ_PERCENT}); }

  void prepareToProcess(number rate, Index maxBlock, bool force) override {
    const bool changed =
        prepareBlockState(rate, maxBlock, zero_buffer, dummy_buffer, blend, eq_left, eq_right,
                          c01[0], c01[1], c01[2], c01[3], c01[4], c02[0], c02[1], c02[2], c02[3],
                          c02[4], c03[0], c03[1], c03[2], c03[3], c03[4]);
    for (ops::FilterCoefficients* g : generators())
      if (changed || force || !g->set_up) g->prepare(long(vectorSize), changed);
    for (ops::Biquad* b : biquads())
      if (changed || force || !b->set_up) b->reset();
  }

  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override {
    const SampleValue* in[2];
    SampleValue* out[2];
    begin_block(inputs, numInputs, outputs, numOutputs, n, in, out);
    if (coefficients_held()) {
      equalise_on_held_coefficients(in[0], in[1], n);
    } else {
      filtercoeff_tilde_01_perform(n);
      filtercoeff_tilde_02_perform(n);
      filtercoeff_tilde_03_perform(n);
      equalise(in[0], in[1], n);
    }
    render_ramp(linetilde_01, blend.data(), n);
    ops::blend_block(in[1], eq_right.data(), blend.data(), out[1], long(n));
    ops::blend_block(in[0], eq_left.data(), blend.data(), out[0], long(n));
    sampleCount += n;
  }

  // The three generators: high shelf 2500 Hz (gain 0.7, slope 0.7), peak 2500 Hz (gain 2,
  // Q 2.5), peak 500 Hz (gain 0.5, Q 1.5).
  void filtercoeff_tilde_01_perform(Index n) {
    filtercoeff_01.perform(SHELF.f, SHELF.g, SHELF.q, SHELF.t, view(c01), long(n), sampleRate);
  }
  void filtercoeff_tilde_02_perform(Index n) {
    filtercoeff_02.perform(PEAK.f, PEAK.g, PEAK.q, PEAK.t, view(c02), long(n), sampleRate);
  }
  void filtercoeff_tilde_03_perform(Index n) {
    filtercoeff_03.perform(DIP.f, DIP.g, DIP.q, DIP.t, view(c03), long(n), sampleRate);
  }

  // % box: the colour in percent, divided by 100 into the blend box.
  void numberobj_04_value_set(number v) {
    if (show(numberobj_04, OBJ_PERCENT, v)) numberobj_03_value_set(v / 100);
  }
  // Blend box: the ramp's target, 0 (input) .. 1 (equalised).
  void numberobj_03_value_set(number v) {
    if (show(numberobj_03, OBJ_BLEND, v)) queue_ramp(linetilde_01, v);
  }

  ops::NumberBox numberobj_04;
  ops::NumberBox numberobj_03;
  static constexpr NumberBoxRow<VORNSubpatcher_1065> NUMBER_BOXES[] = {
      {OBJ_PERCENT, &VORNSubpatcher_1065::numberobj_04,
       &VORNSubpatcher_1065::numberobj_04_value_set},
      {OBJ_BLEND, &VORNSubpatcher_1065::numberobj_03, &VORNSubpatcher_1065::numberobj_03_value_set},
  };

 private:
  using Signals = SignalBuffer[5];

  static ops::BiquadCoefficients view(Signals& s) {
    return {s[0].data(), s[1].data(), s[2].data(), s[3].data(), s[4].data()};
  }

  // Per channel: 500 Hz peak, 2500 Hz peak, high shelf, then the gain of 1.4, with the
  // coefficient signals. Both channels in one pass: their six filters are independent.
  void equalise(const SampleValue* left, const SampleValue* right, Index n) {
    double* eq_l = eq_left.data();
    double* eq_r = eq_right.data();
    Filters filters = local_filters();
    for (Index i = 0; i < n; ++i) {
      const double d[5] = {c03[0][i], c03[1][i], c03[2][i], c03[3][i], c03[4][i]};
      const double p[5] = {c02[0][i], c02[1][i], c02[2][i], c02[3][i], c02[4][i]};
      const double s[5] = {c01[0][i], c01[1][i], c01[2][i], c01[3][i], c01[4][i]};
      eq_r[i] = chain(right[i], filters[5], filters[4], filters[3], d, p, s);
      eq_l[i] = chain(left[i], filters[2], filters[1], filters[0], d, p, s);
    }
    keep_filters(filters);
  }
  // True when every generator keeps the coefficients it made last, for every sample.
  bool coefficients_held() const {
    return filtercoeff_01.steady(SHELF.f, SHELF.g, SHELF.q, SHELF.t) &&
           filtercoeff_02.steady(PEAK.f, PEAK.g, PEAK.q, PEAK.t) &&
           filtercoeff_03.steady(DIP.f, DIP.g, DIP.q, DIP.t);
  }
  // The same with the generators' cached coefficients, which every sample would carry: both
  // channels side by side (left, right), the filters as local copies, so that their state
  // stays in registers.
  void equalise_on_held_coefficients(const SampleValue* left, const SampleValue* right, Index n) {
    const FilterCoefficientsOf d(filtercoeff_03), p(filtercoeff_02), s(filtercoeff_01);
    ops::BiquadPair dip = ops::BiquadPair::of(biquad_tilde_03, biquad_tilde_06);
    ops::BiquadPair peak = ops::BiquadPair::of(biquad_tilde_02, biquad_tilde_05);
    ops::BiquadPair shelf = ops::BiquadPair::of(biquad_tilde_01, biquad_tilde_04);
    double* eq_l = eq_left.data();
    double* eq_r = eq_right.data();
    for (Index i = 0; i < n; ++i) {
      double x[2] = {left[i], right[i]};
      dip.step(x, d.a0, d.a1, d.a2, d.b1, d.b2);
      peak.step(x, p.a0, p.a1, p.a2, p.b1, p.b2);
      shelf.step(x, s.a0, s.a1, s.a2, s.b1, s.b2);
      eq_l[i] = x[0] * EQ_GAIN;
      eq_r[i] = x[1] * EQ_GAIN;
    }
    dip.keep(biquad_tilde_03, biquad_tilde_06);
    peak.keep(biquad_tilde_02, biquad_tilde_05);
    shelf.keep(biquad_tilde_01, biquad_tilde_04);
    flush_filters();
  }
  // A generator's cached coefficients, copied out of it for a loop.
  struct FilterCoefficientsOf {
    double a0, a1, a2, b1, b2;
    explicit FilterCoefficientsOf(const ops::FilterCoefficients& c)
        : a0(c.a0), a1(c.a1), a2(c.a2), b1(c.b1), b2(c.b2) {}
  };
  static double chain(double x, ops::Biquad& dip, ops::Biquad& peak, ops::Biquad& shelf,
                      const double* d, const double* p, const double* s) {
    x = dip.step(x, d[0], d[1], d[2], d[3], d[4]);
    x = peak.step(x, p[0], p[1], p[2], p[3], p[4]);
    x = shelf.step(x, s[0], s[1], s[2], s[3], s[4]);
    return x * EQ_GAIN;
  }
  // The six filters as local copies while a block runs, so that their state stays in
  // registers while the outputs are written; kept back afterwards.
  using Filters = std::array<ops::Biquad, 6>;
  Filters local_filters() const {
    return {biquad_tilde_01, biquad_tilde_02, biquad_tilde_03,
            biquad_tilde_04, biquad_tilde_05, biquad_tilde_06};
  }
  void keep_filters(const Filters& f) {
    biquad_tilde_01 = f[0];
    biquad_tilde_02 = f[1];
    biquad_tilde_03 = f[2];
    biquad_tilde_04 = f[3];
    biquad_tilde_05 = f[4];
    biquad_tilde_06 = f[5];
    flush_filters();
  }
  // The filters' tiny histories flushed, once they are kept.
  void flush_filters() {
    for (ops::Biquad* b : biquads()) flush_tiny_histories(*b);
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
  SignalBuffer blend, eq_left, eq_right;
};

}  // namespace VORN::rotary
