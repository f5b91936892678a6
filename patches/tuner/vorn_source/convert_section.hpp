// Section "Convert" of the tuner: smooths the detected frequency with a running median and
// turns it into the nearest note and its deviation in cents, and the detected amplitude into a
// velocity; each goes to the top patcher's outputs only when it changes.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "operators/ftom.hpp"
#include "operators/list_median.hpp"
#include "operators/number_box.hpp"
#include "operators/round.hpp"
#include "operators/saturate.hpp"
#include "operators/scale_map.hpp"
#include "operators/sliding_window.hpp"
#include "runtime/vorn.hpp"
#include "tuner_tags.hpp"

namespace VORN {

namespace tuner {

class VORNSubpatcher_1185 final : public SectionPatcher<VORNSubpatcher_1185> {
  friend SectionPatcher;

 public:
  // Longest median window. The smoothing parameter asks for at most 20 values; a "valin" to
  // the window box is limited to this so the store stays inline and bounded.
  static constexpr std::size_t MAX_WINDOW = 128;

  // No audio: the base's process keeps the section's time, offset and sample total in step
  // with the top.
  void prepareToProcess(number rate, Index maxBlock, bool) override {
    prepareBlockState(rate, maxBlock);
  }

  void initializeObjects() {
    announceNumberBoxes({OBJ_CONVERT_NUMBER_147, OBJ_CONVERT_NUMBER_12, OBJ_CONVERT_NUMBER_43,
                         OBJ_CONVERT_NUMBER_13, OBJ_CONVERT_NUMBER_27, OBJ_CONVERT_NUMBER_2,
                         OBJ_CONVERT_NUMBER_79, OBJ_CONVERT_NUMBER_116, OBJ_CONVERT_NUMBER_66,
                         OBJ_CONVERT_NUMBER_146, OBJ_CONVERT_NUMBER_141, OBJ_CONVERT_NUMBER_139,
                         OBJ_CONVERT_NUMBER_133});
  }

  // Inputs from the top patcher, at the top's current time.

  // Detected frequency (Hz).
  void pitch_input(number hz) {
    updateTime(getPatcher()->getPatcherTime());
    numberobj_01_value_set(hz);
  }
  // Detected amplitude.
  void amplitude_input(number amplitude) {
    updateTime(getPatcher()->getPatcherTime());
    numberobj_10_value_set(amplitude);
  }
  // Smoothing percentage: the window holds max(1, 0.2 * percent) values.
  void window_input(number percent) {
    updateTime(getPatcher()->getPatcherTime());
    window_percent = percent;
    window_length_set(window_factor * percent);
  }

 private:
  // Start values of the operators (initialize()).
  void assignDefaults() {
    numberobj_01 = {};
    number_obj_2 = {};
    numberobj_05 = {};
    numberobj_03 = {};
    numberobj_02 = {};
    numberobj_04 = {};
    numberobj_07 = {};
    numberobj_09 = {};
    number_obj_116 = {};
    numberobj_10 = {};
    number_obj_139 = {};
    number_obj_133 = {};
    numberobj_11 = {};
    gate_01_value = 0;
    window_length = 10;
    window_factor = 0.2;
    stream_01.clear();
    median_last = 0;
    ftom_01 = {};
    note_step = 1;
    note_last = 0;
    fraction_step = 0.01;
    fraction_last = 0;
    split_low = 0;
    split_high = 0.49;
    fraction_scale = {.in_low = 0.5, .in_high = 1, .out_low = -0.5, .out_high = 0, .exponent = 1};
    cents_factor = 100;
    velocity_factor = 127;
    velocity_last = 0;
  }

  // The top's time follows the section's before the top's output boxes take a value.
  vornmatic<EXTERNALENGINE>& top_at_current_time();
  void to_top_note(number note);
  void to_top_cents(number cents);
  void to_top_velocity(number velocity);

  // The window length N: at least 1 (a NaN counts as below), at most MAX_WINDOW values.
  void window_length_set(number w) {
    w = number_obj_2.set(w);
    if (!(w >= 1)) w = 1;
    if (w > double(MAX_WINDOW)) w = double(MAX_WINDOW);
    number_obj_2.value = w;
    getEngine()->sendNumMessage(TAG_VALOUT, OBJ_CONVERT_NUMBER_2, w, currentTime);
    window_length = w;
    stream_01.clear();
  }

