// Two doubles side by side in one vector register (GCC's vector extension): each operation
// acts on both lanes alike, with the rounding of the scalar operation, so that two channels'
// filters run as one while each lane computes exactly what the single filter does.
#pragma once

#include <cstring>

namespace ops {

using Lanes = double __attribute__((vector_size(16)));
// The result of comparing Lanes: all bits set in a lane where the comparison holds.
using LaneMask = long long __attribute__((vector_size(16)));

// True when each of the n values x[i] is v (a NaN never is): the lanes that differ are gathered
// in four masks without a branch, then looked at once. Written with Lanes so that code built
// for any processor (where the compiler vectorises little on its own) checks two at a time.
inline bool all_equal(const double* x, long n, double v) {
  const Lanes value = {v, v};
  LaneMask differ0 = {0, 0}, differ1 = {0, 0}, differ2 = {0, 0}, differ3 = {0, 0};
  long i = 0;
  for (; i + 8 <= n; i += 8) {
    Lanes x0, x1, x2, x3;
    std::memcpy(&x0, x + i, sizeof x0);
    std::memcpy(&x1, x + i + 2, sizeof x1);
    std::memcpy(&x2, x + i + 4, sizeof x2);
    std::memcpy(&x3, x + i + 6, sizeof x3);
    differ0 |= x0 != value;
    differ1 |= x1 != value;
    differ2 |= x2 != value;
    differ3 |= x3 != value;
  }
  const LaneMask differ = differ0 | differ1 | differ2 | differ3;
  long long any = differ[0] | differ[1];
  for (; i < n; ++i) any |= !(x[i] == v);
  return any == 0;
}

// n copies of v, two a store.
inline void fill(double* y, long n, double v) {
  const Lanes value = {v, v};
  long i = 0;
  for (; i + 2 <= n; i += 2) std::memcpy(y + i, &value, sizeof value);
  if (i < n) y[i] = v;
}

// The state of a second-order section (inputs x1, x2 and outputs y1, y2 back) of two channels
// side by side, for the Pair of two single sections of a type with the same four members.
template <class Pair>
struct SectionLanes {
  Lanes x1 = {0, 0}, x2 = {0, 0}, y1 = {0, 0}, y2 = {0, 0};

  // The pair of the states of two single sections, and back.
  template <class Single>
  static Pair of(const Single& first, const Single& second) {
    Pair pair;
    pair.x1 = Lanes{first.x1, second.x1};
    pair.x2 = Lanes{first.x2, second.x2};
    pair.y1 = Lanes{first.y1, second.y1};
    pair.y2 = Lanes{first.y2, second.y2};
    return pair;
  }
  template <class Single>
  void keep(Single& first, Single& second) const {
    first.x1 = x1[0], first.x2 = x2[0], first.y1 = y1[0], first.y2 = y2[0];
    second.x1 = x1[1], second.x2 = x2[1], second.y1 = y1[1], second.y2 = y2[1];
  }
};

}  // namespace ops
