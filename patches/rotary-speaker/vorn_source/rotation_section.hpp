// RotationLow~ and RotationHigh~: each band's rotor. Two reads of the cosine table a quarter
// (or three quarters) of a turn apart weight the left and the right channel; the rotated mix
// is blended with the dry band by the pan depth and lifted by a gain of 1..1.41.
#pragma once

#include <array>
#include <cmath>

#include "operators/blend.hpp"
#include "operators/cosine_table.hpp"
#include "operators/round.hpp"
#include "operators/scale_map.hpp"
#include "operators/toggle.hpp"
#include "section.hpp"

namespace VORN::rotary {

#define VORN_ROTARY_ROTATION_NAMES(Struct, Prefix)                             \
  struct Struct {                                                              \
    static constexpr MessageTag PAN = sdbm(Prefix "/number_obj-65");           \
    static constexpr MessageTag OFFSET = sdbm(Prefix "/number_obj-19");        \
    static constexpr MessageTag DEPTH = sdbm(Prefix "/number_obj-103");        \
    static constexpr MessageTag DIRECTION = sdbm(Prefix "/toggle_obj-16");     \
    static constexpr MessageTag GAIN_MONITOR = sdbm(Prefix "/number~_obj-18"); \
    static constexpr MessageTag PHASE_SCOPE = sdbm(Prefix "/scope~_obj-23");   \
    static constexpr MessageTag FIRST_SCOPE = sdbm(Prefix "/scope~_obj-36");   \
    static constexpr MessageTag SECOND_SCOPE = sdbm(Prefix "/scope~_obj-46");  \
    static constexpr TagEntry TAGS[] = {                                       \
        {TAG_SIG, "sig"},                                                      \
        {sdbm("assign"), "assign"},                                            \
        {TAG_MODE, "mode"},                                                    \
        {TAG_MONITOR, "monitor"},                                              \
        {GAIN_MONITOR, Prefix "/number~_obj-18"},                              \
        {OFFSET, Prefix "/number_obj-19"},                                     \
        {PAN, Prefix "/number_obj-65"},                                        \
        {DEPTH, Prefix "/number_obj-103"},                                     \
        {DIRECTION, Prefix "/toggle_obj-16"},                                  \
        {PHASE_SCOPE, Prefix "/scope~_obj-23"},                                \
        {FIRST_SCOPE, Prefix "/scope~_obj-36"},                                \
        {SECOND_SCOPE, Prefix "/scope~_obj-46"},                               \
        {TAG_VALOUT, "valout"},                                                \
        {TAG_VALIN, "valin"},                                                  \
        {TAG_FORMAT, "format"},                                                \
        {TAG_SETUP, "setup"},                                                  \
    };                                                                         \
  };

VORN_ROTARY_ROTATION_NAMES(RotationLowNames, "RotationLow~")
VORN_ROTARY_ROTATION_NAMES(RotationHighNames, "RotationHigh~")
#undef VORN_ROTARY_ROTATION_NAMES

template <class Names>
class Rotation : public Section<Rotation<Names>> {
 public:
  static constexpr PatcherShape SHAPE = {0, 0, 2, 2};
  // The rotor phase, its third input, is a signal parameter.
  Index getNumSignalInParameters() const override { return 1; }
  static constexpr const auto& TAGS = Names::TAGS;
  static constexpr double PAN_LAW = 0.707107;
  // Phase offset of the second read by direction: 0 (pan >= 0) and 1 (pan < 0).
  static constexpr std::array<double, 2> OFFSETS = {0.75, 0.25};

  void assignDefaults() {
    pan = {};
    offset = {};
    depth = {};
    direction = {};
    phase_offset = 0.25;
    depth_scale = {.in_low = 0, .in_high = 100, .out_low = 0, .out_high = 0.5, .exponent = 0.5};
    gain_scale = {.in_low = 0, .in_high = 0.5, .out_low = 1, .out_high = 1.41, .exponent = 1};
    linetilde_01 = ten_millisecond_ramp(0);
    gain_monitor = {};
    for (ops::ScopeMonitor* s : scopes()) *s = {};
    this->reserve_reports();
  }

