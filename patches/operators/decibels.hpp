// Decibels to amplitude: 10^(db / 20), as 10^(db * 0.05).
#pragma once

#include <cmath>

namespace ops {

inline double db_to_amplitude(double db) {
  return std::pow(10.0, db * 0.05);
}

}  // namespace ops
