// PhasingLow~ and PhasingHigh~: each band's phaser. Two all-passes in series per channel,
// swept between 1500 and 4500 Hz by a smoothed triangle of the rotor phase, blended with the
// dry signal by the amount (0..0.5) and lifted by a gain of 1..1.41.
#pragma once

#include <array>

#include "operators/blend.hpp"
#include "operators/lanes.hpp"
#include "operators/scale_map.hpp"
#include "operators/slide.hpp"
#include "operators/swept_allpass.hpp"
#include "operators/triangle.hpp"
#include "section.hpp"

namespace VORN::rotary {

#define VORN_ROTARY_PHASING_NAMES(Struct, Prefix)                               \
  struct Struct {                                                               \
    static constexpr MessageTag DEPTH = sdbm(Prefix "/number_obj-6");           \
    static constexpr MessageTag PERCENT = sdbm(Prefix "/number_obj-11");        \
    static constexpr MessageTag GAIN_MONITOR = sdbm(Prefix "/number~_obj-15");  \
    static constexpr MessageTag SWEEP_MONITOR = sdbm(Prefix "/number~_obj-38"); \
    static constexpr MessageTag ROTOR_SCOPE = sdbm(Prefix "/scope~_obj-23");    \
    static constexpr MessageTag CONTROL_SCOPE = sdbm(Prefix "/scope~_obj-36");  \
    static constexpr TagEntry TAGS[] = {                                        \
        {TAG_SIG, "sig"},                                                       \
        {sdbm("assign"), "assign"},                                             \
        {TAG_MODE, "mode"},                                                     \
        {TAG_MONITOR, "monitor"},                                               \
        {DEPTH, Prefix "/number_obj-6"},                                        \
        {PERCENT, Prefix "/number_obj-11"},                                     \
        {GAIN_MONITOR, Prefix "/number~_obj-15"},                               \
        {SWEEP_MONITOR, Prefix "/number~_obj-38"},                              \
        {ROTOR_SCOPE, Prefix "/scope~_obj-23"},                                 \
        {CONTROL_SCOPE, Prefix "/scope~_obj-36"},                               \
        {TAG_VALOUT, "valout"},                                                 \
        {TAG_VALIN, "valin"},                                                   \
        {TAG_FORMAT, "format"},                                                 \
        {TAG_SETUP, "setup"},                                                   \
    };                                                                          \
  };

VORN_ROTARY_PHASING_NAMES(PhasingLowNames, "PhasingLow~")
VORN_ROTARY_PHASING_NAMES(PhasingHighNames, "PhasingHigh~")
#undef VORN_ROTARY_PHASING_NAMES

template <class Names>
class Phasing : public Section<Phasing<Names>> {
 public:
  static constexpr PatcherShape SHAPE = {0, 0, 2, 2};
  // The rotor phase, its third input, is a signal parameter.
  Index getNumSignalInParameters() const override { return 1; }
  static constexpr const auto& TAGS = Names::TAGS;
  static constexpr double QUALITY_DEFAULT = 1;

  void assignDefaults() {
    percent = {};
    // The amount the percent box maps onto; a huge one would overflow the blend for good.
    depth = ops::NumberBox::with_range(0, 0.5);
    quality = 0;
    amount_scale = {.in_low = 0, .in_high = 100, .out_low = 0, .out_high = 0.5, .exponent = 0.5};
    gain_scale = {.in_low = 0, .in_high = 0.5, .out_low = 1, .out_high = 1.41, .exponent = 1};
    sweep_scale = {.in_low = 0, .in_high = 1, .out_low = 1500, .out_high = 4500, .exponent = 1.5};
    linetilde_01 = ten_millisecond_ramp(0);
    slide_01 = {};
    gain_monitor = {};
    sweep_monitor = {};
    scope_rotor = {};
    scope_control = {};
    this->reserve_reports();
  }

  // All-pass histories cleared, the quality held at its default; then the "setup"s.
  void initializeObjects() {
    for (ops::AllpassStage* s : stages()) s->reset();
    quality = QUALITY_DEFAULT;
    gain_monitor.mode = 1;
    sweep_monitor.mode = 1;
    this->announceNumberBoxes(
        {Names::SWEEP_MONITOR, Names::GAIN_MONITOR, Names::PERCENT, Names::DEPTH});
  }

  void prepareToProcess(number rate, Index maxBlock, bool force) override {
    const bool changed =
        this->prepareBlockState(rate, maxBlock, this->zero_buffer, this->dummy_buffer, mix, gain,
                                control, sweep, coefficients[0], coefficients[1]);
    if (!(changed || force || !prepared)) return;
    prepared = true;
    held_mix = {};
    gain_monitor.prepare(this->sampleRate);
    sweep_monitor.prepare(this->sampleRate);
    this->prepare_scope(scope_control, Names::CONTROL_SCOPE);
    this->prepare_scope(scope_rotor, Names::ROTOR_SCOPE);
  }