  void numberobj_01_value_set(number hz) {
    hz = showNumber(numberobj_01, OBJ_CONVERT_NUMBER_147, hz);
    if (hz == gate_01_value) return;  // silence never enters the window
    const auto count = static_cast<std::size_t>(
        ops::saturate_to_int64(std::fabs(ops::round_half_away(window_length))));
    bool full = false;
    number median = 0;
    stream_01.push(hz, count, [&](std::span<const double> window) {
      median = ops::list_median(window, median_scratch);
      full = true;
    });
    if (!full) return;
    const bool changed = median != median_last;
    median_last = median;
    if (changed) numberobj_05_value_set(median);
  }

  void numberobj_05_value_set(number hz) {
    hz = showNumber(numberobj_05, OBJ_CONVERT_NUMBER_27, hz);
    if (const auto note = ftom_01.convert(hz)) numberobj_03_value_set(*note);
  }

  // Fractional MIDI note: its fraction goes to the cents path, its nearest note onwards.
  void numberobj_03_value_set(number m) {
    m = showNumber(numberobj_03, OBJ_CONVERT_NUMBER_43, m);
    const number fraction = ops::round_to_step(m - std::trunc(m), fraction_step);
    if (fraction != fraction_last) numberobj_07_value_set(fraction);
    fraction_last = fraction;
    numberobj_02_value_set(ops::round_to_step(m, note_step));
  }

  void numberobj_02_value_set(number note) {
    note = showNumber(numberobj_02, OBJ_CONVERT_NUMBER_12, note);
    if (note == note_last) return;
    numberobj_04_value_set(note);
    note_last = note;
  }

  void numberobj_04_value_set(number note) {
    note = showNumber(numberobj_04, OBJ_CONVERT_NUMBER_13, note);
    sendBangout(OBJ_CONVERT_BUTTON_100);
    to_top_note(note);
  }

  // Rounded fraction 0..1 to cents -50..+49: fractions above 0.49 count from the next note.
  void numberobj_07_value_set(number fraction) {
    fraction = showNumber(numberobj_07, OBJ_CONVERT_NUMBER_79, fraction);
    const number signed_fraction =
        fraction >= split_low && fraction <= split_high ? fraction : fraction_scale.map(fraction);
    numberobj_09_value_set(signed_fraction);
  }

  void numberobj_09_value_set(number signed_fraction) {
    signed_fraction = showNumber(numberobj_09, OBJ_CONVERT_NUMBER_66, signed_fraction);
    number_obj_116_value_set(cents_factor * signed_fraction);
  }

  void number_obj_116_value_set(number cents) {
    cents = showNumber(number_obj_116, OBJ_CONVERT_NUMBER_116, cents);
    sendBangout(OBJ_CONVERT_BUTTON_98);
    to_top_cents(cents);
  }

  // Amplitude to velocity 127 * sqrt(amplitude), passed on when it changes.
  void numberobj_10_value_set(number amplitude) {
    amplitude = showNumber(numberobj_10, OBJ_CONVERT_NUMBER_146, amplitude);
    number_obj_139_value_set(amplitude > 0 ? std::sqrt(amplitude) : 0);
  }

  void number_obj_139_value_set(number root) {
    root = showNumber(number_obj_139, OBJ_CONVERT_NUMBER_139, root);
    number_obj_133_value_set(velocity_factor * root);
  }

  void number_obj_133_value_set(number velocity) {
    velocity = showNumber(number_obj_133, OBJ_CONVERT_NUMBER_133, velocity);
    if (velocity == velocity_last) return;
    numberobj_11_value_set(velocity);
    velocity_last = velocity;
  }

  void numberobj_11_value_set(number velocity) {
    velocity = showNumber(numberobj_11, OBJ_CONVERT_NUMBER_141, velocity);
    sendBangout(OBJ_CONVERT_BUTTON_142);
    to_top_velocity(velocity);
  }

