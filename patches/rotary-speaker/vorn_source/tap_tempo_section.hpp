// TapTempo: taps on the "tap-tempo" inport set the rotor rate. Each second accepted interval
// (0..2000 ms since the tap before) gives a rate from the mean of the last two, times the
// "tap-mult" multiplier, and restarts the rotor phase at the tap's sample.
#pragma once

#include <cmath>

#include "operators/list_median.hpp"
#include "operators/scale_map.hpp"
#include "section.hpp"

namespace VORN::rotary {

// Top is the patcher holding the section: it takes the tapped rate (tap_rate) and the phase
// reset (tap_phase), each at the section's time.
template <class Top>
class VORNSubpatcher_1070 : public Section<VORNSubpatcher_1070<Top>> {
  using Self = VORNSubpatcher_1070;

 public:
  static constexpr MessageTag OBJ_INTERVAL = sdbm("TapTempo/number_obj-6");
  static constexpr MessageTag OBJ_RATE_PERCENT = sdbm("TapTempo/number_obj-17");
  static constexpr MessageTag OBJ_FREQUENCY = sdbm("TapTempo/number_obj-19");
  static constexpr MessageTag OBJ_MEDIAN = sdbm("TapTempo/number_obj-64");
  static constexpr MessageTag OBJ_MULTIPLIER = sdbm("TapTempo/number_obj-70");
  static constexpr MessageTag OBJ_PERIOD = sdbm("TapTempo/number_obj-75");
  static constexpr MessageTag OBJ_PHASE_MESSAGE = sdbm("TapTempo/message_obj-7");
  static constexpr MessageTag OBJ_TAP = sdbm("TapTempo/button_obj-3");
  static constexpr MessageTag OBJ_RATE_SET = sdbm("TapTempo/button_obj-35");
  static constexpr MessageTag OBJ_RESET = sdbm("TapTempo/button_obj-52");
  static constexpr MessageTag TAG_TAP_TEMPO = sdbm("tap-tempo");
  static constexpr MessageTag TAG_TAP_MULT = sdbm("tap-mult");
  static constexpr MessageTag TAG_LISTIN = sdbm("listin");
  static constexpr MessageTag TAG_LISTOUT = sdbm("listout");
  static constexpr TagEntry TAGS[] = {
      {TAG_TAP_TEMPO, "tap-tempo"},
      {TAG_TAP_MULT, "tap-mult"},
      {TAG_LISTIN, "listin"},
      {TAG_LISTOUT, "listout"},
      {TAG_BANGIN, "bangin"},
      {TAG_BANGOUT, "bangout"},
      {OBJ_INTERVAL, "TapTempo/number_obj-6"},
      {OBJ_RATE_PERCENT, "TapTempo/number_obj-17"},
      {OBJ_FREQUENCY, "TapTempo/number_obj-19"},
      {OBJ_MEDIAN, "TapTempo/number_obj-64"},
      {OBJ_MULTIPLIER, "TapTempo/number_obj-70"},
      {OBJ_PERIOD, "TapTempo/number_obj-75"},
      {OBJ_PHASE_MESSAGE, "TapTempo/message_obj-7"},
      {OBJ_TAP, "TapTempo/button_obj-3"},
      {OBJ_RATE_SET, "TapTempo/button_obj-35"},
      {OBJ_RESET, "TapTempo/button_obj-52"},
      {TAG_VALOUT, "valout"},
      {TAG_VALIN, "valin"},
      {TAG_FORMAT, "format"},
      {TAG_SETUP, "setup"},
  };
  static constexpr double MAX_INTERVAL_MS = 2000;
  static constexpr std::size_t GROUP = 2;  // intervals per rate

  void assignDefaults() {
    for (ops::NumberBox* box :
         {&numberobj_18, &numberobj_19, &numberobj_20, &numberobj_21, &numberobj_22, &numberobj_23})
      *box = {};
    last_tap_ms = 0;
    pending_count = 0;
    multiplier = 1;
    rate_scale = {.in_low = 0.125, .in_high = 16, .out_low = 0, .out_high = 100, .exponent = 0.5};
    phase_message.length = 0;
    phase_message.push(0);
  }

