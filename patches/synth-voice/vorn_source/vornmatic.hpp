// The synth voice: last-note-priority mono voicing with glide, a band-limited pulse and saw
// and noise, a non-linear ladder, two ADSR envelopes and an LFO; six outports report the
// modulated values.
#pragma once

#include <cmath>
#include <tuple>

#include "lfo.hpp"
#include "modulation_math.hpp"
#include "mono_voicing.hpp"
#include "nyquist_clamp.hpp"
#include "operators/adsr.hpp"
#include "operators/bandlimited_oscillators.hpp"
#include "operators/event_signal.hpp"
#include "operators/global_transport.hpp"
#include "operators/ladder_filter.hpp"
#include "operators/mtof.hpp"
#include "operators/phase_ramp.hpp"
#include "operators/scale_map.hpp"
#include "reset_trigger.hpp"
#include "runtime/vorn.hpp"
#include "slew.hpp"
#include "voice_tables.hpp"

namespace VORN {

// Only the EXTERNALENGINE specialization below is defined; the primary template is declared but
// never given a body.
template <class ENGINE>
class vornmatic;

// The 30 equals the number of rows in PARAMETERS; the voice also takes the NoteReceiver calls
// (gate_deliver, pitch_deliver) that its monoVoicing section makes on it, since assignDefaults
// points that section's receiver here.
template <>
class vornmatic<EXTERNALENGINE> final : public TopPatcher<vornmatic<EXTERNALENGINE>, 30>,
                                        public synth::NoteReceiver {
  using Base = TopPatcher<vornmatic, 30>;
  // The base needs the private init steps, the forwards and the signal buffers, hence both
  // friendships.
  friend Base;
  friend Base::PatcherCore;

 public:
  // No audio inputs: processBlock ignores its input arguments and builds the sound from MIDI
  // alone.
  static constexpr PatcherShape SHAPE = {.midiInputs = 1, .outputChannels = 1};

  // Rebuilds the transport and clears the envelopes' edge memory and the phase ramps when the
  // block state changes, on force, or on the first call; a changed rate also resets the ladder
  // before the sections are prepared.
  void prepareToProcess(number rate, Index maxBlock, bool force) override;
  // One block (the base splits long ones and keeps the time and the frame count).
  void processBlock(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
                    Index n);
  // Index 0 is the tuning table and 1 the sine period; getDataRef returns null for any other
  // index.
  Index getNumDataRefs() const override { return 2; }
  DataRef* getDataRef(DataRefIndex index) override;

  // Every byte to the voicing section at the event's sample, then the controller bindings.
  void processMidiEvent(MillisecondTime time, int port, ConstByteArray data, Index length) override;
  // Index 0 re-reads both converters' views; every index, 0 included, is also passed on to
  // lfoShape.
  void processDataViewUpdate(DataRefIndex index, MillisecondTime time) override;

  // Transport: kept up to date, read by nothing that sounds; the LFO only takes the time.
  void processTempoEvent(MillisecondTime time, number tempo) override;
  void processTransportEvent(MillisecondTime time, TransportState state) override;
  // Tempo, transport and time-signature events move the LFO's time only when the transport reports
  // a change; beat time only on a jump over 0.001 beats; BBU always.
  void processBeatTimeEvent(MillisecondTime time, number beats) override;
  void processTimeSignatureEvent(MillisecondTime time, Int numerator, Int denominator) override;
  void processBBUEvent(MillisecondTime time, number bars, number beats, number units) override;

  // The voicing section's gate and pitch (NoteReceiver).
  void gate_deliver(double gate, MillisecondTime time) override;
  // Pitch goes to glide alone; the gate also restarts phases and envelopes, but only when its
  // value differs from the stored gate.
  void pitch_deliver(double note, MillisecondTime time) override;

  // One entry per section member, in declaration order, with the path its tags are built on
  // (compare nyquistClamp's loadbang path).
  auto sections() {
    return std::tuple{SectionEntry{nyquistClamp, "nyquist-clamp"},
                      SectionEntry{glide, "glide"},
                      SectionEntry{monoVoicing, "mono-voicing-logic"},
                      SectionEntry{slew3, "slew[3]"},
                      SectionEntry{resetTrig1, "reset-trig[1]"},
                      SectionEntry{pulseWidthMath, "pulse-width-math"},
                      SectionEntry{pitchOffsetMath, "pitch-offset-math"},
                      SectionEntry{filterFrequencyMath, "filter-frequency-math"},
                      SectionEntry{nyquistClamp1, "nyquist-clamp[1]"},
                      SectionEntry{nyquistClamp2, "nyquist-clamp[2]"},
                      SectionEntry{slew2, "slew[2]"},
                      SectionEntry{resetTrig, "reset-trig"},
                      SectionEntry{slew1, "slew[1]"},
                      SectionEntry{amplitudeLfoMath, "amplitude-lfo-math"},
                      SectionEntry{slew, "slew"},
                      SectionEntry{lfoShape, "lfo-shape"},
                      SectionEntry{lfoFrequencyMath, "lfo-frequency-math"}};
  }

 private:
  // Steps of initialize (see the runtime's top patcher).
  void assignDefaults();
  // bindDataViews creates the two tuning-table views that allocateDataRefs sizes and fills, so it
  // must run first.
  void bindDataViews();
  void allocateDataRefs();
  void scheduleStartupEvents();

  // Forwards of the parameter setters (after clamping, storing and reporting).
  void filter_freq_forward(number v);
  void filter_resonance_forward(number v);
  void filter_env_amt_forward(number v);
  void filter_lfo_amt_forward(number v);
  void amp_env_attack_forward(number v);
  // Decay, sustain and release are plain fields read at the next sample; only the attack times
  // travel as event signals with a sample offset.
  void amp_env_decay_forward(number v) { adsr_01.decay_ms = v; }
  void amp_env_sustain_forward(number v) { adsr_01.sustain = v; }
  void amp_env_release_forward(number v) { adsr_01.release_ms = v; }
  void osc_pulse_amp_forward(number v);
  void osc_pulse_width_forward(number v);
  void osc_pw_env_amt_forward(number v);
  void osc_pw_lfo_amt_forward(number v);
  void osc_saw_amp_forward(number v);
  void osc_saw_detune_forward(number v) { sawDetune = v; }
  // The fine control is in cents: 50 over the divisor 100 gives 0.5 semitone, added to the saw's
  // pitch beside sawDetune; a zero divisor yields no detune.
  void osc_saw_detune_fine_forward(number v) {
    sawFineDetune = fineDetuneDivisor == 0 ? 0 : v / fineDetuneDivisor;
  }
  void osc_noise_amp_forward(number v);
  void lfo_shape_forward(number v);
  void lfo_freq_forward(number v);
  void lfo_freq_env_amt_forward(number v);
  void amp_lfo_amt_forward(number v);
  void mod_env_attack_forward(number v);
  void mod_env_decay_forward(number v) { adsr_02.decay_ms = v; }
  void mod_env_sustain_forward(number v) { adsr_02.sustain = v; }
  void mod_env_release_forward(number v) { adsr_02.release_ms = v; }
  void amplitude_forward(number v);
  void osc_pitch_forward(number v);
  void osc_pitch_env_amt_forward(number v);
  void osc_pitch_lfo_amt_forward(number v);
  void glide_time_forward(number v);
  // The global_slew_time fan-out to the fourteen slews.
  void send_01_input_number_set(number v);

  // Signal chain pieces (vornmatic_process.cpp).
  void envelope(ops::Adsr& env, ops::EventSignal& attack, SampleValue* out, Index n);
  // Reads pitch, pulseWidth, the level and reset buffers, writes mix and reuses frequency;
  // processBlock calls it only after pitch is complete.
  void oscillators(Index n);

  // Both refs are set up in assignDefaults with the indices getDataRef hands out.
  DataRef VORNDefaultMtofLookupTable256;
  DataRef VORNDefaultSinus;
  // Two views of the same tuning table, both requested at 65536 frames; 01 feeds the pulse's
  // converter and 02 the saw's.
  SampleBufferRef mtof_tilde_01_buffer;
  SampleBufferRef mtof_tilde_02_buffer;

  ops::Mtof mtof_tilde_01;
  ops::Mtof mtof_tilde_02;
  ops::ScaleMap scale_01{0, 1, 0.25, 5.05, 1};  // filter_resonance -> ladder resonance
  // Set only when filter_resonance changes, so the ladder gets one value for the whole block.
  double resonance = 0;
  double sawDetune = 0;            // semitones
  double sawFineDetune = 0;        // semitones
  double fineDetuneDivisor = 100;  // cents per semitone
  ops::PhaseRamp phasor_01;        // pulse
  ops::PhaseRamp phasor_02;        // saw
  // Updated every sample from the clamped frequency before the band-limited shape reads it.
  ops::StepShape pulseStep;        // the pulse's dt and factors of its last frequency
  ops::StepShape sawStep;
  // Shared by both envelopes; processBlock ends its block only after adsr_02, while each attack
  // signal is ended inside envelope().
  ops::EventSignal gateSignal;
  ops::EventSignal ampAttack;
  ops::EventSignal modAttack;
  // The last gate delivered; repeats of the same value trigger no reset.
  double gate = 0;
  ops::Adsr adsr_01;  // amplitude envelope
  ops::Adsr adsr_02;  // modulation envelope
  // Xoshiro state seeded in bindDataViews; each sample draws one uniform value that scales the
  // noise level.
  std::uint64_t noise_01[4] = {};
  // Carries filter state across blocks; cleared whenever the sample rate changes.
  ops::LadderFilter gen_02;
  ops::GlobalTransport globaltransport;
  // The LFO-rate and cutoff mappings of the last control value (steady controls are common).
  struct Mapping {
    // NaN never compares equal, so the first map always computes; a NaN input is recomputed each
    // time and out is 0 until then.
    double in = NAN;
    double out = 0;
    template <class F>
    double map(double x, F&& f) {
      if (!(x == in)) {
        in = x;
        out = f(x);
      }
      return out;
    }
  };
  Mapping rateMapping;
  Mapping cutoffMapping;

  // Sized by prepareBlockState; several are written by one step and read by later ones within the
  // same block.
  SignalBuffer zeroBuffer;
  SignalBuffer dummyBuffer;
  SignalBuffer glideNote;
  SignalBuffer pulseLevel;
  SignalBuffer pulseReset;
  SignalBuffer sawLevel;
  SignalBuffer sawReset;
  SignalBuffer noiseLevel;
  SignalBuffer mix;
  SignalBuffer ampEnvelope;
  SignalBuffer level;
  SignalBuffer modEnvelope;
  SignalBuffer lfoRate;
  SignalBuffer lfo;
  SignalBuffer ampFactor;
  SignalBuffer pulseWidth;
  SignalBuffer pitch;
  // Holds the saw's frequencies, then is overwritten with the pulse's within oscillators.
  SignalBuffer frequency;
  // Mapped to Hz, then clamped in place by nyquistClamp1 before the ladder reads it.
  SignalBuffer cutoff;
  SignalBuffer filtered;
  // False until the first prepare, forcing the full reset then.
  bool prepared = false;

  // nyquistClamp clamps the pulse frequency, nyquistClamp1 the cutoff and nyquistClamp2 the saw
  // frequency.
  synth::VORNSubpatcher_303 nyquistClamp{0.25, "nyquist-clamp/loadbang_obj-50"};
  synth::VORNSubpatcher_304 glide;
  synth::VORNSubpatcher_305 monoVoicing;
  synth::VORNSubpatcher_306 slew3;
  synth::VORNSubpatcher_307 resetTrig1;
  // The Kind picks the mapping; each of these three takes the modulation envelope and the LFO as
  // inputs.
  synth::VORNSubpatcher_308 pulseWidthMath{synth::ModulationMath::Kind::PulseWidth};
  synth::VORNSubpatcher_309 pitchOffsetMath{synth::ModulationMath::Kind::PitchOffset};
  synth::VORNSubpatcher_310 filterFrequencyMath{synth::ModulationMath::Kind::FilterFrequency};
  synth::VORNSubpatcher_311 nyquistClamp1{0.5, "nyquist-clamp[1]/loadbang_obj-50"};
  synth::VORNSubpatcher_312 nyquistClamp2{0.25, "nyquist-clamp[2]/loadbang_obj-50"};
  synth::VORNSubpatcher_313 slew2;
  synth::VORNSubpatcher_314 resetTrig;
  synth::VORNSubpatcher_315 slew1;
  synth::VORNSubpatcher_316 amplitudeLfoMath;
  synth::VORNSubpatcher_317 slew;
  // Reads the sine table; its output is marked unused while all four LFO amounts rest at 0.
  synth::VORNSubpatcher_318 lfoShape;
  synth::VORNSubpatcher_319 lfoFrequencyMath;

 public:
  // Tables (after the members they point to).
  using V = vornmatic;
  // The row position is the parameter index: the forwards pass 0, 9, 17, 25, 26 and 27 to
  // convertToNormalizedParameterValue, exactly the rows marked true, so inserting or reordering
  // rows shifts those indices.
  static constexpr ParameterRow<V> PARAMETERS[] = {
      {synth::FILTER_FREQ, &V::filter_freq_forward, true},
      {{"filter_resonance", 0, 1, 0.2}, &V::filter_resonance_forward},
      {{"filter_env_amt", -1, 1, 0}, &V::filter_env_amt_forward},
      {{"filter_lfo_amt", -1, 1, 0}, &V::filter_lfo_amt_forward},
      {synth::power("amp_env_attack", 0, 5000, 30, 3), &V::amp_env_attack_forward},
      {synth::power("amp_env_decay", 1, 5000, 200, 3), &V::amp_env_decay_forward},
      {synth::power("amp_env_sustain", 0, 1, 0.5, 0.8), &V::amp_env_sustain_forward},
      {synth::power("amp_env_release", 1, 90000, 300, 5), &V::amp_env_release_forward},
      {synth::power("osc_pulse_amp", 0, 1, 1, 0.8), &V::osc_pulse_amp_forward},
      {{"osc_pulse_width", -1, 1, 0}, &V::osc_pulse_width_forward, true},
      {{"osc_pw_env_amt", -1, 1, 0}, &V::osc_pw_env_amt_forward},
      {{"osc_pw_lfo_amt", -1, 1, 0}, &V::osc_pw_lfo_amt_forward},
      {synth::power("osc_saw_amp", 0, 1, 0, 0.8), &V::osc_saw_amp_forward},
      {{"osc_saw_detune", -48, 48, 0}, &V::osc_saw_detune_forward},
      {{"osc_saw_detune_fine", -100, 100, 0}, &V::osc_saw_detune_fine_forward},
      {synth::power("osc_noise_amp", 0, 1, 0, 0.8), &V::osc_noise_amp_forward},
      {synth::LFO_SHAPE, &V::lfo_shape_forward},
      {synth::power("lfo_freq", 0.1, 1000, 1, 8), &V::lfo_freq_forward, true},
      {{"lfo_freq_env_amt", -1, 1, 0}, &V::lfo_freq_env_amt_forward},
      {{"amp_lfo_amt", -1, 1, 0}, &V::amp_lfo_amt_forward},
      {synth::power("mod_env_attack", 0, 5000, 100, 3), &V::mod_env_attack_forward},
      {synth::power("mod_env_decay", 1, 5000, 500, 3), &V::mod_env_decay_forward},
      {synth::power("mod_env_sustain", 0, 1, 0.5, 0.8), &V::mod_env_sustain_forward},
      {synth::power("mod_env_release", 1, 90000, 150, 5), &V::mod_env_release_forward},
      {{"amplitude", 0, 1, 1}, &V::amplitude_forward},
      {{"osc_pitch", -48, 48, 0}, &V::osc_pitch_forward, true},
      {{"osc_pitch_env_amt", -48, 48, 0}, &V::osc_pitch_env_amt_forward, true},
      {{"osc_pitch_lfo_amt", -48, 48, 0}, &V::osc_pitch_lfo_amt_forward, true},
      {synth::power("glide_time", 0, 5000, 0, 3), &V::glide_time_forward},
      {{"global_slew_time", 0, 5000, 50}, &V::send_01_input_number_set},
  };
  // Presets are written and read in the same setter order.
  static constexpr const auto& PRESET_WRITE_ORDER = synth::SETTER_ORDER;
  static constexpr const auto& PRESET_READ_ORDER = synth::SETTER_ORDER;
  static constexpr const auto& CONTROL_CHANGES = synth::CONTROL_CHANGES;
  static constexpr const auto& MESSAGES = synth::MESSAGES;
  static constexpr const auto& TAGS = synth::TOP_TAGS;
};

}  // namespace VORN
