// Two doubles side by side in one vector register (GCC's vector extension): each operation
// acts on both lanes alike, with the rounding of the scalar operation, so that two channels'
// filters run as one while each lane computes exactly what the single filter does.
#pragma once

namespace ops {

using Lanes = double __attribute__((vector_size(16)));

}  // namespace ops
