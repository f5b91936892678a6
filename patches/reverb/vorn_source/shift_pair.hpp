// What "Pitch~" and "Octave~" share: the pitch and window chains of number boxes, the 50 ms
// frequency and span ramps, the phasor and its half-cycle copy, and the two shifters they drive.
#pragma once

#include <algorithm>
#include <cmath>

#include "operators/phase_ramp.hpp"
#include "section.hpp"
#include "shifter.hpp"

namespace VORN::reverb {

// Object ids of a pair's boxes and the end-of-list clock indices of its two ramps.
struct ShiftPairIds {
  MessageTag semitones, ratio, product, frequency, window, span;
  ClockId frequencyClock, spanClock;
};

template <class Self, class Left, class Right>
class ShiftPair : public Section<Self> {
 public:
  static constexpr double RAMP_MS = 50;

  // An infinite number of semitones gives the ratio 0 (see semitones_set), a finite frequency.
  static constexpr bool takes_infinity(MessageTag objectId) {
    return objectId == Self::IDS.semitones;
  }

  // Pitch chain: semitones st -> 1 - 2^(st / 12) -> x 1000 -> / window -> the frequency ramp.
  void semitones_set(number st) {
    st = this->showNumber(semitonesBox, Self::IDS.semitones, st);
    self().after_semitones(st);
    double r = std::pow(2.0, st / 12);
    if (!(std::fabs(r) < 8.98846567431158e307)) r = 0;  // infinite, NaN or beyond 2^1023
    ratio_set(1 - r);
  }
  void ratio_set(number v) {
    v = this->showNumber(ratioBox, Self::IDS.ratio, v);
    product_set(v * multiplier);
  }
  void product_set(number v) {
    product = this->showNumber(productBox, Self::IDS.product, v);
    frequency_set(divisor == 0 ? 0 : product / divisor);
  }
  void frequency_set(number v) {
    this->ramp_to(frequencyRamp, this->showNumber(frequencyBox, Self::IDS.frequency, v));
  }
  // Window chain: ms -> span in samples (its ramp) and the divisor of the pitch chain.
  void window_set(number w) {
    w = this->showNumber(windowBox, Self::IDS.window, w);
    span_set(w * this->sampleRate * 0.001);
    divisor = w;
    frequency_set(w == 0 ? 0 : product / w);
  }
  void span_set(number v) { this->ramp_to(spanRamp, this->showNumber(spanBox, Self::IDS.span, v)); }

  auto sections() {
    return std::tuple{SectionEntry{shift_1, "Shift~[1]"}, SectionEntry{shift, "Shift~"}};
  }
  // The shifters' data references, in child order (at initialize()).
  void allocateDataRefs() {
    shift_1.allocateDataRefs();
    shift.allocateDataRefs();
  }

  Left shift_1;  // left channel
  Right shift;   // right channel

 protected:
  void assign_chain_defaults() {
    semitonesBox = ratioBox = productBox = frequencyBox = windowBox = spanBox = {};
    multiplier = 1000;
    product = 0;
    divisor = 1;
    for (ops::Line* ramp : {&frequencyRamp, &spanRamp}) {
      *ramp = {};
      ramp->default_time_ms = RAMP_MS;
      ramp->keep_time = true;
    }
    phasor = {};
    this->sampleRate = 44100;
    this->invSampleRate = 1 / this->sampleRate;
  }

  void announce_chain() {
    this->announceNumberBoxes({Self::IDS.ratio, Self::IDS.product, Self::IDS.semitones,
                               Self::IDS.frequency, Self::IDS.window, Self::IDS.span});
  }

  // Buffers grown and the phasor's rate set; true when the section's own operators must be
  // prepared again. The shifters prepare themselves.
  template <class... Buffers>
  bool prepare_chain(number rate, Index maxBlock, bool force, Buffers&... more) {
    const bool again =
        this->prepareBlockState(rate, maxBlock, force, frequency, phaseA, phaseB, span, shiftedL,
                                shiftedR, this->zeroBuffer, this->dummyBuffer, more...);
    if (again) phasor.prepare(rate);
    return again;
  }

  // The phases and span of the block, then the right shifter on input 1 and the left on input 0.
  void run_shifters(ConstSampleArray inputs, Index numInputs, SampleValue* outL, SampleValue* outR,
                    Index n) {
    const SampleValue* inL = inputOrZero(inputs, numInputs, 0, zeroBuffer);
    const SampleValue* inR = inputOrZero(inputs, numInputs, 1, zeroBuffer);
    // With no ramp running and the phasor at rest, the phases and span hold one value all block
    // (the ramps would only fill their buffers with it).
    const double phase = phasor.phase;
    if (frequencyRamp.segments.empty() && spanRamp.segments.empty() &&
        phasor.rests_at(frequencyRamp.value) &&
        reverb::Shifter::process_resting_pair(shift, shift_1, inR, inL, phase,
                                              ops::wrap_phase(phase - 0.5), spanRamp.value, outR,
                                              outL, n))
      return;
    if (ramp_phases(n))
      std::fill_n(phaseB.data(), n, ops::wrap_phase(phasor.phase - 0.5));  // one phase all block
    else
      ops::half_cycle_on(phaseA.data(), phaseB.data(), long(n));
    this->perform_ramp(spanRamp, Self::IDS.spanClock, span.data(), n);
    reverb::Shifter::process_pair(shift, shift_1, inR, inL, phaseA.data(), phaseB.data(),
                                  span.data(), outR, outL, n);
  }

  // The phasor's phases of the block into phaseA: true when they hold one phase all block. A
  // frequency ramp without segments is taken at its value (its fill of the block left out).
  bool ramp_phases(Index n) {
    if (frequencyRamp.segments.empty())
      return phasor.run_block(frequencyRamp.value, phaseA.data(), long(n));
    this->perform_ramp(frequencyRamp, Self::IDS.frequencyClock, frequency.data(), n);
    return phasor.run_block(frequency.data(), phaseA.data(), long(n));
  }

  ops::NumberBox semitonesBox, ratioBox, productBox, frequencyBox, windowBox, spanBox;
  number multiplier = 1000;
  number product = 0;
  number divisor = 1;
  ops::Line frequencyRamp, spanRamp;
  ops::PhaseRamp phasor;
  SignalBuffer frequency, phaseA, phaseB, span, shiftedL, shiftedR, zeroBuffer, dummyBuffer;

 private:
  Self& self() { return static_cast<Self&>(*this); }
};

}  // namespace VORN::reverb
