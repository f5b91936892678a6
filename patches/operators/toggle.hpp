// Toggle: any non-zero value switches it on (1), zero switches it off (0).
#pragma once

namespace ops {

struct Toggle {
  double value = 0;

  double set(double v) {
    value = v != 0 ? 1.0 : 0.0;
    return value;
  }
};

}  // namespace ops
