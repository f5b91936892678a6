// DriveLow~ and DriveHigh~: each band's drive stage. The drive factor R (0..100 % onto 1..15,
// gliding over 10 ms) drives an arctangent with a makeup gain; a tone stage follows: a
// one-pole high-pass in the low band, a high shelf at 3500 Hz in the high band.
#pragma once

#include <algorithm>
#include <cmath>

#include "operators/biquad.hpp"
#include "operators/fast_atan.hpp"
#include "operators/filter_coefficients.hpp"
#include "operators/lanes.hpp"
#include "operators/onepole_lowpass.hpp"
#include "operators/scale_map.hpp"
#include "section.hpp"

namespace VORN::rotary {

#define VORN_ROTARY_DRIVE_NAMES(Struct, Prefix)                              \
  struct Struct {                                                            \
    static constexpr MessageTag PERCENT = sdbm(Prefix "/number_obj-41");     \
    static constexpr MessageTag FACTOR = sdbm(Prefix "/number_obj-47");      \
    static constexpr MessageTag MONITOR_10 = sdbm(Prefix "/number~_obj-10"); \
    static constexpr MessageTag MONITOR_11 = sdbm(Prefix "/number~_obj-11"); \
    static constexpr MessageTag MONITOR_19 = sdbm(Prefix "/number~_obj-19"); \
    static constexpr TagEntry TAGS[] = {                                     \
        {sdbm("sig"), "sig"},                                                \
        {sdbm("assign"), "assign"},                                          \
        {sdbm("mode"), "mode"},                                              \
        {sdbm("monitor"), "monitor"},                                        \
        {MONITOR_10, Prefix "/number~_obj-10"},                              \
        {MONITOR_11, Prefix "/number~_obj-11"},                              \
        {MONITOR_19, Prefix "/number~_obj-19"},                              \
        {PERCENT, Prefix "/number_obj-41"},                                  \
        {FACTOR, Prefix "/number_obj-47"},                                   \
        {TAG_VALOUT, "valout"},                                              \
        {TAG_VALIN, "valin"},                                                \
        {TAG_FORMAT, "format"},                                              \
        {TAG_SETUP, "setup"},                                                \
    };                                                                       \
  };

VORN_ROTARY_DRIVE_NAMES(DriveLowNames, "DriveLow~")
VORN_ROTARY_DRIVE_NAMES(DriveHighNames, "DriveHigh~")
#undef VORN_ROTARY_DRIVE_NAMES

// The low band's tone stage: the driven signal less its one-pole low-pass at T Hz (20..100).
struct DriveLowTone {
  static constexpr double OUT_LOW = 20, OUT_HIGH = 100, EXPONENT = 0.5;
  ops::OnePoleLowpass onepole_01, onepole_02;  // left, right

  void prepare(long, bool) {
    onepole_01.reset();
    onepole_02.reset();
  }
  // In place: each channel less its low-pass at t[i] Hz.
  void process(double* left, double* right, const double* t, long n, double sample_rate) {
    ops::OnePoleLowpass l = onepole_01, r = onepole_02;  // local copies stay in registers
    for (long i = 0; i < n; ++i) {
      const double x = right[i];
      const double y = left[i];
      right[i] = x - r.process(x, t[i], sample_rate);
      left[i] = y - l.process(y, t[i], sample_rate);
    }
    onepole_01 = l;
    onepole_02 = r;
    flush();
  }
  // The low-passes' tiny states flushed, once they are kept.
  void flush() { flush_tiny_states(onepole_01.y, onepole_02.y); }
};

// The high band's tone stage: a high shelf at 3500 Hz, Q 1, whose gain is T (1..0.2).
struct DriveHighTone {
  static constexpr double OUT_LOW = 1, OUT_HIGH = 0.2, EXPONENT = 0.25;
  ops::FilterCoefficients filtercoeff_04;
  ops::Biquad biquad_tilde_07, biquad_tilde_08;  // left, right

