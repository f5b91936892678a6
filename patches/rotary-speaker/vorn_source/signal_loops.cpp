// The loops are built three times on x86-64, for CPUs with AVX-512 (x86-64-v4), with AVX2 and
// FMA (x86-64-v3) and for any, and the loader picks one: std::fma then costs one instruction
// instead of a library call, the loops without a carried state run four or eight samples at a
// time, and with AVX-512's 32 vector registers the filters' states and coefficients stay in
// registers. All give the same bits (no contraction, and a fused multiply-add is exact either
// way); aarch64 always has FMA. Each loop takes in the operators it calls (flatten), so that
// they are built for its target too.
#include "signal_loops.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "operators/cosine_table.hpp"
#include "operators/fast_atan.hpp"
#include "operators/lanes.hpp"
#include "operators/swept_allpass.hpp"
#include "operators/triangle.hpp"

#if defined(__x86_64__)
#define SIGNAL_LOOP \
  __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"), flatten))
#else
#define SIGNAL_LOOP __attribute__((flatten))
#endif

namespace VORN::rotary {

namespace {

// True when each of the n values x[i] is v (a NaN never is). The differences are gathered in an
// integer, which the compiler checks a vector at a time (it does not for a running bool).
bool allEqual(const double* x, Index n, double v) {
  long differ = 0;
  for (Index i = 0; i < n; ++i) differ |= !(x[i] == v);
  return differ == 0;
}

// True when a filter keeps its coefficients through n samples of its control x (the crossover's
// frequency, the one-pole's cutoff): made already, for the value `last` holds.
template <class Filter>
bool keepsCoefficients(const Filter& filter, double Filter::*last, const double* x, Index n) {
  return !filter.recompute && allEqual(x, n, filter.*last);
}

}  // namespace

SIGNAL_LOOP void crossoverBlock(ops::Crossover& left, ops::Crossover& right,
                                const double* inLeft, const double* inRight, const double* f,
                                double* lowLeft, double* lowRight, double* highLeft,
                                double* highRight, Index n, double sampleRate) {
  // While both keep their design (and no output is the other channel's input), left and right
  // side by side: each lane computes exactly what Crossover::step does.
  const bool apart = lowLeft != inRight && highLeft != inRight && lowRight != inLeft &&
                     highRight != inLeft;
  if (apart && keepsCoefficients(left, &ops::Crossover::last_frequency, f, n) &&
      keepsCoefficients(right, &ops::Crossover::last_frequency, f, n)) {
    using ops::Lanes;
    const Lanes low_gain = {left.low_gain, right.low_gain};
    const Lanes high_gain = {left.high_gain, right.high_gain};
    const Lanes c1 = {left.c1, right.c1}, minus_c2 = {left.minus_c2, right.minus_c2};
    const Lanes c3 = {left.c3, right.c3};
    Lanes x1 = {left.x1, right.x1}, x2 = {left.x2, right.x2}, x3 = {left.x3, right.x3};
    Lanes low1 = {left.low1, right.low1}, low2 = {left.low2, right.low2};
    Lanes low3 = {left.low3, right.low3};
    Lanes high1 = {left.high1, right.high1}, high2 = {left.high2, right.high2};
    Lanes high3 = {left.high3, right.high3};
    for (Index i = 0; i < n; ++i) {
      // A non-finite sample counts as silence.
      const Lanes in = {std::isfinite(inLeft[i]) ? inLeft[i] : 0.0,
                        std::isfinite(inRight[i]) ? inRight[i] : 0.0};
      const Lanes l =
          low_gain * (in + 3.0 * x1 + 3.0 * x2 + x3) + c1 * low1 + minus_c2 * low2 + c3 * low3;
      const Lanes h = high_gain * (-in + 3.0 * x1 - 3.0 * x2 + x3) + c1 * high1 +
                      minus_c2 * high2 + c3 * high3;
      x3 = x2, x2 = x1, x1 = in;
      low3 = low2, low2 = low1, low1 = l;
      high3 = high2, high2 = high1, high1 = h;
      lowRight[i] = l[1];
      highRight[i] = h[1];
      lowLeft[i] = l[0];
      highLeft[i] = h[0];
    }
    for (int k = 0; k < 2; ++k) {
      ops::Crossover& c = k == 0 ? left : right;
      c.x1 = x1[k], c.x2 = x2[k], c.x3 = x3[k];
      c.low1 = low1[k], c.low2 = low2[k], c.low3 = low3[k];
      c.high1 = high1[k], c.high2 = high2[k], c.high3 = high3[k];
      if (n > 0) c.last_input = c.x1;
    }
    return;
  }
  // Right and left in one pass, on local copies whose state stays in registers.
  ops::Crossover r = right, l = left;
  for (Index i = 0; i < n; ++i) {
    r.step(inRight[i], f[i], sampleRate, lowRight[i], highRight[i]);
    l.step(inLeft[i], f[i], sampleRate, lowLeft[i], highLeft[i]);
  }
  if (n > 0) r.last_input = r.x1;
  if (n > 0) l.last_input = l.x1;
  right = r;
  left = l;
}

namespace {

// The controls of Bands flangers (one band, or both side by side) in three steps: the triangles
// (a vector loop) when made, the slides sample by sample (step(i), the bands' chains of
// dependent steps side by side; in a loop of their own or beside other work), then the delays
// (a vector loop) in finish(). Local copies of the slides, kept in registers. Twins: the bands'
// slides start alike and follow one rotor phase (see twinSlides), so the low band's slide is
// the high band's too, stepped once.
template <int Bands, bool Twins = false>
struct FlangerSlides {
  static constexpr int SLIDES = Twins ? 1 : Bands;
  const FlangerControl* band;
  ops::Slide slide[SLIDES];

