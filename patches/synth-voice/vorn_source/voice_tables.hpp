// The voice's tables: parameter curves, the setter order (presets and controller bindings),
// the controller bindings, the outports and the tag texts.
#pragma once

#include <cmath>

#include "operators/portable_exp2.hpp"
#include "runtime/vorn.hpp"

namespace VORN::synth {

// Power curve: value = min + (max - min) n^e; tiny ratios are raised to 1e-10 both ways.
inline constexpr ParameterCurve POWER = {
    [](const ParameterSpec& s, ParameterValue v) -> ParameterValue {
      if (std::isnan(v)) return v;
      if (v < s.min) return 0;
      double x = v > s.max ? 1 : (v - s.min) / (s.max - s.min);
      if (x == 0) return 0;
      if (x <= 1e-10) x = 1e-10;
      return std::exp(std::log(x) / s.exponent);
    },
    [](const ParameterSpec& s, ParameterValue n) -> ParameterValue {
      if (std::isnan(n)) return n;
      n = n < 0 ? 0 : (n > 1 ? 1 : n);
      if (n == 0) return s.min;
      return s.min + (s.max - s.min) * std::exp(std::log(std::fmax(n, 1e-10)) * s.exponent);
    }};

// filter_freq: ten octaves up from 20 Hz, n = log2(v / 20) / 10 (20480 Hz at 1, which the
// setter limits to 20000).
inline constexpr ParameterCurve OCTAVE = {
    [](const ParameterSpec&, ParameterValue v) -> ParameterValue {
      if (std::isnan(v)) return v;
      const double x = v / 20;
      if (x <= 1e-10) return 0;
      const double n = (std::log(x) / 0.6931471805599453) / 10;
      return n <= 0 ? 0 : (n >= 1 ? 1 : n);
    },
    [](const ParameterSpec&, ParameterValue n) -> ParameterValue {
      if (std::isnan(n)) return n;
      n = n < 0 ? 0 : (n > 1 ? 1 : n);
      const double v = 20 * ops::portable_exp2(10 * n);
      return std::isfinite(v) ? v : 0;
    }};

// lfo_shape: four steps of a third (the double nearest 1/3), halves away from zero.
inline constexpr double THIRD = 0.3333333333333333;
inline constexpr ParameterCurve STEPPED = {
    [](const ParameterSpec&, ParameterValue v) -> ParameterValue {
      if (std::isnan(v)) return v;
      v = v < 0 ? 0 : (v > 3 ? 3 : v);
      return VORN_Math::vorn_fround((v / 3) / THIRD) * THIRD;
    },
    [](const ParameterSpec&, ParameterValue n) -> ParameterValue {
      if (std::isnan(n)) return n;
      n = n < 0 ? 0 : (n > 1 ? 1 : n);
      return VORN_Math::vorn_fround(n / THIRD) * THIRD * 3;
    }};

// A table row with a curve of its own.
constexpr ParameterSpec curved(ParameterSpec spec, const ParameterCurve* curve) {
  spec.curve = curve;
  return spec;
}
constexpr ParameterSpec power(const char* id, double min, double max, double initial, double e) {
  return curved({id, min, max, initial, e}, &POWER);
}

inline const char* LFO_SHAPES[] = {"sin", "saw_down", "square", "sample_hold"};
inline constexpr ParameterSpec FILTER_FREQ = curved({"filter_freq", 20, 20000, 3000}, &OCTAVE);
inline constexpr ParameterSpec LFO_SHAPE =
    curved({"lfo_shape", 0, 3, 0, 1, 4, LFO_SHAPES}, &STEPPED);

// Parameter indices in the order of the generated setters param_01 .. param_30: the order of
// both preset directions and of the controller bindings.
inline constexpr ParameterIndex SETTER_ORDER[] = {8,  25, 28, 1,  9,  29, 10, 26, 11, 0,
                                                  2,  3,  27, 12, 13, 14, 15, 4,  5,  6,
                                                  24, 19, 7,  16, 17, 18, 20, 21, 22, 23};

// Controller 0 on any channel sets every parameter but glide_time, in setter order.
inline constexpr ControlChange CONTROL_CHANGES[] = {
    {0, -1, 8},  {0, -1, 25}, {0, -1, 1},  {0, -1, 9},  {0, -1, 29}, {0, -1, 10},
    {0, -1, 26}, {0, -1, 11}, {0, -1, 0},  {0, -1, 2},  {0, -1, 3},  {0, -1, 27},
    {0, -1, 12}, {0, -1, 13}, {0, -1, 14}, {0, -1, 15}, {0, -1, 4},  {0, -1, 5},
    {0, -1, 6},  {0, -1, 24}, {0, -1, 19}, {0, -1, 7},  {0, -1, 16}, {0, -1, 17},
    {0, -1, 18}, {0, -1, 20}, {0, -1, 21}, {0, -1, 22}, {0, -1, 23}};

inline constexpr MessageInfo MESSAGES[] = {{"oscillator_pulse_width_modulated", Outport},
                                           {"oscillator_pitch_offset_modulated", Outport},
                                           {"filter_frequency_modulated", Outport},
                                           {"amplitude_modulated", Outport},
                                           {"lfo_phase_modulated", Outport},
                                           {"lfo_frequency_modulated", Outport}};

inline constexpr TagEntry TOP_TAGS[] = {
    {sdbm("oscillator_pulse_width_modulated"), "oscillator_pulse_width_modulated"},
    {sdbm("oscillator_pitch_offset_modulated"), "oscillator_pitch_offset_modulated"},
    {sdbm("filter_frequency_modulated"), "filter_frequency_modulated"},
    {sdbm("amplitude_modulated"), "amplitude_modulated"},
    {sdbm("lfo_phase_modulated"), "lfo_phase_modulated"},
    {sdbm("lfo_frequency_modulated"), "lfo_frequency_modulated"},
    {sdbm("startupbang"), "startupbang"},
    {sdbm("nyquist-clamp/loadbang_obj-50"), "nyquist-clamp/loadbang_obj-50"},
    {sdbm("nyquist-clamp[1]/loadbang_obj-50"), "nyquist-clamp[1]/loadbang_obj-50"},
    {sdbm("nyquist-clamp[2]/loadbang_obj-50"), "nyquist-clamp[2]/loadbang_obj-50"}};

}  // namespace VORN::synth