  void prepare(long block_size, bool fresh) {
    filtercoeff_04.prepare(block_size, fresh);
    biquad_tilde_07.reset();
    biquad_tilde_08.reset();
  }
  // In place: both channels through the shelf of gain t[i]. The generator and both channels'
  // filters (side by side) run as local copies, so their state stays in registers.
  void process(double* left, double* right, const double* t, long n, double sample_rate) {
    constexpr int TYPE = int(ops::FilterType::Highshelf);
    const double f = frequency(sample_rate);
    ops::FilterCoefficients c = filtercoeff_04;
    ops::BiquadPair shelf = ops::BiquadPair::of(biquad_tilde_07, biquad_tilde_08);
    for (long i = 0; i < n; ++i) {
      c.step(f, t[i], 1, TYPE, sample_rate);
      const ops::Lanes y = shelf.step(ops::Lanes{left[i], right[i]}, c.a0, c.a1, c.a2, c.b1, c.b2);
      left[i] = y[0];
      right[i] = y[1];
    }
    filtercoeff_04 = c;
    shelf.keep(biquad_tilde_07, biquad_tilde_08);
    flush();
  }
  // The shelf's tiny histories flushed, once they are kept.
  void flush() {
    flush_tiny_histories(biquad_tilde_07);
    flush_tiny_histories(biquad_tilde_08);
  }
  // The shelf's frequency, Hz.
  static double frequency(double sample_rate) { return std::fmin(3500, sample_rate / 2); }
};

template <class Names, class Tone>
class Drive : public Section<Drive<Names, Tone>> {
 public:
  static constexpr PatcherShape SHAPE = {0, 0, 2, 2};
  static constexpr const auto& TAGS = Names::TAGS;

  void assignDefaults() {
    percent = {};
    factor = {};
    scale_01 = {.in_low = 0, .in_high = 100, .out_low = 1, .out_high = 15, .exponent = 1};
    makeup = {.in_low = 0.785, .in_high = 1.57, .out_low = 1, .out_high = 0.18, .exponent = 1};
    tone_scale = {.in_low = 1,
                  .in_high = 15,
                  .out_low = Tone::OUT_LOW,
                  .out_high = Tone::OUT_HIGH,
                  .exponent = Tone::EXPONENT};
    linetilde_01 = ten_millisecond_ramp(0);
    for (ops::SignalMonitor* m : {&tone_report, &gain_report, &atan_report}) *m = {};
    tone = {};
    this->reserve_reports();
  }

  // Boxes first, then the three monitors (output mode 1), each set up with "setup" 1.
  void initializeObjects() {
    for (ops::SignalMonitor* m : {&tone_report, &gain_report, &atan_report}) m->mode = 1;
    this->announceNumberBoxes(
        {Names::FACTOR, Names::PERCENT, Names::MONITOR_19, Names::MONITOR_11, Names::MONITOR_10});
  }

  void prepareToProcess(number rate, Index maxBlock, bool force) override {
    const bool changed =
        this->prepareBlockState(rate, maxBlock, this->zero_buffer, this->dummy_buffer, drive,
                                arctangent, gain, tone_control);
    if (!(changed || force || !prepared)) return;
    tone.prepare(long(this->vectorSize), changed || !prepared);
    prepared = true;
    held_drive = {};
    for (ops::SignalMonitor* m : {&tone_report, &gain_report, &atan_report})
      m->prepare(this->sampleRate);
  }

  // Inputs and outputs left, right.
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override {
    const SampleValue* in[2];
    SampleValue* out[2];
    this->begin_block(inputs, numInputs, outputs, numOutputs, n, in, out);
    if (!this->keep_held_ramp(linetilde_01, n, held_drive)) render_controls(n);
    for (Index start = 0; start < n; start += CHUNK) {
      const Index length = std::min(CHUNK, n - start);
      render_drive(in, out, start, length);
      tone.process(out[0] + start, out[1] + start, tone_control.data() + start, long(length),
                   this->sampleRate);
    }
    report(n);
  }