  // The five boxes, the phase message's "listout", then the multiplier box.
  void initializeObjects() {
    this->announceNumberBoxes(
        {OBJ_PERIOD, OBJ_MEDIAN, OBJ_FREQUENCY, OBJ_RATE_PERCENT, OBJ_INTERVAL});
    this->getEngine()->sendListMessage(TAG_LISTOUT, OBJ_PHASE_MESSAGE, phase_message,
                                       this->currentTime);
    this->announceNumberBoxes({OBJ_MULTIPLIER});
  }

  void prepareToProcess(number rate, Index maxBlock, bool) override {
    this->prepareBlockState(rate, maxBlock, this->zero_buffer, this->dummy_buffer);
  }

  // No audio: the block only moves the section's clock.
  void process(ConstSampleArray, Index, SampleArray, Index, Index n) override {
    this->vectorSize = n;
    this->updateTime(this->getEngine()->getCurrentTime());
    this->sampleCount += n;
  }

  void processBangMessage(MessageTag tag, MessageTag objectId, MillisecondTime time) override {
    this->updateTime(time);
    if (tag == TAG_TAP_TEMPO) button_02_bangval_bang();
    if (tag == TAG_TAP_MULT) multiplier_bang();
    if (tag == TAG_LISTIN && objectId == OBJ_PHASE_MESSAGE && phase_message.length > 0)
      eventoutlet_02_in1_list_set(phase_message);
    if (tag != TAG_BANGIN) return;
    if (objectId == OBJ_TAP) button_02_bangval_bang();
    if (objectId == OBJ_RESET) reset();
    if (objectId == OBJ_RATE_SET) bangout(OBJ_RATE_SET);
  }
  void processNumMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                         number payload) override {
    Section<Self>::processNumMessage(tag, objectId, time, payload);
    if (tag == TAG_TAP_TEMPO) button_02_bangval_bang();
    if (tag == TAG_TAP_MULT) numberobj_23_value_set(payload);
    if (tag == TAG_LISTIN && objectId == OBJ_PHASE_MESSAGE) {
      const list one(payload);
      set_phase_message(one);
    }
  }
  void processListMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                          const list& payload) override {
    this->updateTime(time);
    if (tag == TAG_TAP_TEMPO) button_02_bangval_bang();
    if (tag == TAG_TAP_MULT) numberobj_23_value_set(payload.length > 0 ? payload[0] : 0);
    if (tag == TAG_LISTIN && objectId == OBJ_PHASE_MESSAGE) set_phase_message(payload);
  }

  // A tap: an interval of 0..2000 ms since the last tap counts, a longer (or negative) one
  // starts over.
  void button_02_bangval_bang() {
    const MillisecondTime now = this->currentTime;
    if (!std::isfinite(now)) return;
    bangout(OBJ_TAP);
    const double interval = now - last_tap_ms;
    if (interval >= 0 && interval <= MAX_INTERVAL_MS) {
      numberobj_22_value_set(interval);
    } else {
      reset();
    }
    last_tap_ms = now;
  }

  // Interval box: each full group of intervals gives a rate from its median.
  void numberobj_22_value_set(number v) {
    if (!this->show(numberobj_22, OBJ_INTERVAL, v)) return;
    pending[pending_count++] = v;
    if (pending_count < GROUP) return;
    double scratch[GROUP];
    const double median = ops::list_median(std::span<const double>(pending, GROUP), scratch);
    pending_count = 0;
    numberobj_19_value_set(median);
    bangout(OBJ_RATE_SET);
  }
  // Median box: the period (times the multiplier) and its frequency.
  void numberobj_19_value_set(number m) {
    if (this->show(numberobj_19, OBJ_MEDIAN, m)) period_value_set(m * multiplier);
  }
  // Period box, ms.
  void period_value_set(number period) {
    if (this->show(numberobj_18, OBJ_PERIOD, period))
      numberobj_20_value_set(period == 0 ? 0 : 1000 / period);
  }
  // Frequency box: clipped to 0.125..16 Hz and mapped back to the rate in percent.
  void numberobj_20_value_set(number f) {
    if (!this->show(numberobj_20, OBJ_FREQUENCY, f)) return;
    f = f > 16 ? 16 : (f < 0.125 ? 0.125 : f);
    numberobj_21_value_set(rate_scale.map(f));
  }
  // Rate box: the rotor rate in percent, set on the patcher; then the phase restarts.
  void numberobj_21_value_set(number rate) {
    if (!this->show(numberobj_21, OBJ_RATE_PERCENT, rate)) return;
    this->template parentAs<Top>()->tap_rate(this->currentTime, rate);
    if (phase_message.length > 0) eventoutlet_02_in1_list_set(phase_message);
  }
  // Multiplier box: the factor of the tapped period.
  void numberobj_23_value_set(number v) {
    if (this->show(numberobj_23, OBJ_MULTIPLIER, v)) multiplier = v;
  }
  // A bang to the multiplier box: what it holds (as its format shows it) becomes the factor
  // again; the box keeps its value.
  void multiplier_bang() {
    multiplier = numberobj_23.shown();
    this->getEngine()->sendNumMessage(TAG_VALOUT, OBJ_MULTIPLIER, multiplier, this->currentTime);
  }
  // The rotor phase restarts at the list's first value (0 for an empty list; a negative one
  // restarts nothing).
  void eventoutlet_02_in1_list_set(const list& phase) {
    this->template parentAs<Top>()->tap_phase(this->currentTime,
                                              phase.length > 0 ? phase.values[0] : 0);
  }

  ops::NumberBox numberobj_18;  // period, ms
  ops::NumberBox numberobj_19;  // median interval, ms
  ops::NumberBox numberobj_20;  // frequency, Hz
  ops::NumberBox numberobj_21;  // rate, %
  ops::NumberBox numberobj_22;  // interval, ms
  ops::NumberBox numberobj_23;  // multiplier
  static constexpr NumberBoxRow<Self> NUMBER_BOXES[] = {
      {OBJ_PERIOD, &Self::numberobj_18, &Self::period_value_set},
      {OBJ_MEDIAN, &Self::numberobj_19, &Self::numberobj_19_value_set},
      {OBJ_FREQUENCY, &Self::numberobj_20, &Self::numberobj_20_value_set},
      {OBJ_RATE_PERCENT, &Self::numberobj_21, &Self::numberobj_21_value_set},
      {OBJ_INTERVAL, &Self::numberobj_22, &Self::numberobj_22_value_set},
      {OBJ_MULTIPLIER, &Self::numberobj_23, &Self::numberobj_23_value_set},
  };

 private:
  void bangout(MessageTag objectId) {
    this->getEngine()->sendBangMessage(TAG_BANGOUT, objectId, this->currentTime);
  }
  // "bangout" of the reset button; the unpaired interval is dropped.
  void reset() {
    bangout(OBJ_RESET);
    pending_count = 0;
  }
  // The phase message takes the whole list and sends it on.
  void set_phase_message(const list& content) {
    phase_message.length = 0;
    for (std::size_t i = 0; i < content.length; ++i) phase_message.push(content.values[i]);
    this->getEngine()->sendListMessage(TAG_LISTOUT, OBJ_PHASE_MESSAGE, phase_message,
                                       this->currentTime);
  }

  MillisecondTime last_tap_ms = 0;
  double pending[GROUP] = {};
  std::size_t pending_count = 0;
  number multiplier = 1;
  ops::ScaleMap rate_scale;  // 0.125..16 Hz onto 0..100 %
  list phase_message;        // "TapTempo/message_obj-7": the phase a new rate restarts at
};

}  // namespace VORN::rotary
