// Frequency to MIDI note: 69 + 12 * log2(f / reference), for frequencies above 0 Hz.
#pragma once

#include <cmath>
#include <optional>

namespace ops {

struct Ftom {
  double reference = 440;  // Hz of note 69

  // The fractional note of f, or nothing for f <= 0 (and for NaN). A repeated input with the
  // same reference gives the remembered result.
  std::optional<double> convert(double f) {
    if (!(f > 0)) return std::nullopt;
    if (!(cached && f == last_input && reference == last_reference)) {
      last_input = f;
      last_reference = reference;
      last_result = 69 + 17.31234050465299 * std::log(f / reference);
      cached = true;
    }
    return last_result;
  }

 private:
  bool cached = false;
  double last_input = 0;
  double last_reference = 0;
  double last_result = 0;
};

}  // namespace ops
