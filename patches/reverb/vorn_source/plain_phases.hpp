// Feedback~'s silent phases without wrap checks: both channels' random ramps and oscillators as
// the two lanes of vectors, stepped frame by frame by whichever loop carries them.
#pragma once

#include "operators/lanes.hpp"
#include "runtime/types.hpp"

namespace VORN::reverb {

struct PlainPhases {
  // Fixed through the block.
  ops::Lanes increment, factor, start, target;
  // The ramps' phases (p the next, last the one in use), their outputs and the oscillators'
  // phases (phase the next, q the one handed out).
  ops::Lanes p, last, wander, phase, q;
  // The least and greatest phase handed out.
  ops::Lanes least = {2, 2}, most = {-1, -1};
  double* outL = nullptr;
  double* outR = nullptr;
  // Frames stepped: set by the carrying loop once it has stepped the whole block.
  Index frames = 0;

  // Frame i: RandomRamp::next() without its wraps and draws, then PhaseRamp::next(-1, 2 * that)
  // without its wraps; the phase handed out goes to outL[i] and outR[i].
  [[gnu::always_inline]] void step(Index i) {
    const ops::Lanes two = {2, 2};
    last = p;
    p = last + increment;
    wander = start + (target - start) * last;
    q = phase;
    phase = q + (two * wander) * factor;
    least = q < least ? q : least;
    most = q > most ? q : most;
    outL[i] = q[0];
    outR[i] = q[1];
  }
};

}  // namespace VORN::reverb