  // Inputs left, right and the rotor phase; outputs left, right.
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override {
    const SampleValue* in[3];
    SampleValue* out[2];
    this->begin_block(inputs, numInputs, outputs, numOutputs, n, in, out);
    this->play_mapped_ramp(linetilde_01, mix.data(), gain_scale, gain.data(), n, held_mix);
    sweep_allpasses(in[2], n);
    render_allpasses(in[0], in[1], out[0], out[1], n);
    report(in[2], n);
  }

  ops::SignalMonitor* monitor_of(MessageTag objectId) {
    if (objectId == Names::GAIN_MONITOR) return &gain_monitor;
    if (objectId == Names::SWEEP_MONITOR) return &sweep_monitor;
    return nullptr;
  }

  // Phasing box: 0..100 % onto the amount 0..0.5 (square root law).
  void percent_value_set(number v) {
    if (this->show(percent, Names::PERCENT, v)) depth_value_set(amount_scale.map(v));
  }
  // Amount box: the ramp's target.
  void depth_value_set(number v) {
    if (this->show(depth, Names::DEPTH, v)) this->queue_ramp(linetilde_01, v);
  }

  ops::NumberBox percent;
  ops::NumberBox depth;
  static constexpr NumberBoxRow<Phasing> NUMBER_BOXES[] = {
      {Names::PERCENT, &Phasing::percent, &Phasing::percent_value_set},
      {Names::DEPTH, &Phasing::depth, &Phasing::depth_value_set},
  };

 private:
  // The all-passes' frequency of each sample from the rotor phase: the slide of its triangle
  // (the control), swept over 1500..4500 Hz (power 1.5), and the coefficients of both stages
  // at the held quality.
  void sweep_allpasses(const double* phase, Index n) {
    double* s = control.data();
    double* f = sweep.data();
    ops::Slide slide = slide_01;  // a local copy stays in a register
    // The sweep (up to 4500 Hz) held below the Nyquist frequency, at 0.45 x the rate: above it
    // the all-pass's alpha turns negative and its poles leave the unit circle (8 kHz).
    const double top = 0.45 * this->sampleRate;
    for (Index i = 0; i < n; ++i) {
      s[i] = slide.step(ops::triangle(phase[i]));
      f[i] = std::min(sweep_scale.map_three_halves(s[i]), top);
    }
    slide_01 = slide;
    ops::allpass_coefficients_block(f, quality, this->sampleRate, coefficients[0].data(),
                                    coefficients[1].data(), long(n));
  }

  // Both channels through the two stages, blended with the input by the amount and lifted by
  // the gain. The stages run side by side as local copies, so their state stays in registers.
  void render_allpasses(const double* left, const double* right, double* out_left,
                        double* out_right, Index n) {
    const double *b0 = coefficients[0].data(), *a1 = coefficients[1].data();
    const double *m = mix.data(), *g = gain.data();
    ops::AllpassPair first = ops::AllpassPair::of(left_a, right_a);
    ops::AllpassPair second = ops::AllpassPair::of(left_b, right_b);
    for (Index i = 0; i < n; ++i) {
      const ops::AllpassCoefficients c = {b0[i], a1[i]};
      const ops::Lanes x = {left[i], right[i]};
      const ops::Lanes y = g[i] * ops::blend(x, second.step(first.step(x, c), c), m[i]);
      out_right[i] = y[1];
      out_left[i] = y[0];
    }
    first.keep(left_a, right_a);
    second.keep(left_b, right_b);
    for (ops::AllpassStage* s : stages()) flush_tiny_histories(*s);
  }

  void report(const double* phase, Index n) {
    this->report_ramp_end(n);
    if (n > 0)
      this->watch_signal(gain_monitor, Names::GAIN_MONITOR, CLOCK_MONITOR_A6EA6C67, gain[0], n);
    if (n > 0)
      this->watch_signal(sweep_monitor, Names::SWEEP_MONITOR, CLOCK_MONITOR_7D155AE8, sweep[0], n);
    this->watch_scope(scope_control, Names::CONTROL_SCOPE, control.data(), n);
    this->watch_shared_scope(scope_rotor, Names::ROTOR_SCOPE, phase, n);
    this->sampleCount += n;
  }

  std::array<ops::AllpassStage*, 4> stages() { return {&left_a, &left_b, &right_a, &right_b}; }

  number quality = 0;  // the all-pass Q, held
  ops::ScaleMap amount_scale, gain_scale, sweep_scale;
  ops::Line linetilde_01;
  ops::Slide slide_01;
  ops::AllpassStage left_a, left_b, right_a, right_b;
  ops::SignalMonitor gain_monitor;   // the gain
  ops::SignalMonitor sweep_monitor;  // the all-pass frequency, Hz
  ops::ScopeMonitor scope_rotor, scope_control;
  SignalBuffer mix, gain, control, sweep;
  HeldRamp held_mix;             // what mix and gain hold
  SignalBuffer coefficients[2];  // the all-passes' b0 and a1 per sample
  bool prepared = false;
};

using VORNSubpatcher_1073 = Phasing<PhasingLowNames>;
using VORNSubpatcher_1077 = Phasing<PhasingHighNames>;

}  // namespace VORN::rotary
