// One input history for a tap and the line before it that takes the same signal.
#include "tap_twins.hpp"

#include <limits>

#include "operators/lanes.hpp"

namespace VORN::reverb {

namespace {

// The least of size x spread over the block, NaN when one of them is (of +0 and -0 either);
// `rest` when both are known to hold one value each, neither a NaN.
double least_spread(const SampleValue* size, const SampleValue* spread, Index n, bool rest) {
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
      pairs{{&roomA.output_history(0), 0, nullptr, &left, 1},
            {&roomA.output_history(0), 0, nullptr, &left, 2},
            {&roomB.output_history(0), 4, nullptr, &rightTaps, 1},
            {&roomB.output_history(0), 4, nullptr, &rightTaps, 2},
            {&roomA.output_history(2), 2, nullptr, &left, 3},
            {&roomA.output_history(2), 2, nullptr, &rightTaps, 6},
            {&roomB.output_history(2), 6, nullptr, &left, 6},
            {&roomB.output_history(2), 6, nullptr, &rightTaps, 3},
            {&left.input_line(4), left.input_of(4), &left, &rightTaps, 0},
            {&left.input_line(0), left.input_of(0), &left, &rightTaps, 4}} {}

void TapTwins::stop_borrowing(Pair& p, bool keepHistory) {
  const ops::DelayLine& later = p.later->input_line(p.laterTap);
  // The first's ring still holds the shared history unless the runner replaced it.
  const bool kept =
      keepHistory && copy_history(*p.first, later, p.later->own_input_ring(p.laterTap));
  p.later->restore_input_ring(p.laterTap);
  p.borrowing = false;
  p.same = p.same && kept;
}

void TapTwins::part() {
  for (Pair& p : pairs)
    if (p.borrowing) stop_borrowing(p, true);
}

void TapTwins::compare() {
  for (Pair& p : pairs) {
    const ops::DelayLine& first = *p.first;
    const ops::DelayLine& later = p.later->input_line(p.laterTap);
    p.same = same_history(first, later);
  }
}

void TapTwins::settle(const SampleValue* const* tankOut, const SampleValue* const* leftIn,
                      const SampleValue* const* rightIn, Index n, bool controlsRest) {
  // In the plate both sections read one size and one spread.
  const double leastLeft = least_spread(leftIn[7], leftIn[8], n, controlsRest);
  const double leastRight = rightIn[7] == leftIn[7] && rightIn[8] == leftIn[8]
                                ? leastLeft
                                : least_spread(rightIn[7], rightIn[8], n, controlsRest);
  for (Pair& p : pairs) {
    const ops::DelayLine& first = *p.first;
    ops::DelayLine& later = p.later->input_line(p.laterTap);
    const SampleValue* firstIn = p.firstTaps == nullptr
                                     ? tankOut[p.firstInput]
                                     : (p.firstTaps == right ? rightIn : leftIn)[p.firstInput];
    const SampleValue* laterIn =
        (p.later == right ? rightIn : leftIn)[p.later->input_of(p.laterTap)];
    // A ring rebound since the last block (the runner replaced it) ends the sharing.
    if (p.borrowing && later.ring != first.ring) stop_borrowing(p, false);
    const bool sameIn = firstIn == laterIn;
    const bool share =
        enabled && p.same && sameIn && rings_in_step(first, later) &&
        reads_before_writes_of(later, n) &&
        p.later->reads_past_one_sample(p.laterTap, p.later == right ? leastRight : leastLeft);
    if (p.borrowing && !share) {
      stop_borrowing(p, true);
    } else if (!p.borrowing && share) {
      later.ring = first.ring;
      p.borrowing = true;
    }
    p.same = p.same && sameIn && rings_in_step(first, later);
  }
}

}  // namespace VORN::reverb
