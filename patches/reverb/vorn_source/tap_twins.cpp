// One input history for two taps that read the same signal.
#include "tap_twins.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace VORN::reverb {

namespace {

// Two lines whose rings, positions and limits match slot for slot.
bool inStep(const ops::DelayLine& a, const ops::DelayLine& b) {
  return a.write == b.write && a.previous_write == b.previous_write && a.frames == b.frames &&
         a.kept_mask == b.kept_mask && a.max_delay == b.max_delay && a.ring != nullptr &&
         b.ring != nullptr;
}

// The least of size x spread over the block, NaN when one of them is.
double leastSpread(const SampleValue* size, const SampleValue* spread, Index n) {
  double least = std::numeric_limits<double>::infinity();
  int nan = 0;
  for (Index i = 0; i < n; ++i) {
    const double s = spread[i] * size[i];
    nan |= s != s;
    least = s < least ? s : least;
  }
  return nan != 0 ? std::numeric_limits<double>::quiet_NaN() : least;
}

bool sameSamples(const double* a, const double* b, Index n) {
  return a == b || std::memcmp(a, b, n * sizeof(double)) == 0;
}

}  // namespace

TapTwins::TapTwins(CombTaps& left, CombTaps& rightTaps)
    : right(&rightTaps),
      pairs{{&left, 1, &left, 2},  {&rightTaps, 1, &rightTaps, 2}, {&left, 4, &rightTaps, 0},
            {&left, 6, &rightTaps, 3}, {&left, 0, &rightTaps, 4},  {&left, 3, &rightTaps, 6}} {}

void TapTwins::stopBorrowing(Pair& p, bool keepHistory) {
  ops::DelayLine& first = p.first->inputLine(p.firstTap);
  ops::DelayLine& later = p.later->inputLine(p.laterTap);
  // The first's ring still holds the shared history unless the runner replaced it.
  const bool kept = keepHistory && later.ring == first.ring;
  if (kept) {
    const double* from = first.ring;
    std::copy(from, from + first.kept_frames(), p.later->ownInputRing(p.laterTap));
  }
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
    const ops::DelayLine& first = p.first->inputLine(p.firstTap);
    const ops::DelayLine& later = p.later->inputLine(p.laterTap);
    p.same = inStep(first, later) && sameSamples(first.ring, later.ring, first.kept_frames());
  }
}

void TapTwins::settle(const SampleValue* const* leftIn, const SampleValue* const* rightIn,
                      Index n) {
  // In the plate both sections read one size and one spread.
  const double leastLeft = leastSpread(leftIn[7], leftIn[8], n);
  const double leastRight = rightIn[7] == leftIn[7] && rightIn[8] == leftIn[8]
                                ? leastLeft
                                : leastSpread(rightIn[7], rightIn[8], n);
  for (Pair& p : pairs) {
    ops::DelayLine& first = p.first->inputLine(p.firstTap);
    ops::DelayLine& later = p.later->inputLine(p.laterTap);
    const SampleValue* const* firstInputs = p.first == right ? rightIn : leftIn;
    const SampleValue* const* laterInputs = p.later == right ? rightIn : leftIn;
    // A ring rebound since the last block (the runner replaced it) ends the sharing.
    if (p.borrowing && later.ring != first.ring) stopBorrowing(p, false);
    const bool sameIn = sameSamples(firstInputs[p.first->inputOf(p.firstTap)],
                                    laterInputs[p.later->inputOf(p.laterTap)], n);
    const bool share =
        enabled && p.same && sameIn && inStep(first, later) &&
        p.later->readsPastOneSample(p.laterTap, p.later == right ? leastRight : leastLeft);
    if (p.borrowing && !share) {
      stopBorrowing(p, true);
    } else if (!p.borrowing && share) {
      later.ring = first.ring;
      p.borrowing = true;
    }
    p.same = p.same && sameIn && inStep(first, later);
  }
}

}  // namespace VORN::reverb