  FlangerSlides(const FlangerControl* controls, Index n) : band(controls) {
#pragma GCC unroll 2
    for (int k = 0; k < SLIDES; ++k) {
      for (Index i = 0; i < n; ++i) band[k].s[i] = ops::triangle_wide(band[k].c[i] + 0.5);
      slide[k] = band[k].slide;
    }
  }
  void step(Index i) {
#pragma GCC unroll 2
    for (int k = 0; k < SLIDES; ++k) band[k].s[i] = slide[k].step(band[k].s[i]);
  }
  void finish(Index n, double sampleRate) {
    if constexpr (Twins) std::copy(band[0].s, band[0].s + n, band[1].s);
#pragma GCC unroll 2
    for (int k = 0; k < Bands; ++k) {
      band[k].slide = slide[Twins ? 0 : k];
      for (Index i = 0; i < n; ++i) {
        band[k].D[i] = band[k].x[i] * band[k].s[i];
        band[k].d[i] = sampleRate * band[k].D[i] * 0.001;
      }
    }
  }
};

// True when two slides hold the same state, bit for bit, and the n samples of their inputs'
// phases c and d are the same bits: both slides then give the same outputs.
bool twinSlides(const ops::Slide& a, const ops::Slide& b, const double* c, const double* d,
                Index n) {
  return std::memcmp(&a, &b, sizeof a) == 0 &&
         (c == d || std::memcmp(c, d, sizeof(double) * std::size_t(n)) == 0);
}

// No work beside the phasers.
struct Alone {
  void step(Index) {}
};

// The phasers of Bands bands in one loop (one band, or both side by side): each band's steps
// are exactly phaserBlock's, and the bands' chains of dependent steps overlap in the processor.
// Local copies, their state in registers while the outputs are written. Chunk by chunk: the
// coefficients of a chunk whose control is made, then its all-passes with, in the same loop,
// the slide of the next chunk's control, so that the two chains of dependent steps (the
// slide's, the all-passes') overlap too. InRow: each band's second stage has the first's output
// state as its input state (see ops::allpass_chain_step), kept so and handed back at the end.
// Twins: the bands' controls are one (see twinControls): the low band's control, sweep and
// coefficients are made once and copied to the high band at the end. beside.step(i),
// independent work, runs beside the slide of sample i.
template <int Bands, bool InRow, bool Twins, class Beside>
inline void phaserBands(const Phaser* phaser, const PhaserSignals* x, Index n, double sampleRate,
                        Beside& beside) {
  constexpr Index CHUNK = 32;
  constexpr int CONTROLS = Twins ? 1 : Bands;
  ops::Slide slide[CONTROLS];
  ops::AllpassPair first[Bands], second[Bands];
#pragma GCC unroll 2
  for (int k = 0; k < Bands; ++k) {
    first[k] = phaser[k].first;
    second[k] = phaser[k].second;
  }
#pragma GCC unroll 2
  for (int k = 0; k < CONTROLS; ++k) slide[k] = phaser[k].slide;
  Index known = n < CHUNK ? n : CHUNK;  // samples whose control is made
  for (Index i = 0; i < known; ++i) {
#pragma GCC unroll 2
    for (int k = 0; k < CONTROLS; ++k) x[k].s[i] = slide[k].step(ops::triangle(x[k].c[i]));
    beside.step(i);
  }
  for (Index start = 0; start < n;) {
    const Index end = known;
#pragma GCC unroll 2
    for (int k = 0; k < CONTROLS; ++k) {
      // The sweep (up to 4500 Hz) held below the Nyquist frequency, at 0.45 x the rate: above
      // it the all-pass's alpha turns negative and its poles leave the unit circle (8 kHz).
      const double top = 0.45 * sampleRate;
      for (Index i = start; i < end; ++i)
        x[k].f[i] = std::min(phaser[k].sweep.map_three_halves(x[k].s[i]), top);
      ops::allpass_coefficients_block(x[k].f + start, phaser[k].q, sampleRate, x[k].b0 + start,
                                      x[k].a1 + start, long(end - start));
    }
    const Index ahead = (n - end < CHUNK ? n - end : CHUNK);
    for (Index j = 0; j < end - start; ++j) {
      const Index i = start + j;
#pragma GCC unroll 2
      for (int k = 0; k < Bands; ++k) {
        const PhaserSignals& b = x[k];
        const PhaserSignals& control = x[Twins ? 0 : k];
        const ops::AllpassCoefficients c = {control.b0[i], control.a1[i]};
        const ops::Lanes in = {b.L[i], b.R[i]};
        ops::Lanes w;
        if constexpr (InRow)
          w = ops::allpass_chain_step(in, c, first[k].x1, first[k].x2, first[k].y1, first[k].y2,
                                      second[k].y1, second[k].y2);
        else
          w = second[k].step(first[k].step(in, c), c);
        const ops::Lanes y = b.g[i] * (in + b.m[i] * (w - in));
        b.outRight[i] = y[1];
        b.outLeft[i] = y[0];
        if (k < CONTROLS && j < ahead) b.s[end + j] = slide[k].step(ops::triangle(b.c[end + j]));
      }
      if (j < ahead) beside.step(end + j);
    }
    start = end;
    known = end + ahead;
  }
#pragma GCC unroll 2
  for (int k = 0; k < Bands; ++k) {
    phaser[k].slide = slide[Twins ? 0 : k];
    if constexpr (InRow) second[k].x1 = first[k].y1, second[k].x2 = first[k].y2;
    phaser[k].first = first[k];
    phaser[k].second = second[k];
  }
  if constexpr (Twins) {
    for (double* PhaserSignals::*signal :
         {&PhaserSignals::s, &PhaserSignals::f, &PhaserSignals::b0, &PhaserSignals::a1})
      std::copy(x[0].*signal, x[0].*signal + n, x[1].*signal);
  }
}

// True when the second stage's input state is, bit for bit, the first's output state: so it is
// from a reset on, for stages that run in a row.
bool inRow(const ops::AllpassPair& first, const ops::AllpassPair& second) {
  return std::memcmp(&second.x1, &first.y1, sizeof(ops::Lanes)) == 0 &&
         std::memcmp(&second.x2, &first.y2, sizeof(ops::Lanes)) == 0;
}

// True when two bands' phasers make the same control, sweep and coefficients for the n samples
// (both bands' slides follow one rotor phase from one state, as they do while the bands turn
// alike): the same slide state, phases, sweep range and quality, bit for bit.
bool twinControls(const Phaser (&phaser)[2], const PhaserSignals (&x)[2], Index n) {
  const ops::ScaleMap &low = phaser[0].sweep, &high = phaser[1].sweep;
  const double range[2][4] = {{low.in_low, low.in_high, low.out_low, low.out_high},
                              {high.in_low, high.in_high, high.out_low, high.out_high}};
  return std::memcmp(range[0], range[1], sizeof range[0]) == 0 &&
         std::memcmp(&phaser[0].q, &phaser[1].q, sizeof(double)) == 0 &&
         twinSlides(phaser[0].slide, phaser[1].slide, x[0].c, x[1].c, n);
}

template <int Bands, bool Twins = false, class Beside>
void phaserRun(const Phaser* phaser, const PhaserSignals* x, Index n, double sampleRate,
               Beside&& beside) {
  bool all_in_row = true;
  for (int k = 0; k < Bands; ++k) all_in_row = all_in_row && inRow(phaser[k].first, phaser[k].second);
  if (all_in_row)
    phaserBands<Bands, true, Twins>(phaser, x, n, sampleRate, beside);
  else
    phaserBands<Bands, false, Twins>(phaser, x, n, sampleRate, beside);
}

}  // namespace

SIGNAL_LOOP void phaserBlock(const Phaser& phaser, const PhaserSignals& x, Index n,
                             double sampleRate) {
  phaserRun<1>(&phaser, &x, n, sampleRate, Alone());
}

SIGNAL_LOOP void phaserPairBlock(const Phaser (&phasers)[2], const PhaserSignals (&x)[2],
                                 Index n, double sampleRate) {
  phaserRun<2>(phasers, x, n, sampleRate, Alone());
}

SIGNAL_LOOP void phaserFlangerPairBlock(const Phaser (&phasers)[2], const PhaserSignals (&x)[2],
                                        const FlangerControl (&controls)[2], Index n,
                                        double sampleRate) {
  // While the bands turn alike, each twin control is made once.
  if (twinControls(phasers, x, n) &&
      twinSlides(controls[0].slide, controls[1].slide, controls[0].c, controls[1].c, n)) {
    FlangerSlides<2, true> flangers(controls, n);
    phaserRun<2, true>(phasers, x, n, sampleRate, flangers);
    flangers.finish(n, sampleRate);
    return;
  }
  FlangerSlides<2> flangers(controls, n);
  phaserRun<2>(phasers, x, n, sampleRate, flangers);
  flangers.finish(n, sampleRate);
}

SIGNAL_LOOP void flangerControlBlock(const FlangerControl& control, Index n, double sampleRate) {
  FlangerSlides<1> flanger(&control, n);
  for (Index i = 0; i < n; ++i) flanger.step(i);
  flanger.finish(n, sampleRate);
}

SIGNAL_LOOP void flangerControlPairBlock(const FlangerControl (&controls)[2], Index n,
                                         double sampleRate) {
  FlangerSlides<2> flangers(controls, n);
  for (Index i = 0; i < n; ++i) flangers.step(i);
  flangers.finish(n, sampleRate);
}

SIGNAL_LOOP void driveBlock(const double* inLeft, const double* inRight, const double* R,
                            const double* G, double* outLeft, double* outRight, Index n) {
  // A gentle drive of a quiet signal keeps every argument within 1: the arctangent then needs
  // no reciprocal. The arguments beyond (or NaN) are counted in an integer, which the compiler
  // checks a vector at a time (it does not for a running bool).
  long beyond_one = 0;
  for (Index i = 0; i < n; ++i)
    beyond_one |= !(std::fabs(R[i] * inLeft[i]) <= 1) | !(std::fabs(R[i] * inRight[i]) <= 1);
  if (beyond_one == 0) {
    for (Index i = 0; i < n; ++i) {
      const double l = G[i] * ops::fast_atan_within_one(R[i] * inLeft[i]);
      const double r = G[i] * ops::fast_atan_within_one(R[i] * inRight[i]);
      outLeft[i] = l;
      outRight[i] = r;
    }
    return;
  }
  for (Index i = 0; i < n; ++i) {
    const double l = G[i] * ops::fast_atan(R[i] * inLeft[i]);
    const double r = G[i] * ops::fast_atan(R[i] * inRight[i]);
    outLeft[i] = l;
    outRight[i] = r;
  }
}

namespace {

// lowToneBlock's work, calling beside(i) once for each sample i in the same loop: independent
// work (another band's tone stage) whose chain of dependent steps then overlaps this one's.
template <class Beside>
void lowTone(ops::OnePoleLowpass& leftLowpass, ops::OnePoleLowpass& rightLowpass, double* left,
             double* right, const double* t, Index n, double sampleRate, Beside&& beside) {
  // While both low-passes keep their cutoffs, each is its bare recurrence y = x a + b y
  // (fused) as long as every result is finite: no sample then meets the guard that zeroes a
  // non-finite state, which keeps the guard off the recurrence's path. A run of 16 samples
  // with a result that is not finite runs again through the operators' own steps, from a
  // copy of its inputs.
  constexpr Index RUN = 16;
  for (Index start = 0; start < n; start += RUN) {
    const Index length = n - start < RUN ? n - start : RUN;
    double* l = left + start;
    double* r = right + start;
    const double* cutoff = t + start;
    bool besideDone = false;
    constexpr double ops::OnePoleLowpass::*last_cutoff = &ops::OnePoleLowpass::last_cutoff;
    if (keepsCoefficients(leftLowpass, last_cutoff, cutoff, length) &&
        keepsCoefficients(rightLowpass, last_cutoff, cutoff, length)) {
      double inLeft[RUN], inRight[RUN];
      const double aL = leftLowpass.a, bL = leftLowpass.b;
      const double aR = rightLowpass.a, bR = rightLowpass.b;
      double yL = leftLowpass.y, yR = rightLowpass.y;
      bool finite = true;
      for (Index i = 0; i < length; ++i) {
        beside(start + i);
        inRight[i] = r[i];
        inLeft[i] = l[i];
        yR = std::fma(inRight[i], aR, bR * yR);
        yL = std::fma(inLeft[i], aL, bL * yL);
        r[i] = inRight[i] - yR;
        l[i] = inLeft[i] - yL;
        finite &= (std::fabs(yL) <= DBL_MAX) & (std::fabs(yR) <= DBL_MAX);
      }
      if (finite) {
        leftLowpass.y = yL;
        rightLowpass.y = yR;
        continue;
      }
      for (Index i = 0; i < length; ++i) {
        r[i] = inRight[i];
        l[i] = inLeft[i];
      }
      besideDone = true;
    }
    for (Index i = 0; i < length; ++i) {
      if (!besideDone) beside(start + i);
      const double x = r[i];
      const double y = l[i];
      r[i] = x - rightLowpass.process(x, cutoff[i], sampleRate);
      l[i] = y - leftLowpass.process(y, cutoff[i], sampleRate);
    }
  }
}

// highShelfBlock's work for one sample i, on local copies of the generator and the filters;
// made by highShelf() below.
struct HighShelf {
  ops::FilterCoefficients c;
  ops::BiquadPair pair;
  double *left, *right;
  const double* t;
  double f, sampleRate;
  bool steady;  // the generator keeps its coefficients for every sample

