// One input history for a tap and the line before it that takes the same signal.
#include "tap_twins.hpp"

#include <limits>

#include "operators/lanes.hpp"

namespace VORN::reverb {

namespace {

// The least of size x spread over the block, NaN when one of them is (of +0 and -0 either);
// `rest` when both are known to hold one value each, neither a NaN.
double leastSpread(const SampleValue* size, const SampleValue* spread, Index n, bool rest) {
  // Mostly both rest (a NaN never does): one product.
  if (rest || (n > 0 && ops::all_equal(size, long(n), size[0]) &&
               ops::all_equal(spread, long(n), spread[0])))
    return spread[0] * size[0];
  double least = std::numeric_limits<double>::infinity();
  int nan = 0;
  for (Index i = 0; i < n; ++i) {
    const double s = spread[i] * size[i];
    nan |= s != s;
    least = s < least ? s : least;
  }
  return nan != 0 ? std::numeric_limits<double>::quiet_NaN() : least;
}

}  // namespace

TapTwins::TapTwins(TankHalf& roomA, TankHalf& roomB, CombTaps& left, CombTaps& rightTaps)
    : right(&rightTaps),
      pairs{{&roomA.outputHistory(0), 0, nullptr, &left, 1},
            {&roomA.outputHistory(0), 0, nullptr, &left, 2},
            {&roomB.outputHistory(0), 4, nullptr, &rightTaps, 1},
            {&roomB.outputHistory(0), 4, nullptr, &rightTaps, 2},
            {&roomA.outputHistory(2), 2, nullptr, &left, 3},
            {&roomA.outputHistory(2), 2, nullptr, &rightTaps, 6},
            {&roomB.outputHistory(2), 6, nullptr, &left, 6},
            {&roomB.outputHistory(2), 6, nullptr, &rightTaps, 3},
            {&left.inputLine(4), left.inputOf(4), &left, &rightTaps, 0},
            {&left.inputLine(0), left.inputOf(0), &left, &rightTaps, 4}} {}

void TapTwins::stopBorrowing(Pair& p, bool keepHistory) {
  const ops::DelayLine& later = p.later->inputLine(p.laterTap);
  // The first's ring still holds the shared history unless the runner replaced it.
  const bool kept = keepHistory && copyHistory(*p.first, later, p.later->ownInputRing(p.laterTap));
  p.later->restoreInputRing(p.laterTap);
  p.borrowing = false;
  p.same = p.same && kept;
}

void TapTwins::part() {
  for (Pair& p : pairs)
    if (p.borrowing) stopBorrowing(p, true);
}

void TapTwins::compare() {
  for (Pair& p : pairs) {
    const ops::DelayLine& first = *p.first;
    const ops::DelayLine& later = p.later->inputLine(p.laterTap);
    p.same = sameHistory(first, later);
  }
}

void TapTwins::settle(const SampleValue* const* tankOut, const SampleValue* const* leftIn,
                      const SampleValue* const* rightIn, Index n, bool controlsRest) {
  // In the plate both sections read one size and one spread.
  const double leastLeft = leastSpread(leftIn[7], leftIn[8], n, controlsRest);
  const double leastRight = rightIn[7] == leftIn[7] && rightIn[8] == leftIn[8]
                                ? leastLeft
                                : leastSpread(rightIn[7], rightIn[8], n, controlsRest);
  for (Pair& p : pairs) {
    const ops::DelayLine& first = *p.first;
    ops::DelayLine& later = p.later->inputLine(p.laterTap);
    const SampleValue* firstIn =
        p.firstTaps == nullptr ? tankOut[p.firstInput]
                               : (p.firstTaps == right ? rightIn : leftIn)[p.firstInput];
    const SampleValue* laterIn = (p.later == right ? rightIn : leftIn)[p.later->inputOf(p.laterTap)];
    // A ring rebound since the last block (the runner replaced it) ends the sharing.
    if (p.borrowing && later.ring != first.ring) stopBorrowing(p, false);
    const bool sameIn = firstIn == laterIn;
    const bool share =
        enabled && p.same && sameIn && ringsInStep(first, later) && readsBeforeWritesOf(later, n) &&
        p.later->readsPastOneSample(p.laterTap, p.later == right ? leastRight : leastLeft);
    if (p.borrowing && !share) {
      stopBorrowing(p, true);
    } else if (!p.borrowing && share) {
      later.ring = first.ring;
      p.borrowing = true;
    }
    p.same = p.same && sameIn && ringsInStep(first, later);
  }
}

}  // namespace VORN::reverb
