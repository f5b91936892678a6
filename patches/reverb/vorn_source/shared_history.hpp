// One history for two lines that take the same samples: the later line reads the ring of a
// first line that writes them earlier in each block, instead of writing them again to its own.
#pragma once

#include <algorithm>
#include <cstring>

#include "operators/delay_line.hpp"
#include "runtime/types.hpp"

namespace VORN::reverb {

// Two lines whose rings and positions match slot for slot (the limits of their reads may
// differ: each reads with its own).
inline bool rings_in_step(const ops::DelayLine& a, const ops::DelayLine& b) {
  return a.write == b.write && a.previous_write == b.previous_write && a.frames == b.frames &&
         a.kept_mask == b.kept_mask && a.ring != nullptr && b.ring != nullptr;
}

// Two lines in step whose rings hold the same samples.
inline bool same_history(const ops::DelayLine& a, const ops::DelayLine& b) {
  return rings_in_step(a, b) && std::memcmp(a.ring, b.ring, a.kept_frames() * sizeof(double)) == 0;
}

// True when the first line's n writes, all made before `later` reads its block of n, leave every
// slot it reads as it was: its longest read, n - 1 frames into the block, stays behind the slot
// of the first write a ring ago.
inline bool reads_before_writes_of(const ops::DelayLine& later, Index n) {
  return later.kept_frames() - later.max_delay >= int64_t(n);
}

// Copies the history a later line reads on the first's ring into its own ring `own` (of its
// kept frames): true when it was on that ring and the two keep as many slots, false (nothing
// copied) when the runner has replaced one of them since.
inline bool copy_history(const ops::DelayLine& first, const ops::DelayLine& later, double* own) {
  if (later.ring != first.ring || later.kept_mask != first.kept_mask) return false;
  std::copy(first.ring, first.ring + later.kept_frames(), own);
  return true;
}

}  // namespace VORN::reverb
