// Taps of the plate's two comb sections whose input history another line keeps already: a tank
// line that takes the same signal, or an earlier tap of it. The tap reads that line's ring while
// the two take their samples from one buffer.
#pragma once

#include "comb_taps.hpp"
#include "shared_history.hpp"
#include "tank_half.hpp"

namespace VORN::reverb {

class TapTwins {
 public:
  // With the plate's routing: the taps of r0 and r4 (CombL~ 1 and 2, CombR~ 1 and 2) read the
  // history the tank combs keep of their input, the taps of r2 and r6 (CombL~ 3 and CombR~ 6,
  // CombL~ 6 and CombR~ 3) the one the final delays keep; of r3 and r7, CombR~ 0 reads CombL~ 4's
  // ring and CombR~ 4 CombL~ 0's (CombL~ runs before CombR~).
  TapTwins(TankHalf& roomA, TankHalf& roomB, CombTaps& left, CombTaps& right);

  // Before the sections are prepared: every tap back on its own ring, holding its history.
  void part();
  // After they are prepared: a pair shares while its two rings hold the same samples.
  void compare();
  // Before the tank halves run a block of n frames with outputs tankOut (r0..r7) and the taps
  // read these inputs (size 7, spread 8): a tap shares this block while it takes its samples
  // from the buffer its pair's first line takes them from, the histories are the same, the first
  // line's writes of the whole block leave every sample the tap reads as it was, and the tap
  // reads more than one sample back (never the slot the first line has just overwritten).
  // `controlsRest`: both sections' size and spread inputs are known to hold one value each all
  // block, neither a NaN.
  void settle(const SampleValue* const* tankOut, const SampleValue* const* leftIn,
              const SampleValue* const* rightIn, Index n, bool controlsRest = false);

  // Off: every tap on its own ring (the form the shared one must match).
  bool enabled = true;

 private:
  struct Pair {
    ops::DelayLine* first;  // writes the history first in a block
    int firstInput;         // its input: tank signal (firstTaps null) or input of firstTaps
    const CombTaps* firstTaps;
    CombTaps* later;
    int laterTap;
    bool same = false;       // both rings hold the same samples
    bool borrowing = false;  // the later tap's line is on the first's ring
  };
  void stop_borrowing(Pair& p, bool keepHistory);

  static constexpr int PAIRS = 10;
  const CombTaps* right;
  Pair pairs[PAIRS];
};

}  // namespace VORN::reverb