  ops::SignalMonitor* monitor_of(MessageTag objectId) {
    if (objectId == Names::MONITOR_19) return &tone_report;
    if (objectId == Names::MONITOR_11) return &gain_report;
    if (objectId == Names::MONITOR_10) return &atan_report;
    return nullptr;
  }

  // Drive% box: 0..100 onto the drive amount 1..15.
  void percent_value_set(number v) {
    if (this->show(percent, Names::PERCENT, v)) factor_value_set(scale_01.map(v));
  }
  // Drive-factor box: the ramp's target.
  void factor_value_set(number v) {
    if (this->show(factor, Names::FACTOR, v)) this->queue_ramp(linetilde_01, v);
  }

  ops::NumberBox percent;
  ops::NumberBox factor;
  static constexpr NumberBoxRow<Drive> NUMBER_BOXES[] = {
      {Names::PERCENT, &Drive::percent, &Drive::percent_value_set},
      {Names::FACTOR, &Drive::factor, &Drive::factor_value_set},
  };

 private:
  // In short chunks, so that the tone stage of one chunk (a chain of dependent steps) overlaps
  // the next chunk's drive in the processor.
  static constexpr Index CHUNK = 16;

  // The drive R from its ramp, its arctangent, the makeup gain of that and the tone control.
  void render_controls(Index n) {
    double* R = drive.data();
    double* A = arctangent.data();
    this->play_ramp(linetilde_01, R, n);
    // R mostly rests: its arctangent is made once per run of equal values (the last run's
    // kept from block to block).
    if (n > 0 && ops::all_equal(R, long(n), R[0])) {
      if (!(R[0] == last_r)) last_a = std::atan(last_r = R[0]);
      ops::fill(A, long(n), last_a);
    } else {
      for (Index i = 0; i < n; ++i) {
        if (!(R[i] == last_r)) last_a = std::atan(last_r = R[i]);
        A[i] = last_a;
      }
    }
    makeup.map_block(A, gain.data(), long(n));
    tone_scale.map_block(R, tone_control.data(), long(n));
  }

  // Samples start .. start + length of both channels: G atan(R x).
  void render_drive(const SampleValue* const (&in)[2], SampleValue* const (&out)[2], Index start,
                    Index length) {
    const double *R = drive.data() + start, *G = gain.data() + start;
    const double *in_left = in[0] + start, *in_right = in[1] + start;
    double *out_left = out[0] + start, *out_right = out[1] + start;
    for (Index i = 0; i < length; ++i) {
      const double l = G[i] * ops::fast_atan(R[i] * in_left[i]);
      const double r = G[i] * ops::fast_atan(R[i] * in_right[i]);
      out_left[i] = l;
      out_right[i] = r;
    }
  }

  void report(Index n) {
    this->report_ramp_end(n);
    if (n > 0) {
      this->watch_signal(gain_report, Names::MONITOR_11, CLOCK_MONITOR_7D155AE8, gain[0], n);
      this->watch_signal(atan_report, Names::MONITOR_10, CLOCK_MONITOR_53404969, arctangent[0], n);
    }
    if (n > 0)
      this->watch_signal(tone_report, Names::MONITOR_19, CLOCK_MONITOR_A6EA6C67, tone_control[0],
                         n);
    this->sampleCount += n;
  }

  ops::ScaleMap scale_01;    // Drive% onto R
  ops::ScaleMap makeup;      // atan R onto the makeup gain
  ops::ScaleMap tone_scale;  // R onto the tone control
  ops::Line linetilde_01;
  ops::SignalMonitor tone_report, gain_report, atan_report;
  Tone tone;
  double last_r = 0, last_a = 0;  // the drive R of the last run of equal values, atan R
  SignalBuffer drive, arctangent, gain, tone_control;
  HeldRamp held_drive;  // what the four hold
  bool prepared = false;
};

using VORNSubpatcher_1066 = Drive<DriveLowNames, DriveLowTone>;
using VORNSubpatcher_1074 = Drive<DriveHighNames, DriveHighTone>;

}  // namespace VORN::rotary
