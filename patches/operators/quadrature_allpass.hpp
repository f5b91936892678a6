// Quadrature network: two chains of three second-order all-passes whose outputs H and Q stay
// about 90 degrees apart over the audio band (for single-sideband frequency shifting).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace ops {

struct QuadratureAllpass {
  // y = a x[n] + b x[n-1] + x[n-2] - b y[n-1] - a y[n-2]
  struct Section {
    double a, b;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    double process(double x) {
      const double y = a * x + b * x1 + x2 - b * y1 - a * y2;
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = y;
      return y;
    }
  };

  Section first[3] = {{0.993392295379985, -1.99338779183018},
                      {0.887299159297928, -1.88514806717204},
                      {0.0536993765792374, -0.75714576848209}};
  Section second[3] = {{0.9855313382235, -1.98549972415061},
                       {0.786712815028413, -1.77856079622493},
                       {-0.217311176123061, 0.055905451294768}};

  void clear() {
    for (Section* chain : {first, second})
      for (int k = 0; k < 3; ++k) chain[k].x1 = chain[k].x2 = chain[k].y1 = chain[k].y2 = 0;
  }

  // True when every state is +0: then an input of +0 gives +0 on both outputs and leaves every
  // state +0, whatever the coefficients' signs.
  // +0 is the one double with no bit set: the states' bits ORed, without a branch.
  bool at_rest() const {
    std::uint64_t bits = 0;
    for (const Section* chain : {first, second})
      for (int k = 0; k < 3; ++k)
        for (double v : {chain[k].x1, chain[k].x2, chain[k].y1, chain[k].y2})
          bits |= std::bit_cast<std::uint64_t>(v);
    return bits == 0;
  }

  // The in-phase and quadrature outputs of x; a non-finite x enters as 0.
  void process(double x, double& h, double& q) {
    if (!std::isfinite(x)) x = 0;
    h = first[2].process(first[1].process(first[0].process(x)));
    q = second[2].process(second[1].process(second[0].process(x)));
  }
};

}  // namespace ops
