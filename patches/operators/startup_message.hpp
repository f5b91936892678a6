// Start-up message: a stored list whose first element is sent once at start-up (its clock
// event) or again on a "startupbang".
#pragma once

#include <cstddef>

namespace ops {

struct StartupMessage {
  static constexpr std::size_t CAPACITY = 4;

  double values[CAPACITY] = {};
  std::size_t length = 0;

  static StartupMessage of(double value) {
    StartupMessage m;
    m.values[0] = value;
    m.length = 1;
    return m;
  }

  // What the message sends: its first element, 0 for an empty list.
  double first() const { return length > 0 ? values[0] : 0.0; }
};

}  // namespace ops