  void operator()(Index i) {
    if (!steady) c.step(f, t[i], 1, int(ops::FilterType::Highshelf), sampleRate);
    const ops::Lanes y = pair.step(ops::Lanes{left[i], right[i]}, c.a0, c.a1, c.a2, c.b1, c.b2);
    left[i] = y[0];
    right[i] = y[1];
  }
};

// The high shelf's work for n samples, steady when the generator keeps its coefficients for
// every gain t[i] (each step would return at once).
HighShelf highShelf(const ops::FilterCoefficients& generator, const ops::BiquadPair& shelf,
                    double* left, double* right, const double* t, double f, Index n,
                    double sampleRate) {
  constexpr int TYPE = int(ops::FilterType::Highshelf);
  const bool steady = allEqual(t, n, generator.last_gain) &&
                      generator.steady(f, generator.last_gain, 1, TYPE);
  return {generator, shelf, left, right, t, f, sampleRate, steady};
}

}  // namespace

SIGNAL_LOOP void lowToneBlock(ops::OnePoleLowpass& leftLowpass, ops::OnePoleLowpass& rightLowpass,
                              double* left, double* right, const double* t, Index n,
                              double sampleRate) {
  lowTone(leftLowpass, rightLowpass, left, right, t, n, sampleRate, [](Index) {});
}

SIGNAL_LOOP void highShelfBlock(ops::FilterCoefficients& generator, ops::BiquadPair& shelf,
                                double* left, double* right, const double* t, double f,
                                Index n, double sampleRate) {
  // Local copies, their state in registers while the outputs are written.
  HighShelf high = highShelf(generator, shelf, left, right, t, f, n, sampleRate);
  for (Index i = 0; i < n; ++i) high(i);
  generator = high.c;
  shelf = high.pair;
}

SIGNAL_LOOP void toneBlocks(const LowTone& low, const HighTone& high, Index n,
                            double sampleRate) {
  HighShelf shelf = highShelf(high.generator, high.shelf, high.left, high.right, high.t, high.f,
                              n, sampleRate);
  lowTone(low.leftLowpass, low.rightLowpass, low.left, low.right, low.t, n, sampleRate, shelf);
  high.generator = shelf.c;
  high.shelf = shelf.pair;
}

SIGNAL_LOOP void flangerLinesBlock(ops::DelayLine& left, ops::DelayLine& right,
                                   const double* L, const double* R, const double* d,
                                   const double* g, double* wetLeft, double* wetRight,
                                   double* outLeft, double* outRight, Index n) {
  ops::DelayLine::process_block_pair(right, left, R, L, d, wetRight, wetLeft, long(n));
  // The lines' memory, the section's buffers and the signals between the sections never
  // overlap (an output may be its input, read before it is written).
#pragma GCC ivdep
  for (Index i = 0; i < n; ++i) {
    const double r = g[i] * (wetRight[i] + R[i]);
    const double l = g[i] * (wetLeft[i] + L[i]);
    outRight[i] = r;
    outLeft[i] = l;
  }
}

namespace {

// rotorBlock's blend of both channels on the weights a, b.
void rotorBlend(const double* a, const double* b, const double* L, const double* R, const double* p,
                const double* g, double* outLeft, double* outRight, Index n) {
  // The section's buffers and the signals between the sections never overlap (an output may
  // be its input, read before it is written): the loop carries no dependence.
#pragma GCC ivdep
  for (Index i = 0; i < n; ++i) {
    const double d = a[i] * L[i];
    const double e = b[i] * R[i];
    const double right = g[i] * (R[i] + p[i] * ((e + d) - R[i]));
    const double left = g[i] * (L[i] + p[i] * ((d - e) - L[i]));
    outRight[i] = right;
    outLeft[i] = left;
  }
}

}  // namespace

SIGNAL_LOOP void rotorBlock(const ops::CosineTable& first, const ops::CosineTable& second,
                            double offset, double weight, const double* phi, const double* L,
                            const double* R, const double* p, const double* g, double* a,
                            double* b, double* outLeft, double* outRight, Index n) {
  // The runner's table, the section's buffers and the signals between the sections never
  // overlap (an output may be its input, read before it is written): no loop carries a
  // dependence.
  if (first.table != nullptr && second.table != nullptr) {
    // The places of a chunk's reads several lanes wide, then the reads one at a time: built
    // from lane extracts and inserts, a vector of table reads costs more than plain loads
    // (the empty asm keeps that loop from being vectorised).
    constexpr Index CHUNK = 64;
    int k[2][CHUNK];
    double f[2][CHUNK];
    for (Index start = 0; start < n; start += CHUNK) {
      const Index length = n - start < CHUNK ? n - start : CHUNK;
      for (Index i = 0; i < length; ++i) {
        const ops::CosineTable::Place x = ops::CosineTable::place_wide(phi[start + i]);
        const ops::CosineTable::Place y = ops::CosineTable::place_wide(phi[start + i] + offset);
        k[0][i] = x.k, f[0][i] = x.f;
        k[1][i] = y.k, f[1][i] = y.f;
      }
      for (Index i = 0; i < length; ++i) {
        ops::CosineTable::Place x = {k[0][i], f[0][i]}, y = {k[1][i], f[1][i]};
        asm("" : "+r"(x.k), "+r"(y.k));
        a[start + i] = weight * first.interpolate(x);
        b[start + i] = weight * second.interpolate(y);
      }
    }
  } else {
    for (Index i = 0; i < n; ++i) {
      a[i] = weight * first.read(phi[i]);
      b[i] = weight * second.read(phi[i] + offset);
    }
  }
  rotorBlend(a, b, L, R, p, g, outLeft, outRight, n);
}

SIGNAL_LOOP void rotorBlendBlock(const double* a, const double* b, const double* L, const double* R,
                                 const double* p, const double* g, double* outLeft,
                                 double* outRight, Index n) {
  rotorBlend(a, b, L, R, p, g, outLeft, outRight, n);
}

SIGNAL_LOOP void equaliseBlock(ops::BiquadPair& first, ops::BiquadPair& second,
                               ops::BiquadPair& third, const double (&c1)[5],
                               const double (&c2)[5], const double (&c3)[5], double gain,
                               const double* inLeft, const double* inRight, double* outLeft,
                               double* outRight, Index n) {
  // Local copies, their state in registers while the outputs are written.
  ops::BiquadPair a = first, b = second, c = third;
  for (Index i = 0; i < n; ++i) {
    double x[2] = {inLeft[i], inRight[i]};
    a.step(x, c1[0], c1[1], c1[2], c1[3], c1[4]);
    b.step(x, c2[0], c2[1], c2[2], c2[3], c2[4]);
    c.step(x, c3[0], c3[1], c3[2], c3[3], c3[4]);
    outLeft[i] = x[0] * gain;
    outRight[i] = x[1] * gain;
  }
  first = a;
  second = b;
  third = c;
}

SIGNAL_LOOP void blendBlock(const double* a, const double* b, const double* c, double* out,
                            Index n) {
  for (Index i = 0; i < n; ++i) out[i] = a[i] + c[i] * (b[i] - a[i]);
}

namespace {

// Both channels of a crossfade at its gains.
void crossfadeAtRest(const ops::EqualPowerCrossfade& fade, const double* const (&a)[2],
                     const double* const (&b)[2], double* const (&out)[2], Index n) {
  const double ga = fade.gains.a, gb = fade.gains.b;
  for (int k = 0; k < 2; ++k)
    for (Index i = 0; i < n; ++i) out[k][i] = a[k][i] * ga + b[k][i] * gb;
}

}  // namespace

SIGNAL_LOOP bool restingCrossfadeBlock(const ops::EqualPowerCrossfade& fade, const double* x,
                                       const double* const (&a)[2], const double* const (&b)[2],
                                       double* const (&out)[2], Index n) {
  if (!allEqual(x, n, fade.position)) return false;
  crossfadeAtRest(fade, a, b, out, n);
  return true;
}

SIGNAL_LOOP void crossfadeAtRestBlock(const ops::EqualPowerCrossfade& fade,
                                      const double* const (&a)[2], const double* const (&b)[2],
                                      double* const (&out)[2], Index n) {
  crossfadeAtRest(fade, a, b, out, n);
}

// Eight-lane values pass only between the inlined helpers below, never through a call, so the
// note that their ABI differs between targets does not concern them.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// Eight doubles side by side (one AVX-512 register, two or four elsewhere): the tail's four
// second-order sections, two channels each, stepped as one, each lane exactly as its section's
// biquad_step.
using Eight = double __attribute__((vector_size(64)));
using EightMask = long long __attribute__((vector_size(64)));
using Four = double __attribute__((vector_size(32)));

// The four sections of the resting tail in the lanes of Eight: the colour's dip (lanes 0, 1),
// peak (2, 3) and shelf (4, 5), the high band's tone shelf (6, 7); left, right in each. The
// colour's sections run behind, a section's input made LAG steps before it steps: the colour
// is at sample i - LAG, i - 2 LAG and i - 3 LAG while the tone shelf is at sample i.
struct TailSections {
  static constexpr Index LAG = 4;
  Eight a0, a1, a2, b1, b2;  // coefficients
  Eight x1, x2, y1, y2;      // state