  // Two views of the patch's cosine table (the top's data reference).
  void bind_table(DataRef& table) {
    cycle_01_view = new SampleBuffer(table);
    cycle_02_view = new SampleBuffer(table);
  }
  std::array<SampleBufferRef*, 2> table_views() { return {&cycle_01_view, &cycle_02_view}; }

  void initializeObjects() {
    gain_monitor.mode = 1;
    this->announceNumberBoxes({Names::GAIN_MONITOR, Names::DEPTH, Names::OFFSET, Names::PAN});
  }

  void processDataViewUpdate(DataRefIndex index, MillisecondTime time) override {
    this->updateTime(time);
    if (index != 0) return;
    for (SampleBufferRef* view : table_views())
      if (*view) (*view)->reInit();
    table_usable = is_cosine_range(view_data(cycle_01_view), view_frames(cycle_01_view));
  }

  void prepareToProcess(number rate, Index maxBlock, bool force) override {
    const bool changed = this->prepareBlockState(
        rate, maxBlock, this->zero_buffer, this->dummy_buffer, depth_signal, gain, first, second);
    if (!(changed || force || !prepared)) return;
    prepared = true;
    held_depth = {};
    gain_monitor.prepare(this->sampleRate);
    this->prepare_scope(scope_phase, Names::PHASE_SCOPE);
    this->prepare_scope(scope_first, Names::FIRST_SCOPE);
    this->prepare_scope(scope_second, Names::SECOND_SCOPE);
  }

  // Inputs left, right and the rotor phase; outputs left, right.
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override {
    const SampleValue* in[3];
    SampleValue* out[2];
    this->begin_block(inputs, numInputs, outputs, numOutputs, n, in, out);
    // The table as it is now (the runner may have replaced it); one that holds a value that is
    // not finite or beyond a cosine's range is not read, like a missing one: its gains would
    // overflow and latch NaN downstream.
    cycle_01.bind(table_usable ? view_data(cycle_01_view) : nullptr, view_frames(cycle_01_view));
    cycle_02.bind(table_usable ? view_data(cycle_02_view) : nullptr, view_frames(cycle_02_view));
    this->play_mapped_ramp(linetilde_01, depth_signal.data(), gain_scale, gain.data(), n,
                           held_depth);
    weigh(in[2], n);
    rotate(in[0], in[1], out[0], out[1], n);
    report(in[2], n);
  }

  // "valin" and "format" to the boxes (table), "mode" and "sig" to the gain monitor, then
  // "valin" to the direction toggle.
  void processNumMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                         number payload) override {
    Section<Rotation>::processNumMessage(tag, objectId, time, payload);
    if (tag == TAG_VALIN && objectId == Names::DIRECTION) toggle_value_number_set(payload);
  }
  ops::SignalMonitor* monitor_of(MessageTag objectId) {
    return objectId == Names::GAIN_MONITOR ? &gain_monitor : nullptr;
  }

  // Pan box: -100..100; the sign picks the direction, the magnitude the depth (0..0.5).
  void pan_value_set(number v) {
    if (!this->show(pan, Names::PAN, v)) return;
    set_direction(v < 0 ? 1 : 0);
    depth_value_set(depth_scale.map(std::fabs(v)));
  }
  // Depth box: the ramp's target.
  void depth_value_set(number v) {
    if (this->show(depth, Names::DEPTH, v)) this->queue_ramp(linetilde_01, v);
  }
  // Direction toggle: the offset of the second read.
  void toggle_value_number_set(number v) {
    if (std::isnan(v)) return;
    set_direction(direction.set(v));
  }
  // Offset box: the phase offset of the second read.
  void offset_value_set(number v) {
    if (this->show(offset, Names::OFFSET, v)) phase_offset = v;
  }

