// Two phase ramps, each moving at a multiple of its own random ramp (a frequency that wanders in
// straight lines), stepped side by side as the two lanes of vectors.
#pragma once

#include "operators/lanes.hpp"
#include "operators/phase_ramp.hpp"
#include "operators/random_ramp.hpp"

namespace ops {

// The least and greatest of a block's phases of one ramp; by default an empty span (nothing
// known).
struct PhaseSpan {
  double least = 2, most = -1;
};

// For both channels k and each of n samples, out[k][i] = phase[k].next(-1, scale *
// random[k].next()), bit for bit, the operators left as those steps leave them. span[k] is the
// least and greatest phase channel k handed out, or an empty span when one of them needed a wrap.
class WanderingPhases {
 public:
  WanderingPhases(RandomRamp (&random)[2], PhaseRamp (&phase)[2], double scale)
      : random_(random), phase_(phase), scale_{scale, scale} {}

  void run(double* outL, double* outR, long n, PhaseSpan (&span)[2]) {
    if (run_unchecked(outL, outR, n, span)) return;
    Steps s = load();
    for (long i = 0; i < n; ++i) s.step<Checked::yes>(i, outL, outR);
    keep(s);
    for (int k = 0; k < 2; ++k)
      span[k] = s.wrapped ? PhaseSpan{} : PhaseSpan{s.least[k], s.most[k]};
  }

 private:
  enum class Checked { no, yes };

  // Both channels' state as lanes, and the steps of RandomRamp::next() followed by
  // PhaseRamp::next(-1, scale * that).
  struct Steps {
    RandomRamp* random;
    Lanes increment, factor, scale;  // fixed through the block
    // The random ramps: the next phase, the one in use, their segments and output.
    Lanes ramp, last, start, target, wander;
    // The phase ramps: the next phase and the one handed out.
    Lanes phase, handed;
    Lanes least = {2, 2}, most = {-1, -1};
    bool wrapped = false;

    // Frame i. Unchecked, without the wraps and the draws of a new segment: for a block in
    // which no ramp needs either.
    template <Checked checked>
    [[gnu::always_inline]] void step(long i, double* outL, double* outR) {
      Lanes p = ramp;
      if constexpr (checked == Checked::yes)
        if (outside(p)) p = wrap_once(p);
      ramp = p + increment;
      if constexpr (checked == Checked::yes) {
        const LaneMask drawn = p < last;
        if (drawn[0] | drawn[1]) {  // a new segment from where the last one ended
          if (drawn[0]) start[0] = wander[0], target[0] = random[0].draw();
          if (drawn[1]) start[1] = wander[1], target[1] = random[1].draw();
        }
      }
      last = p;
      wander = start + (target - start) * p;
      Lanes q = phase;
      if constexpr (checked == Checked::yes)
        if (outside(q)) q = wrap_once(q), wrapped = true;
      phase = q + (scale * wander) * factor;
      handed = q;
      least = q < least ? q : least;
      most = q > most ? q : most;
      outL[i] = q[0];
      outR[i] = q[1];
    }

    // A phase outside [0, 1] (or NaN: then the steps leave it alone) is rare: branched around,
    // so that the phases' chains are their additions alone.
    static bool outside(Lanes p) {
      const LaneMask in = (p >= Lanes{0, 0}) & (p <= Lanes{1, 1});
      return (in[0] & in[1]) == 0;
    }
  };

  Steps load() const {
    const RandomRamp &l = random_[0], &r = random_[1];
    Steps s;
    s.random = random_;
    s.increment = Lanes{l.increment, r.increment};
    s.factor = Lanes{phase_[0].factor, phase_[1].factor};
    s.scale = scale_;
    s.ramp = Lanes{l.phase, r.phase};
    s.last = Lanes{l.last_phase, r.last_phase};
    s.start = Lanes{l.start, r.start};
    s.target = Lanes{l.target, r.target};
    s.wander = Lanes{l.output, r.output};
    s.phase = s.handed = Lanes{phase_[0].phase, phase_[1].phase};
    return s;
  }

  void keep(const Steps& s) {
    for (int k = 0; k < 2; ++k) {
      random_[k].phase = s.ramp[k];
      random_[k].last_phase = s.last[k];
      random_[k].start = s.start[k];
      random_[k].target = s.target[k];
      random_[k].output = s.wander[k];
      phase_[k].phase = s.phase[k];
    }
  }

  // run() for a block in which no ramp wraps and no random ramp draws, as most are: the
  // unchecked steps, kept once the block's phases are seen to lie within [0, 1]. The random
  // ramps must rise all block from their last phases on, so that none draws a new segment.
  // False, with nothing kept, otherwise.
  bool run_unchecked(double* outL, double* outR, long n, PhaseSpan (&span)[2]) {
    Steps s = load();
    const Lanes zero = {0, 0}, one = {1, 1};
    const LaneMask rising = (s.increment >= zero) & (s.ramp >= zero) & (s.ramp >= s.last);
    if ((rising[0] & rising[1]) == 0) return false;
    for (long i = 0; i < n; ++i) s.step<Checked::no>(i, outL, outR);
    // The ramps' phases rose from their first to `last`, and a NaN phase makes every later one
    // NaN.
    const LaneMask inCycle =
        (s.last <= one) & (s.least >= zero) & (s.most <= one) & (s.handed == s.handed);
    if ((inCycle[0] & inCycle[1]) == 0) return false;
    keep(s);
    for (int k = 0; k < 2; ++k) span[k] = PhaseSpan{s.least[k], s.most[k]};
    return true;
  }

  RandomRamp (&random_)[2];
  PhaseRamp (&phase_)[2];
  Lanes scale_;
};

}  // namespace ops
