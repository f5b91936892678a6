// FlangingLow~ and FlangingHigh~: each band's flanger. Each channel plus itself delayed by up
// to the depth (0..2 ms), the delay following a smoothed triangle of the rotor phase half a
// turn from the phaser's, times a gain of 0.7..1.
#pragma once

#include "operators/delay_line.hpp"
#include "operators/delay_pair_block.hpp"
#include "operators/scale_map.hpp"
#include "operators/slide.hpp"
#include "operators/triangle.hpp"
#include "section.hpp"

namespace VORN::rotary {

#define VORN_ROTARY_FLANGING_NAMES(Struct, Prefix, LeftLine, RightLine, HighOrder) \
  struct Struct {                                                                  \
    static constexpr MessageTag PERCENT = sdbm(Prefix "/number_obj-16");           \
    static constexpr MessageTag DEPTH = sdbm(Prefix "/number_obj-6");              \
    static constexpr MessageTag GAIN_MONITOR = sdbm(Prefix "/number~_obj-12");     \
    static constexpr MessageTag DELAY_MONITOR = sdbm(Prefix "/number~_obj-38");    \
    static constexpr const char* LEFT_LINE = LeftLine;                             \
    static constexpr const char* RIGHT_LINE = RightLine;                           \
    static constexpr bool PERCENT_BEFORE_GAIN_MONITOR = HighOrder;                 \
    static constexpr MessageTag ROTOR_SCOPE = sdbm(Prefix "/scope~_obj-23");       \
    static constexpr MessageTag CONTROL_SCOPE = sdbm(Prefix "/scope~_obj-36");     \
    static constexpr TagEntry TAGS[] = {                                           \
        {TAG_SIG, "sig"},                                                          \
        {sdbm("assign"), "assign"},                                                \
        {TAG_MODE, "mode"},                                                        \
        {TAG_MONITOR, "monitor"},                                                  \
        {GAIN_MONITOR, Prefix "/number~_obj-12"},                                  \
        {DELAY_MONITOR, Prefix "/number~_obj-38"},                                 \
        {DEPTH, Prefix "/number_obj-6"},                                           \
        {PERCENT, Prefix "/number_obj-16"},                                        \
        {ROTOR_SCOPE, Prefix "/scope~_obj-23"},                                    \
        {CONTROL_SCOPE, Prefix "/scope~_obj-36"},                                  \
        {TAG_VALOUT, "valout"},                                                    \
        {TAG_VALIN, "valin"},                                                      \
        {TAG_FORMAT, "format"},                                                    \
        {TAG_SETUP, "setup"},                                                      \
    };                                                                             \
  };

VORN_ROTARY_FLANGING_NAMES(FlangingLowNames, "FlangingLow~", "delaytilde_01_del_bufferobj",
                           "delaytilde_02_del_bufferobj", false)
VORN_ROTARY_FLANGING_NAMES(FlangingHighNames, "FlangingHigh~", "delaytilde_03_del_bufferobj",
                           "delaytilde_04_del_bufferobj", true)
#undef VORN_ROTARY_FLANGING_NAMES

template <class Names>
class Flanging : public Section<Flanging<Names>> {
 public:
  static constexpr PatcherShape SHAPE = {0, 0, 2, 2};
  // The rotor phase, its third input, is a signal parameter.
  Index getNumSignalInParameters() const override { return 1; }
  static constexpr const auto& TAGS = Names::TAGS;
  static constexpr std::size_t LINE_FRAMES = 512;  // each line: one channel
  static constexpr int64_t MAX_DELAY = 384;        // samples (2 ms at 192 kHz)

  void assignDefaults() {
    percent = {};
    depth = {};
    depth_scale = {.in_low = 0, .in_high = 100, .out_low = 0, .out_high = 2, .exponent = 2};
    gain_scale = {.in_low = 0, .in_high = 2, .out_low = 0.7, .out_high = 1, .exponent = 1};
    linetilde_01 = ten_millisecond_ramp(0);
    slide_01 = {};
    gain_monitor = {};
    delay_monitor = {};
    scope_rotor = {};
    scope_control = {};
    left_bufferobj.setup(Names::LEFT_LINE, 1);
    right_bufferobj.setup(Names::RIGHT_LINE, 2);
    left_view = new Float64Buffer(left_bufferobj);
    right_view = new Float64Buffer(right_bufferobj);
    this->reserve_reports();
  }

