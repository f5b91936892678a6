// The line~ sections: the fourteen slews that smooth parameter changes over the global slew
// time, and "glide", which ramps the played note number.
#pragma once

#include <cmath>

#include "operators/line.hpp"
#include "section.hpp"

namespace VORN::synth {

// A section holding one line~: no inputs, its ramp as output. The end of the last pending
// segment schedules a clock event to the section, which only brings its time up to date.
template <class Self>
class LineSection : public VoiceSection<Self> {
 public:
  void prepareToProcess(number rate, Index maxBlock, bool force) override {
    this->prepare_voice_block(rate, maxBlock, force);
    line.reserve_for_block(long(this->maxBlockSize));
  }
  void process(ConstSampleArray, Index, SampleArray outputs, Index numOutputs, Index n) override {
    this->begin_block(n);
    perform(outputOrDummy(outputs, numOutputs, 0, this->dummyBuffer), n);
    this->end_block(n);
  }

  // The ramp of the coming block (linetilde_NN_perform).
  void perform(SampleValue* out, Index n) {
    if (line.perform(out, long(n), double(this->sampleCount)))
      this->getEngine()->scheduleClockEventWithValue(this->self_target(), RAMP_END_CLOCK,
                                                     this->block_end_time(n), 0);
  }

  double value() const { return line.value; }
  // True when no segment is pending: the coming block is value() throughout.
  bool rests() const { return line.segments.empty(); }

 protected:
  void reset_line() {
    this->reset_block_state();
    line.value = 0;
    line.default_time_ms = 0;
    line.keep_time = false;
    line.segments.clear();
  }
  // [target, time ms] applied at the section's current event sample (linetilde_NN_segments_set).
  void segments_set(double target, double time_ms) {
    const double pair[] = {target, time_ms};
    const double counter = double(this->sampleCount);
    line.set_segments(pair, counter, counter + double(this->sampleOffset), this->sampleRate);
  }

  ops::Line line;
};

// A slew: each new target ramps from the present output over the slew time.
class Slew final : public LineSection<Slew> {
 public:
  void assignDefaults() {
    reset_line();
    slewTimeMs = 50;
  }

  // Target input at the caller's event time: [v, slew time] to the line~. A value that is not
  // finite never reaches the ramp.
  void slew_target_set(double v, MillisecondTime callerTime) {
    updateTime(callerTime);
    if (std::isfinite(v)) segments_set(v, slewTimeMs);
  }
  // Time input (ms) for the next targets; a ramp in progress keeps its time.
  void slew_time_set(double ms, MillisecondTime callerTime) {
    updateTime(callerTime);
    if (std::isfinite(ms)) slewTimeMs = ms;
  }
  double slew_time() const { return slewTimeMs; }

 private:
  double slewTimeMs = 50;  // the one-element time list
};

// "glide": a note from silence jumps, a legato note glides over glide_time.
class VORNSubpatcher_304 final : public LineSection<VORNSubpatcher_304> {
 public:
  void assignDefaults() {
    reset_line();
    glideTime = 0;
    previousGate = 0;
    glidePair[0] = glidePair[1] = 0;
  }

  void glide_time_set(double ms, MillisecondTime callerTime) {
    updateTime(callerTime);
    if (std::isfinite(ms)) glideTime = ms;
  }
  // Gate of a note message (1 while notes are held): an unchanged gate makes the next segment
  // glide over the glide time, a change makes it a step.
  void glide_gate_set(double gate, MillisecondTime callerTime) {
    updateTime(callerTime);
    const double change = gate - previousGate;
    previousGate = gate;
    glidePair[1] = change == 0 ? glideTime : 0;
  }
  // Target note: the segment [note, time] from the event sample.
  void glide_pitch_set(double note, MillisecondTime callerTime) {
    updateTime(callerTime);
    glidePair[0] = note;
    segments_set(glidePair[0], glidePair[1]);
  }

 private:
  double glideTime = 0;
  double previousGate = 0;
  double glidePair[2] = {0, 0};  // [note, segment time in ms]
};

// The generated names of the top-level slews: one class in four places (and ten nested).
using VORNSubpatcher_306 = Slew;  // "slew[3]", osc_pulse_amp
using VORNSubpatcher_313 = Slew;  // "slew[2]", osc_saw_amp
using VORNSubpatcher_315 = Slew;  // "slew[1]", osc_noise_amp
using VORNSubpatcher_317 = Slew;  // "slew", amplitude

}  // namespace VORN::synth
