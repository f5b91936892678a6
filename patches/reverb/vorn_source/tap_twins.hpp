// Taps of the plate's two comb sections that read the same tank signal: one input history for
// each such pair while the two inputs carry the same samples.
#pragma once

#include "comb_taps.hpp"

namespace VORN::reverb {

class TapTwins {
 public:
  // The later tap of each pair reads its twin's input ring; with the plate's routing, the taps
  // of seven signals read by two taps each (CombL~ runs before CombR~, a section's taps in order).
  TapTwins(CombTaps& left, CombTaps& right);

  // Before the sections are prepared: every tap back on its own ring, holding its history.
  void part();
  // After they are prepared: a pair shares while its two rings hold the same samples.
  void compare();
  // Before the sections run a block of n frames with these inputs (size 7, spread 8): a pair
  // shares this block while its inputs are the same samples, its histories are, and the later
  // tap reads more than one sample back (never the slot the earlier tap has just overwritten).
  void settle(const SampleValue* const* leftIn, const SampleValue* const* rightIn, Index n);

  // Off: every tap on its own ring (the form the shared one must match).
  bool enabled = true;

 private:
  struct Pair {
    CombTaps* first;
    int firstTap;
    CombTaps* later;
    int laterTap;
    bool same = false;       // both input rings hold the same samples
    bool borrowing = false;  // the later tap's line is on the first's ring
  };
  void stopBorrowing(Pair& p, bool keepHistory);

  static constexpr int PAIRS = 6;
  const CombTaps* right;
  Pair pairs[PAIRS];
};

}  // namespace VORN::reverb