  // The lines' start state, then the monitors and boxes with "setup" 1.
  void initializeObjects() {
    for (ops::DelayLine* line : {&delaytilde_01, &delaytilde_02}) {
      *line = {};
      line->max_delay = MAX_DELAY;
      line->mask = LINE_FRAMES - 1;
    }
    left_view->requestSize(LINE_FRAMES, 1);
    right_view->requestSize(LINE_FRAMES, 1);
    gain_monitor.mode = 1;
    delay_monitor.mode = 1;
    if (Names::PERCENT_BEFORE_GAIN_MONITOR)
      this->announceNumberBoxes(
          {Names::DELAY_MONITOR, Names::PERCENT, Names::GAIN_MONITOR, Names::DEPTH});
    else
      this->announceNumberBoxes(
          {Names::DELAY_MONITOR, Names::GAIN_MONITOR, Names::PERCENT, Names::DEPTH});
  }

  // Both lines' memory, zeroed when new, announced as references 1 and 2.
  void allocateDataRefs() {
    for (Float64BufferRef* view : {&left_view, &right_view}) {
      (*view)->allocateIfNeeded();
      DataRef& ref = *(*view)->ref;
      if (ref.requestedSize == 0) continue;
      if (ref.fresh) ref.clear();
      this->getEngine()->sendDataRefUpdated(ref.index);
    }
  }

  Index getNumDataRefs() const override { return 2; }
  DataRef* getDataRef(DataRefIndex index) override {
    if (index == 1) return &left_bufferobj;
    if (index == 2) return &right_bufferobj;
    return nullptr;
  }
  // A line whose memory the runner replaced is measured anew (frames, mask, positions).
  void processDataViewUpdate(DataRefIndex index, MillisecondTime time) override {
    this->updateTime(time);
    if (index == 1) rebind(left_view, delaytilde_01);
    if (index == 2) rebind(right_view, delaytilde_02);
  }

  void prepareToProcess(number rate, Index maxBlock, bool force) override {
    const bool changed =
        this->prepareBlockState(rate, maxBlock, this->zero_buffer, this->dummy_buffer, depth_ms,
                                gain, control, delay, sweep, wet_right, wet_left);
    if (!(changed || force || !prepared)) return;
    prepared = true;
    held_depth = {};
    // In this order: the runner hears of the right line (2) before the left (1), and of both
    // before the scopes' "setup" lists.
    gain_monitor.prepare(this->sampleRate);
    prepare_line(right_view, delaytilde_02);
    prepare_line(left_view, delaytilde_01);
    delay_monitor.prepare(this->sampleRate);
    this->prepare_scope(scope_control, Names::CONTROL_SCOPE);
    this->prepare_scope(scope_rotor, Names::ROTOR_SCOPE);
  }

  // Inputs left, right and the rotor phase; outputs left, right.
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override {
    const SampleValue* in[3];
    SampleValue* out[2];
    this->begin_block(inputs, numInputs, outputs, numOutputs, n, in, out);
    this->play_mapped_ramp(linetilde_01, depth_ms.data(), gain_scale, gain.data(), n, held_depth);
    sweep_delay(in[2], n);
    render_lines(in[0], in[1], out[0], out[1], n);
    report(in[2], n);
  }

  ops::SignalMonitor* monitor_of(MessageTag objectId) {
    if (objectId == Names::GAIN_MONITOR) return &gain_monitor;
    if (objectId == Names::DELAY_MONITOR) return &delay_monitor;
    return nullptr;
  }

  // Flanging% box: 0..100 % onto the depth 0..2 ms (square law).
  void percent_value_set(number v) {
    if (this->show(percent, Names::PERCENT, v)) depth_value_set(depth_scale.map(v));
  }
  // Depth box: the ramp's target, ms.
  void depth_value_set(number v) {
    if (this->show(depth, Names::DEPTH, v)) this->queue_ramp(linetilde_01, v);
  }

