// Two doubles side by side in one vector register (GCC's vector extension): each operation
// acts on both lanes alike, with the rounding of the scalar operation, so that two channels'
// filters run as one while each lane computes exactly what the single filter does.
#pragma once

namespace ops {

using Lanes = double __attribute__((vector_size(16)));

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