  ops::NumberBox numberobj_01;    // "Convert/number_obj-147": accepted frequency
  ops::NumberBox number_obj_2;    // "Convert/number_obj-2": window length
  ops::NumberBox numberobj_05;    // "Convert/number_obj-27": median frequency
  ops::NumberBox numberobj_03;    // "Convert/number_obj-43": fractional note
  ops::NumberBox numberobj_02;    // "Convert/number_obj-12": nearest note
  ops::NumberBox numberobj_04;    // "Convert/number_obj-13": changed note
  ops::NumberBox numberobj_07;    // "Convert/number_obj-79": rounded fraction
  ops::NumberBox numberobj_09;    // "Convert/number_obj-66": signed fraction
  ops::NumberBox number_obj_116;  // "Convert/number_obj-116": cents
  ops::NumberBox numberobj_10;    // "Convert/number_obj-146": amplitude
  ops::NumberBox number_obj_139;  // "Convert/number_obj-139": square root of the amplitude
  ops::NumberBox number_obj_133;  // "Convert/number_obj-133": velocity
  ops::NumberBox numberobj_11;    // "Convert/number_obj-141": changed velocity

  number gate_01_value = 0;  // the value kept out of the window (silence)
  number window_percent = 0;
  number window_length = 10;  // N, 1..MAX_WINDOW
  number window_factor = 0.2;
  ops::SlidingWindow<MAX_WINDOW> stream_01;
  std::array<double, MAX_WINDOW> median_scratch{};
  number median_last = 0;
  ops::Ftom ftom_01;
  number note_step = 1;
  number note_last = 0;
  number fraction_step = 0.01;
  number fraction_last = 0;
  number split_low = 0;
  number split_high = 0.49;
  ops::ScaleMap fraction_scale;
  number cents_factor = 100;
  number velocity_factor = 127;
  number velocity_last = 0;

 public:
  static constexpr NumberBoxRow<VORNSubpatcher_1185> NUMBER_BOXES[] = {
      {OBJ_CONVERT_NUMBER_147, &VORNSubpatcher_1185::numberobj_01,
       &VORNSubpatcher_1185::numberobj_01_value_set},
      {OBJ_CONVERT_NUMBER_2, &VORNSubpatcher_1185::number_obj_2,
       &VORNSubpatcher_1185::window_length_set},
      {OBJ_CONVERT_NUMBER_27, &VORNSubpatcher_1185::numberobj_05,
       &VORNSubpatcher_1185::numberobj_05_value_set},
      {OBJ_CONVERT_NUMBER_43, &VORNSubpatcher_1185::numberobj_03,
       &VORNSubpatcher_1185::numberobj_03_value_set},
      {OBJ_CONVERT_NUMBER_12, &VORNSubpatcher_1185::numberobj_02,
       &VORNSubpatcher_1185::numberobj_02_value_set},
      {OBJ_CONVERT_NUMBER_13, &VORNSubpatcher_1185::numberobj_04,
       &VORNSubpatcher_1185::numberobj_04_value_set},
      {OBJ_CONVERT_NUMBER_79, &VORNSubpatcher_1185::numberobj_07,
       &VORNSubpatcher_1185::numberobj_07_value_set},
      {OBJ_CONVERT_NUMBER_66, &VORNSubpatcher_1185::numberobj_09,
       &VORNSubpatcher_1185::numberobj_09_value_set},
      {OBJ_CONVERT_NUMBER_116, &VORNSubpatcher_1185::number_obj_116,
       &VORNSubpatcher_1185::number_obj_116_value_set},
      {OBJ_CONVERT_NUMBER_146, &VORNSubpatcher_1185::numberobj_10,
       &VORNSubpatcher_1185::numberobj_10_value_set},
      {OBJ_CONVERT_NUMBER_139, &VORNSubpatcher_1185::number_obj_139,
       &VORNSubpatcher_1185::number_obj_139_value_set},
      {OBJ_CONVERT_NUMBER_133, &VORNSubpatcher_1185::number_obj_133,
       &VORNSubpatcher_1185::number_obj_133_value_set},
      {OBJ_CONVERT_NUMBER_141, &VORNSubpatcher_1185::numberobj_11,
       &VORNSubpatcher_1185::numberobj_11_value_set},
  };
  static constexpr ButtonRow<VORNSubpatcher_1185> BUTTONS[] = {
      {OBJ_CONVERT_BUTTON_100}, {OBJ_CONVERT_BUTTON_98}, {OBJ_CONVERT_BUTTON_142}};
  static constexpr const auto& TAGS = CONVERT_TAGS;
};

}  // namespace tuner
}  // namespace VORN
