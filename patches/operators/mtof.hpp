// Note number to frequency, equal temperament with note 69 at the base frequency, with a
// one-entry cache: a steady note costs one comparison per sample.
#pragma once

#include <cmath>

namespace ops {

struct Mtof {
  double base_hz = 440;
  double last_note = 0;
  double last_base = 0;
  double last_hz = 0;

  double convert(double note) {
    if (note != last_note || base_hz != last_base) {
      last_note = note;
      last_base = base_hz;
      // 0.057762265: ln 2 / 12 to nine decimals, as the tuning table is filled with it.
      last_hz = std::exp((note - 69) * 0.057762265) * base_hz;
    }
    return last_hz;
  }
};

}  // namespace ops
