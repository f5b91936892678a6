// Parameter tables of generated classes: the ParameterInfo record, the normalization of the
// default mapping (linear, power curve, stepped) and range clamping.
#pragma once

#include <cmath>
#include <cstdint>

#include "runtime/interfaces.hpp"
#include "runtime/math.hpp"

namespace VORN {

struct ParameterSpec;

// A normalization of a parameter's own (a patch may map a parameter other than by the default
// curve): value to [0, 1] and back. A NaN passes through both.
struct ParameterCurve {
  ParameterValue (*toNormalized)(const ParameterSpec&, ParameterValue value);
  ParameterValue (*fromNormalized)(const ParameterSpec&, ParameterValue normalized);
};

// One row of a class's parameter table. The name and the id are the same text.
struct ParameterSpec {
  const char* id;
  double min;
  double max;
  double initialValue;
  double exponent = 1;                // curve of normalization, 1 = linear
  std::int32_t steps = 0;             // 0 continuous, else the number of discrete values
  const char** enumValues = nullptr;  // value texts of an enumerated parameter
  const char* displayName = "";
  const char* unit = "";
  const ParameterCurve* curve = nullptr;  // null: the default mapping below
};

// The name or id of row index of a table of count rows; "bogus" past the end.
inline ConstCharPointer parameterIdOf(const ParameterSpec* table, Index count,
                                      ParameterIndex index) {
  return index < count ? table[index].id : "bogus";
}

// Fills info as the runner expects (kind 0, mode 2, flags 0 1 1 1 1, signal index -1);
// enumValues is written only for an enumerated parameter.
inline void fillParameterInfo(const ParameterSpec& spec, ParameterInfo* info) {
  info->kind = 0;
  info->mode = 2;
  info->min = spec.min;
  info->max = spec.max;
  info->initialValue = spec.initialValue;
  info->exponent = spec.exponent;
  info->steps = spec.steps;
  info->flags[0] = 0;
  for (int i = 1; i < 5; ++i) info->flags[i] = 1;
  if (spec.enumValues) info->enumValues = spec.enumValues;
  info->displayName = spec.displayName;
  info->unit = spec.unit;
  info->signalIndex = -1;
}

// The value clamped to [min, max].
inline ParameterValue constrainToRange(const ParameterSpec& spec, ParameterValue value) {
  if (value < spec.min) return spec.min;
  if (value > spec.max) return spec.max;
  return value;
}

// Normalized in [0, 1] to a value: clamp, snap a stepped parameter to the nearest of its
// steps (halves away from zero), apply the curve exponent, then min + v * (max - min). A NaN
// stays NaN, so that the setter it reaches keeps the old value.
inline ParameterValue valueFromNormalized(const ParameterSpec& spec, ParameterValue normalized) {
  if (spec.curve) return spec.curve->fromNormalized(spec, normalized);
  if (std::isnan(normalized)) return normalized;
  double v = normalized < 0 ? 0 : (normalized > 1 ? 1 : normalized);
  if (spec.steps > 1) {
    const double divisions = spec.steps - 1;
    v = VORN_Math::vorn_fround(v * divisions) / divisions;
  }
  if (spec.exponent != 1 && v != 0) v = std::exp(spec.exponent * std::log(std::fmax(v, 1e-10)));
  return spec.min + v * (spec.max - spec.min);
}

// The inverse of valueFromNormalized: the value clamped to [min, max] mapped back into [0, 1].
// A NaN stays NaN.
inline ParameterValue normalizedFromValue(const ParameterSpec& spec, ParameterValue value) {
  if (spec.curve) return spec.curve->toNormalized(spec, value);
  if (std::isnan(value)) return value;
  const double range = spec.max - spec.min;
  if (!(range > 0)) return 0;
  double v = (constrainToRange(spec, value) - spec.min) / range;
  if (spec.exponent != 1 && v != 0) v = std::exp(std::log(v) / spec.exponent);
  if (spec.steps > 1) {
    const double divisions = spec.steps - 1;
    v = VORN_Math::vorn_fround(v * divisions) / divisions;
  }
  return v;
}

}  // namespace VORN
