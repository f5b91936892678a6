// The voice's life: defaults, views and seeds, the lookup tables, the start-up events, the
// prepare, and the data references.
#include "vornmatic.hpp"

#include <cmath>
#include <ctime>

namespace VORN {

using Voice = vornmatic<EXTERNALENGINE>;

namespace {

// Seed of a noise generator: the process clock plus a draw of the library's generator.
void seedNoise(std::uint64_t state[4]) {
  xoshiro_reset(double(std::clock()) + 10000 * globalrandom(), state);
}

}  // namespace

void Voice::assignDefaults() {
  VORNDefaultMtofLookupTable256.setup("VORNDefaultMtofLookupTable256", 0);
  VORNDefaultSinus.setup("VORNDefaultSinus", 1);
  mtof_tilde_01 = {};
  mtof_tilde_02 = {};
  resonance = 0;
  sawDetune = sawFineDetune = 0;
  fineDetuneDivisor = 100;
  phasor_01 = {};
  phasor_02 = {};
  pulseStep = sawStep = {};
  gateSignal = {};
  ampAttack = {};
  modAttack = {};
  gate = 0;
  adsr_01 = {};
  adsr_02 = {};
  gen_02 = {};
  globaltransport.reset();
  rateMapping = {};
  cutoffMapping = {};
  prepared = false;
  monoVoicing.receiver = this;
}

// Views of the tables, the noise seeds, the envelopes' and triggers' start state.
void Voice::bindDataViews() {
  mtof_tilde_01_buffer = new SampleBuffer(VORNDefaultMtofLookupTable256);
  mtof_tilde_02_buffer = new SampleBuffer(VORNDefaultMtofLookupTable256);
  lfoShape.bind_table_view(VORNDefaultSinus);
  seedNoise(noise_01);
  for (auto [env, attack] : {std::pair{&adsr_01, &ampAttack}, std::pair{&adsr_02, &modAttack}}) {
    env->attack_done = 0;
    env->smoothed_sustain = 0.5;
    attack->hold = 0;  // the stored attack time; the start-up bangs set it
  }
  resetTrig1.apply_initial_value();
  resetTrig.apply_initial_value();
  seedNoise(lfoShape.noise_state());
  lfoShape.reset_trigger().apply_initial_value();
}

// The tuning table (65536 points of 2^((x - 69) / 12), x from -256 to 256) and one cosine
// period (16384 points), each filled when freshly allocated and announced when it has memory.
void Voice::allocateDataRefs() {
  SampleBufferRef& sinus = lfoShape.table_view();
  sinus->requestSize(16384, 1);
  sinus->setSampleRate(sampleRate);
  sinus->allocateIfNeeded();
  for (SampleBufferRef* view : {&mtof_tilde_01_buffer, &mtof_tilde_02_buffer}) {
    (*view)->requestSize(65536, 1);
    (*view)->setSampleRate(sampleRate);
  }
  mtof_tilde_01_buffer->allocateIfNeeded();
  mtof_tilde_02_buffer->allocateIfNeeded();

  if (VORNDefaultMtofLookupTable256.requestedSize != 0) {
    mtof_tilde_01_buffer->reInit();
    if (VORNDefaultMtofLookupTable256.fresh && mtof_tilde_01_buffer->channels > 0) {
      double* table = mtof_tilde_01_buffer->data;
      const std::size_t n = mtof_tilde_01_buffer->frames;
      const double step = n > 1 ? 512.0 / double(n - 1) : 0;
      for (std::size_t i = 0; i < n; ++i)
        table[i * mtof_tilde_01_buffer->channels] =
            std::exp((double(i) * step - 256 - 69) * 0.057762265);
    }
    getEngine()->sendDataRefUpdated(0);
  }
  if (VORNDefaultSinus.requestedSize != 0) {
    sinus->reInit();
    if (VORNDefaultSinus.fresh && sinus->channels > 0) {
      double* table = sinus->data;
      const std::size_t n = sinus->frames;
      for (std::size_t i = 0; i < n; ++i)
        table[i * sinus->channels] = std::cos(2 * M_PI * double(i) / double(n));
    }
    getEngine()->sendDataRefUpdated(1);
  }
  mtof_tilde_02_buffer->reInit();
  lfoShape.rebind_table();
}

// The clamps' start-up clock events; the reporting sections only take the engine's time.
void Voice::scheduleStartupEvents() {
  const MillisecondTime now = getEngine()->getCurrentTime();
  nyquistClamp.schedule_startup();
  pulseWidthMath.updateTime(now);
  pitchOffsetMath.updateTime(now);
  filterFrequencyMath.updateTime(now);
  nyquistClamp1.schedule_startup();
  nyquistClamp2.schedule_startup();
  amplitudeLfoMath.updateTime(now);
  lfoShape.updateTime(now);
}

void Voice::prepareToProcess(number rate, Index maxBlock, bool force) {
  const number previousRate = sampleRate;
  const bool changed =
      prepareBlockState(rate, maxBlock, zeroBuffer, dummyBuffer, glideNote, pulseLevel, pulseReset,
                        sawLevel, sawReset, noiseLevel, mix, ampEnvelope, level, modEnvelope,
                        lfoRate, lfo, ampFactor, pulseWidth, pitch, frequency, cutoff, filtered);
  for (ops::EventSignal* feed : {&gateSignal, &ampAttack, &modAttack})
    feed->resize(int64_t(maxBlockSize));
  globaltransport.reserve(int64_t(maxBlockSize));
  globaltransport.set_block(int64_t(vectorSize), sampleRate);
  if (changed || force || !prepared) {
    globaltransport.fill();
    gateSignal.position = ampAttack.position = modAttack.position = 0;
    for (ops::Adsr* env : {&adsr_01, &adsr_02}) env->previous_gate = env->previous_trigger = 0;
    phasor_01.prepare(sampleRate);
    phasor_02.prepare(sampleRate);
    prepared = true;
  }
  // The ladder's states only make sense with the coefficients of the rate they ran at. With the
  // cutoff clamped at half the rate g is about 1e4, and the integrators may hold hundreds while
  // the output barely shows them; under a new rate's smaller g they would drive the loop far past
  // its saturation and it would run away. A new rate starts the ladder from rest.
  if (sampleRate != previousRate) gen_02.reset();
  prepareSections(rate, maxBlock, force);
}

DataRef* Voice::getDataRef(DataRefIndex index) {
  if (index == 0) return &VORNDefaultMtofLookupTable256;
  if (index == 1) return &VORNDefaultSinus;
  return nullptr;
}

void Voice::processMidiEvent(MillisecondTime time, int, ConstByteArray data, Index length) {
  updateTime(time);
  if (data == nullptr) return;
  for (Index i = 0; i < length; ++i) {
    monoVoicing.updateTime(currentTime);
    monoVoicing.midiparse_01_midiin_set(data[i]);
  }
  applyControlChange(data, length);
}

// A notice for the tuning table re-reads the converters' views; one for the sine table the
// LFO's.
void Voice::processDataViewUpdate(DataRefIndex index, MillisecondTime time) {
  updateTime(time);
  if (index == 0) {
    mtof_tilde_01_buffer->reInit();
    mtof_tilde_02_buffer->reInit();
  }
  lfoShape.processDataViewUpdate(index, time);
}

// The gate of a note message at the event's sample: on a change the three phase resets and
// the envelopes' gate signal, then the glide's choice between a step and a glide.
void Voice::gate_deliver(double g, MillisecondTime time) {
  updateTime(time);
  if (g != gate) {
    resetTrig1.trigger_set(g, currentTime);
    resetTrig.trigger_set(g, currentTime);
    lfoShape.reset_set(g, currentTime);
    gateSignal.write(int64_t(sampleOffset), g, 0);
  }
  gate = g;
  glide.glide_gate_set(g, currentTime);
}

void Voice::pitch_deliver(double note, MillisecondTime time) {
  updateTime(time);
  glide.glide_pitch_set(note, currentTime);
}

void Voice::processTempoEvent(MillisecondTime time, number tempo) {
  updateTime(time);
  if (globaltransport.tempo_event(time, getEngine()->getCurrentTime(), tempo))
    lfoShape.updateTime(time);
}

void Voice::processTransportEvent(MillisecondTime time, TransportState state) {
  updateTime(time);
  if (globaltransport.state_event(time, getEngine()->getCurrentTime(), double(state)))
    lfoShape.updateTime(time);
}

// A jump of the beat time by more than a thousandth of a beat is the LFO's time too.
void Voice::processBeatTimeEvent(MillisecondTime time, number beats) {
  updateTime(time);
  const double before = globaltransport.beat_time(time, getEngine()->getCurrentTime());
  globaltransport.beat_time_event(time, beats);
  if (std::fabs(beats - before) > 0.001) lfoShape.updateTime(time);
}

void Voice::processTimeSignatureEvent(MillisecondTime time, Int numerator, Int denominator) {
  updateTime(time);
  if (globaltransport.time_signature_event(time, getEngine()->getCurrentTime(), double(numerator),
                                           double(denominator)))
    lfoShape.updateTime(time);
}

void Voice::processBBUEvent(MillisecondTime time, number bars, number beats, number units) {
  updateTime(time);
  globaltransport.bbu_event(time, getEngine()->getCurrentTime(), bars, beats, units);
  lfoShape.updateTime(time);
}

// The library's factory: a new voice, constructed but not initialized.
PatcherInterface* createvornmatic() {
  return new Voice();
}

}  // namespace VORN
