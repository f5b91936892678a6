// Edge detector: tells rises (0 to non-zero) and falls (1 to 0) of a gate signal.
#pragma once

namespace ops {

enum class Edge { None, Rise, Fall };

struct EdgeDetector {
  double previous = 0;

  Edge process(double x) {
    if (previous == 1 && x == 0) {
      previous = 0;
      return Edge::Fall;
    }
    if (previous != 1 && x != 0) {
      previous = 1;
      return Edge::Rise;
    }
    return Edge::None;
  }
};

}  // namespace ops