  ops::NumberBox pan;
  ops::NumberBox offset;
  ops::NumberBox depth;
  static constexpr NumberBoxRow<Rotation> NUMBER_BOXES[] = {
      {Names::PAN, &Rotation::pan, &Rotation::pan_value_set},
      {Names::OFFSET, &Rotation::offset, &Rotation::offset_value_set},
      {Names::DEPTH, &Rotation::depth, &Rotation::depth_value_set},
  };

 private:
  // The table weights of each sample: the first read at the rotor phase, the second at the
  // phase offset on, each by the pan law.
  void weigh(const double* phase, Index n) {
    double *a = first.data(), *b = second.data();
    for (Index i = 0; i < n; ++i) {
      a[i] = PAN_LAW * cycle_01.read(phase[i]);
      b[i] = PAN_LAW * cycle_02.read(phase[i] + phase_offset);
    }
  }

  // Each channel blended by the pan depth with the rotated mix of both (a L -/+ b R) and lifted
  // by the gain.
  void rotate(const double* left, const double* right, double* out_left, double* out_right,
              Index n) {
    const double *a = first.data(), *b = second.data();
    const double *p = depth_signal.data(), *g = gain.data();
    for (Index i = 0; i < n; ++i) {
      const double d = a[i] * left[i];
      const double e = b[i] * right[i];
      const double r = g[i] * ops::blend(right[i], e + d, p[i]);
      const double l = g[i] * ops::blend(left[i], d - e, p[i]);
      out_right[i] = r;
      out_left[i] = l;
    }
  }

  void report(const double* phase, Index n) {
    this->report_ramp_end(n);
    if (n > 0)
      this->watch_signal(gain_monitor, Names::GAIN_MONITOR, CLOCK_MONITOR_A6EA6C67, gain[0], n);
    this->watch_shared_scope(scope_phase, Names::PHASE_SCOPE, phase, n);
    this->watch_scope(scope_first, Names::FIRST_SCOPE, first.data(), n);
    this->watch_scope(scope_second, Names::SECOND_SCOPE, second.data(), n);
    this->sampleCount += n;
  }

  void set_direction(number t) {
    direction.value = t;
    this->getEngine()->sendNumMessage(TAG_VALOUT, Names::DIRECTION, t, this->currentTime);
    const double r = ops::round_half_away(t);
    if (r >= 0 && r < double(OFFSETS.size())) offset_value_set(OFFSETS[std::size_t(r)]);
  }
  static const double* view_data(const SampleBufferRef& view) {
    return view ? view->data : nullptr;
  }
  static int64_t view_frames(const SampleBufferRef& view) {
    return view ? int64_t(view->frames) : 0;
  }
  // True when the entries a table read reaches all lie in [-1, 1] (or there is no table to
  // read).
  static bool is_cosine_range(const double* table, int64_t frames) {
    if (table == nullptr || frames < ops::CosineTable::SIZE) return true;
    for (int64_t k = 0; k < ops::CosineTable::SIZE; ++k)
      if (!(std::fabs(table[k]) <= 1)) return false;
    return true;
  }
  std::array<ops::ScopeMonitor*, 3> scopes() { return {&scope_phase, &scope_first, &scope_second}; }

  ops::Toggle direction;
  number phase_offset = 0.25;
  ops::ScaleMap depth_scale;
  ops::ScaleMap gain_scale;
  ops::Line linetilde_01;
  ops::SignalMonitor gain_monitor;
  ops::ScopeMonitor scope_phase, scope_first, scope_second;
  SampleBufferRef cycle_01_view;
  SampleBufferRef cycle_02_view;
  ops::CosineTable cycle_01, cycle_02;
  bool table_usable = true;  // the lent table's entries lie in [-1, 1]
  SignalBuffer depth_signal, gain, first, second;
  HeldRamp held_depth;  // what depth_signal and gain hold
  bool prepared = false;
};

using VORNSubpatcher_1072 = Rotation<RotationLowNames>;
using VORNSubpatcher_1076 = Rotation<RotationHighNames>;

}  // namespace VORN::rotary