  ops::NumberBox percent;
  ops::NumberBox depth;
  static constexpr NumberBoxRow<Flanging> NUMBER_BOXES[] = {
      {Names::PERCENT, &Flanging::percent, &Flanging::percent_value_set},
      {Names::DEPTH, &Flanging::depth, &Flanging::depth_value_set},
  };

 private:
  // The lines' delay of each sample from the rotor phase half a turn on: the slide of its
  // triangle (the control), times the depth (ms), in samples.
  void sweep_delay(const double* phase, Index n) {
    double *s = control.data(), *ms = sweep.data(), *d = delay.data();
    const double* depth = depth_ms.data();
    ops::Slide slide = slide_01;  // a local copy stays in a register
    for (Index i = 0; i < n; ++i) s[i] = slide.step(ops::triangle(phase[i] + 0.5));
    slide_01 = slide;
    for (Index i = 0; i < n; ++i) {
      ms[i] = depth[i] * s[i];
      d[i] = this->sampleRate * ms[i] * 0.001;
    }
  }

  // Both lines with their delays, the right one first, each added to its input and lifted by
  // the gain.
  void render_lines(const double* left, const double* right, double* out_left, double* out_right,
                    Index n) {
    double *wl = wet_left.data(), *wr = wet_right.data();
    const double* g = gain.data();
    ops::delay_line_pair_block(delaytilde_02, delaytilde_01, right, left, delay.data(), wr, wl, n);
    for (Index i = 0; i < n; ++i) {
      const double r = g[i] * (wr[i] + right[i]);
      const double l = g[i] * (wl[i] + left[i]);
      out_right[i] = r;
      out_left[i] = l;
    }
  }

  void report(const double* phase, Index n) {
    this->report_ramp_end(n);
    if (n > 0)
      this->watch_signal(gain_monitor, Names::GAIN_MONITOR, CLOCK_MONITOR_A6EA6C67, gain[0], n);
    if (n > 0)
      this->watch_signal(delay_monitor, Names::DELAY_MONITOR, CLOCK_MONITOR_7D155AE8, sweep[0], n);
    this->watch_scope(scope_control, Names::CONTROL_SCOPE, control.data(), n);
    this->watch_shared_scope(scope_rotor, Names::ROTOR_SCOPE, phase, n);
    this->sampleCount += n;
  }

  // A line's set-up: 512 frames of its channel count (announced), cleared, no delay yet.
  void prepare_line(Float64BufferRef& view, ops::DelayLine& line) {
    line.max_delay = MAX_DELAY;
    line.current = -1;
    line.crossfade_length = 0;
    if (view->frames != LINE_FRAMES) view->setSize(LINE_FRAMES);
    this->getEngine()->sendDataRefUpdated(view->ref->index);
    line.bind(view->data, int64_t(view->frames));
    line.clear();
  }
  static void rebind(Float64BufferRef& view, ops::DelayLine& line) {
    view->reInit();
    line.bind(view->data, int64_t(view->frames));
  }

  ops::ScaleMap depth_scale, gain_scale;
  ops::Line linetilde_01;
  ops::Slide slide_01;
  ops::DelayLine delaytilde_01;      // left
  ops::DelayLine delaytilde_02;      // right
  ops::SignalMonitor gain_monitor;   // the gain
  ops::SignalMonitor delay_monitor;  // the delay, ms
  ops::ScopeMonitor scope_rotor, scope_control;
  DataRef left_bufferobj;
  DataRef right_bufferobj;
  Float64BufferRef left_view;
  Float64BufferRef right_view;
  SignalBuffer depth_ms, gain, control, delay, sweep;
  HeldRamp held_depth;               // what depth_ms and gain hold
  SignalBuffer wet_left, wet_right;  // the lines' outputs
  bool prepared = false;
};

using VORNSubpatcher_1071 = Flanging<FlangingLowNames>;
using VORNSubpatcher_1075 = Flanging<FlangingHighNames>;

}  // namespace VORN::rotary