  static Eight lanes(double dip, double peak, double top, double tone) {
    return Eight{dip, dip, peak, peak, top, top, tone, tone};
  }
  static Eight lanes(ops::Lanes dip, ops::Lanes peak, ops::Lanes top, ops::Lanes tone) {
    return Eight{dip[0], dip[1], peak[0], peak[1], top[0], top[1], tone[0], tone[1]};
  }
  template <int Section>
  static ops::Lanes pair(Eight v) {
    return __builtin_shufflevector(v, v, 2 * Section, 2 * Section + 1);
  }

  TailSections(const ops::BiquadPair (&p)[4], const double* const (&c)[4]) {
    Eight* coefficients[] = {&a0, &a1, &a2, &b1, &b2};
    for (int k = 0; k < 5; ++k) *coefficients[k] = lanes(c[0][k], c[1][k], c[2][k], c[3][k]);
    x1 = lanes(p[0].x1, p[1].x1, p[2].x1, p[3].x1);
    x2 = lanes(p[0].x2, p[1].x2, p[2].x2, p[3].x2);
    y1 = lanes(p[0].y1, p[1].y1, p[2].y1, p[3].y1);
    y2 = lanes(p[0].y2, p[1].y2, p[2].y2, p[3].y2);
  }
  void keep(ops::BiquadPair (&p)[4]) const {
    keep<0>(p[0]), keep<1>(p[1]), keep<2>(p[2]), keep<3>(p[3]);
  }
  template <int Section>
  void keep(ops::BiquadPair& p) const {
    p.x1 = pair<Section>(x1), p.x2 = pair<Section>(x2);
    p.y1 = pair<Section>(y1), p.y2 = pair<Section>(y2);
  }
  // One step of the sections whose lanes are active (all bits set); the others keep their
  // state.
  Eight step(Eight in, EightMask active) {
    const Eight out = a0 * in + a1 * x1 + a2 * x2 - b1 * y1 - b2 * y2;
    x2 = active ? x1 : x2;
    x1 = active ? in : x1;
    y2 = active ? y1 : y2;
    y1 = active ? out : y1;
    return out;
  }
};

}  // namespace

SIGNAL_LOOP bool restingTailBlock(const LowTone& low, const HighTone& high,
                                  ops::EqualPowerGains balance, const ColourAtRest& colour,
                                  double* outLeft, double* outRight, Index n,
                                  double sampleRate) {
  constexpr double ops::OnePoleLowpass::*last_cutoff = &ops::OnePoleLowpass::last_cutoff;
  if (!keepsCoefficients(low.leftLowpass, last_cutoff, low.t, n) ||
      !keepsCoefficients(low.rightLowpass, last_cutoff, low.t, n))
    return false;
  const HighShelf shelf =
      highShelf(high.generator, high.shelf, high.left, high.right, high.t, high.f, n, sampleRate);
  if (!shelf.steady) return false;
  // Local copies, their state in registers while the outputs are written.
  const double aL = low.leftLowpass.a, bL = low.leftLowpass.b;
  const double aR = low.rightLowpass.a, bR = low.rightLowpass.b;
  double yL = low.leftLowpass.y, yR = low.rightLowpass.y;
  const ops::FilterCoefficients& g = shelf.c;
  const double tone[5] = {g.a0, g.a1, g.a2, g.b1, g.b2};
  ops::BiquadPair pairs[4] = {colour.dip, colour.peak, colour.shelf, shelf.pair};
  TailSections sections(pairs, {colour.c1, colour.c2, colour.c3, tone});
  const double blend = colour.blend, gain = colour.gain;
  bool finite = true;
  // Step i: the tone stages of sample i and their balance x[i] (kept LAG x 3 steps for the
  // colour's input and its blend), the four sections, then the colour of sample i - 3 LAG.
  constexpr Index LAG = TailSections::LAG;
  constexpr Index RING = 16;  // > 3 LAG
  ops::Lanes balanced[RING] = {};
  Eight back[LAG] = {};  // the sections' outputs of the last LAG steps
  const auto stepAt = [&](Index i, EightMask active, Index slot) {
    ops::Lanes lowBand = {0, 0}, highBand = {0, 0};
    if (i < n) {
      const double inLeft = low.left[i], inRight = low.right[i];
      yR = std::fma(inRight, aR, bR * yR);
      yL = std::fma(inLeft, aL, bL * yL);
      finite &= (std::fabs(yL) <= DBL_MAX) & (std::fabs(yR) <= DBL_MAX);
      lowBand = ops::Lanes{inLeft - yL, inRight - yR};
      highBand = ops::Lanes{high.left[i], high.right[i]};
    }
    const Eight before = back[slot];
    const ops::Lanes x = balanced[(i + RING - LAG) % RING];
    // {x, highBand} and the dip's and peak's outputs LAG steps before, as shuffles in registers.
    const Four ends = __builtin_shufflevector(x, highBand, 0, 1, 2, 3);
    const Four middle = __builtin_shufflevector(before, before, 0, 1, 2, 3);
    const Eight in = __builtin_shufflevector(ends, middle, 0, 1, 4, 5, 6, 7, 2, 3);
    const Eight out = sections.step(in, active);
    back[slot] = out;
    if (i < n)
      balanced[i % RING] = lowBand * balance.a + TailSections::pair<3>(out) * balance.b;
    if (i >= 3 * LAG) {
      const Index j = i - 3 * LAG;
      const ops::Lanes a = balanced[j % RING];
      const ops::Lanes y = a + blend * (TailSections::pair<2>(out) * gain - a);
      outLeft[j] = y[0];
      outRight[j] = y[1];
    }
  };
  // Each section steps while its sample is one of the block's.
  const auto activeAt = [n](Index i) {
    auto in = [n](Index i, Index lag) -> long long { return i >= lag && i - lag < n ? -1 : 0; };
    const long long dip = in(i, LAG), peak = in(i, 2 * LAG), top = in(i, 3 * LAG);
    const long long tone = in(i, 0);
    return EightMask{dip, dip, peak, peak, top, top, tone, tone};
  };
  constexpr EightMask ALL = {-1, -1, -1, -1, -1, -1, -1, -1};
  Index i = 0;
  for (; i < 3 * LAG; ++i) stepAt(i, activeAt(i), i % LAG);
  // LAG steps at a time while every section is at work, from a multiple of LAG on.
  for (; i + LAG <= n; i += LAG) {
#pragma GCC unroll 4
    for (Index k = 0; k < LAG; ++k) stepAt(i + k, ALL, k);
  }
  for (; i < n + 3 * LAG; ++i) stepAt(i, activeAt(i), i % LAG);
  if (!finite) return false;
  low.leftLowpass.y = yL;
  low.rightLowpass.y = yR;
  sections.keep(pairs);
  colour.dip = pairs[0];
  colour.peak = pairs[1];
  colour.shelf = pairs[2];
  high.shelf = pairs[3];
  return true;
}

}  // namespace VORN::rotary
