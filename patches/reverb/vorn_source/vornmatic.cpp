// The reverb's top patcher: life cycle, limiters and the block flow.
#include "vornmatic.hpp"

#include <cmath>
#include <ctime>

#include "ring_loops.hpp"

namespace VORN {

using namespace reverb;

namespace {

const char* const DATA_REF_NAMES[4] = {"gen_01_delay_1_bufferobj", "gen_01_delay_2_bufferobj",
                                       "gen_02_delay_1_bufferobj", "gen_02_delay_2_bufferobj"};

// A noise seed for one operator: the processor clock, the operator's number and the global
// generator, so two instances of the patch differ.
double noiseSeed(int operatorNumber) {
  return double(std::clock()) + operatorNumber + 10000 * globalrandom();
}

// The block's first signals from its inputs, in one pass: each input with the last block's
// feedback (s3, s4). The signals are the top's own buffers, apart from the runner's inputs and
// from each other.
RING_LOOP void takeInputs(const SampleValue* __restrict inL, const SampleValue* __restrict inR,
                          const SampleValue* __restrict fbL, const SampleValue* __restrict fbR,
                          SampleValue* __restrict s3, SampleValue* __restrict s4, Index n) {
  for (Index i = 0; i < n; ++i) {
    s3[i] = inL[i] + fbL[i];
    s4[i] = inR[i] + fbR[i];
  }
}

// out[i] = a[i] + in[i] * 0.5: a signal plus an input at half level, which the flow keeps in a
// signal of its own (s0, s1) for this sum alone. out is the top's own buffer, apart from both.
RING_LOOP void sumHalf(const SampleValue* __restrict a, const SampleValue* __restrict in,
                       SampleValue* __restrict out, Index n) {
  for (Index i = 0; i < n; ++i) out[i] = a[i] + in[i] * 0.5;
}

}  // namespace

void vornmatic<EXTERNALENGINE>::assignDefaults() {
  for (int k = 0; k < 4; ++k) dataRefs[k].setup(DATA_REF_NAMES[k], k);
  const double ranges[15][2] = {{0, 100}, {0, 100}, {0, 100}, {0, 100}, {0, 100},
                                {0, 100}, {0, 100}, {0, 100}, {0, 100}, {0, 100},
                                {-24, 24}, {0, 100}, {0, 100}, {25, 250}, {0, 1000}};
  ops::NumberBox* boxes[15] = {&numberobj_51, &numberobj_52, &numberobj_53, &numberobj_54,
                               &numberobj_55, &numberobj_56, &numberobj_57, &numberobj_58,
                               &numberobj_59, &numberobj_60, &numberobj_61, &numberobj_62,
                               &numberobj_63, &numberobj_64, &numberobj_65};
  for (int k = 0; k < 15; ++k) *boxes[k] = ops::NumberBox::with_range(ranges[k][0], ranges[k][1]);
  gen_01 = {};
  gen_02 = {};
  globaltransport.reset();
  sampleRate = 44100;
  invSampleRate = 1 / sampleRate;
}

void vornmatic<EXTERNALENGINE>::bindDataViews() {
  for (int k = 0; k < 4; ++k) views[k] = new Float64Buffer(dataRefs[k]);
}

void vornmatic<EXTERNALENGINE>::initializeObjects() {
  announceNumberBoxes({OBJ_OCTDAMP, OBJ_OCTVOL, OBJ_MIX, OBJ_DAMP, OBJ_DECAY, OBJ_PITCHVOL,
                       OBJ_REVVOL, OBJ_JITTER, OBJ_SIZE, OBJ_DIFF, OBJ_PITCH, OBJ_CHORUS,
                       OBJ_FEEDBACK, OBJ_WINDOW, OBJ_DELAY});
  const int64_t maxDelay = Limiter::max_delay_for(sampleRate);
  for (int k = 0; k < 4; ++k)
    views[k]->requestSize(std::size_t(ops::DelayLine::ring_size_for(maxDelay)), 1);
  octave.initializeObjects();
  mix.initializeObjects();
  volumes.initializeObjects();
  // Each seed draws from the global generator: drawn one statement at a time, since the order
  // in which a call's arguments are evaluated differs between compilers and targets.
  const double plateSeedA = noiseSeed(1);
  const double plateSeedB = noiseSeed(9);
  plate.initializeObjects(plateSeedA, plateSeedB);
  chorus.initializeObjects();
  const double feedbackSeedL = noiseSeed(1);
  const double feedbackSeedR = noiseSeed(2);
  feedback.initializeObjects(feedbackSeedL, feedbackSeedR);
  delay.initializeObjects();
  pitch.initializeObjects();
}

void vornmatic<EXTERNALENGINE>::scheduleStartupEvents() {
  octave.scheduleStartupEvents();
  feedback.updateTime(getEngine()->getCurrentTime());
  feedback.gate.scheduleStartupEvents();
  pitch.updateTime(getEngine()->getCurrentTime());
}

void vornmatic<EXTERNALENGINE>::allocateDataRefs() {
  for (int k = 0; k < 4; ++k) {
    views[k]->allocateIfNeeded();
    DataRef& ref = dataRefs[k];
    if (ref.requestedSize == 0) continue;
    if (ref.fresh) ref.clear();
    getEngine()->sendDataRefUpdated(ref.index);
  }
}

DataRef* vornmatic<EXTERNALENGINE>::getDataRef(DataRefIndex index) {
  return index >= 0 && index < 4 ? &dataRefs[index] : nullptr;
}

void vornmatic<EXTERNALENGINE>::processDataViewUpdate(DataRefIndex index, MillisecondTime time) {
  updateTime(time);
  if (index >= 0 && index < 4) {
    Limiter& limiter = index < 2 ? gen_01 : gen_02;
    ops::DelayLine& line = limiter.line[index % 2];
    views[index]->reInit();
    line.bind(views[index]->data, int64_t(views[index]->frames));
  }
  Base::processDataViewUpdate(index, time);
}

// Both look-ahead lines of a limiter (refs firstRef, firstRef + 1) sized, announced and
// cleared; its gain and smoothers keep their values.
void vornmatic<EXTERNALENGINE>::prepareLimiter(Limiter& limiter, int firstRef) {
  limiter.set_up = true;
  const int64_t maxDelay = Limiter::max_delay_for(sampleRate);
  for (int k = 0; k < 2; ++k) {
    ops::DelayLine& line = limiter.line[k];
    Float64BufferRef& view = views[firstRef + k];
    line.max_delay = maxDelay;
    if (view->channels == 0) view->requestedChannels = 1;
    view->allocateIfNeeded();
    view->setSize(std::size_t(ops::DelayLine::ring_size_for(maxDelay)));
    getEngine()->sendDataRefUpdated(firstRef + k);
    line.bind(view->data, int64_t(view->frames));
    line.clear();
  }
  limiter.clear_dc();
}

void vornmatic<EXTERNALENGINE>::prepareToProcess(number rate, Index maxBlock, bool force) {
  const bool changed =
      prepareBlockState(rate, maxBlock, signals[0], signals[1], signals[2], signals[3], signals[4],
                        signals[5], signals[6], signals[7], signals[8], signals[9], feedbackLeft,
                        feedbackRight, zeroBuffer, dummyBuffer);
  const bool again = changed || force || !gen_02.set_up;
  if (again) prepareLimiter(gen_02, 2);
  if (changed || force || !gen_01.set_up) prepareLimiter(gen_01, 0);
  globaltransport.reserve(int64_t(maxBlockSize));
  globaltransport.set_block(int64_t(vectorSize), sampleRate);
  if (again) globaltransport.fill();
  prepareSections(rate, maxBlock, force);
}

void vornmatic<EXTERNALENGINE>::processBlock(ConstSampleArray inputs, Index numInputs,
                                             SampleArray outputs, Index numOutputs, Index n) {
  globaltransport.set_block(int64_t(n), sampleRate);
  const auto [inL, inR, outL, outR] =
      stereoChannels(inputs, numInputs, outputs, numOutputs, zeroBuffer, dummyBuffer);
  SampleValue* s[10];
  for (int k = 0; k < 10; ++k) s[k] = signals[k].data();
  SampleValue* fbL = feedbackLeft.data();
  SampleValue* fbR = feedbackRight.data();

  // The runner's inputs stay as they are until Mix~ reads them: the half-level inputs (s0, s1)
  // are taken from them where the flow adds them.
  takeInputs(inL, inR, fbL, fbR, s[3], s[4], n);
  limiterBlock(gen_02, s[4], s[3], s[5], s[2], n, sampleRate);
  {
    const SampleValue* ins[2] = {s[2], s[5]};
    SampleValue* outs[2] = {s[4], s[3]};
    plate.process(ins, 2, outs, 2, n);
  }
  sumHalf(s[4], inL, s[5], n);
  {
    const SampleValue* ins[2] = {s[4], s[3]};
    SampleValue* outs[2] = {s[0], s[2]};
    pitch.process(ins, 2, outs, 2, n);
  }
  {
    const SampleValue* ins[2] = {s[0], s[2]};
    SampleValue* outs[2] = {s[6], s[7]};
    // Feedback~'s silent phases stepped in the chorus's sweep, where its slides leave room.
    chorus.carry(feedback.plainPhasesAhead(n));
    chorus.process(ins, 2, outs, 2, n);
  }
  {
    // Delay~ feeds Feedback~ alone: while that one ignores its input, nobody hears Delay~.
    const SampleValue* ins[2] = {s[6], s[7]};
    SampleValue* outs[2] = {s[2], s[0]};
    delay.process(ins, 2, outs, feedback.ignoresInput() ? 0 : 2, n);
  }
  {
    // Heard by the next block alone: straight into the feedback buffers (the inputs took this
    // block's feedback already).
    const SampleValue* ins[2] = {s[2], s[0]};
    SampleValue* outs[2] = {fbL, fbR};
    feedback.process(ins, 2, outs, 2, n);
  }
  sumHalf(s[3], inR, s[9], n);
  {
    const SampleValue* ins[2] = {s[5], s[9]};
    SampleValue* outs[2] = {s[1], s[8]};
    octave.process(ins, 2, outs, 2, n);
  }
  {
    const SampleValue* ins[6] = {s[1], s[8], s[4], s[3], s[6], s[7]};
    SampleValue* outs[2] = {s[9], s[5]};
    volumes.process(ins, 6, outs, 2, n);
  }
  limiterBlock(gen_01, s[9], s[5], s[7], s[6], n, sampleRate);
  {
    const SampleValue* ins[4] = {inL, inR, s[7], s[6]};
    SampleValue* outs[2] = {outL, outR};
    mix.process(ins, 4, outs, 2, n);
  }
  globaltransport.advance();
}

// A change of tempo, state or signature, and every bars-beats-units event, bring the sections
// that follow the transport (Octave~ and Pitch~) to the event's time.
void vornmatic<EXTERNALENGINE>::processTempoEvent(MillisecondTime time, number tempo) {
  updateTime(time);
  if (globaltransport.tempo_event(time, getEngine()->getCurrentTime(), tempo)) followTransport();
}

void vornmatic<EXTERNALENGINE>::processTransportEvent(MillisecondTime time, TransportState state) {
  updateTime(time);
  if (globaltransport.state_event(time, getEngine()->getCurrentTime(), double(state)))
    followTransport();
}

// A jump of more than a thousandth of a beat reaches the sections that follow the beat
// (Octave~, Chorus~ and Pitch~).
void vornmatic<EXTERNALENGINE>::processBeatTimeEvent(MillisecondTime time, number beats) {
  updateTime(time);
  const double before = globaltransport.beat_time(time, getEngine()->getCurrentTime());
  globaltransport.beat_time_event(time, beats);
  if (std::fabs(beats - before) > 0.001) {
    at(octave);
    at(chorus);
    at(pitch);
  }
}

void vornmatic<EXTERNALENGINE>::processTimeSignatureEvent(MillisecondTime time, Int numerator,
                                                          Int denominator) {
  updateTime(time);
  if (globaltransport.time_signature_event(time, getEngine()->getCurrentTime(), double(numerator),
                                           double(denominator)))
    followTransport();
}

void vornmatic<EXTERNALENGINE>::processBBUEvent(MillisecondTime time, number bars, number beats,
                                                number units) {
  updateTime(time);
  globaltransport.bbu_event(time, getEngine()->getCurrentTime(), bars, beats, units);
  followTransport();
}

void vornmatic<EXTERNALENGINE>::followTransport() {
  at(octave);
  at(pitch);
}

MillisecondTime vornmatic<EXTERNALENGINE>::sectionTime(std::string_view name) {
  MillisecondTime time = std::nan("");
  forEachSection([&](auto& section, const char* sectionName) {
    if (name == sectionName) time = section.getPatcherTime();
  });
  return time;
}

PatcherInterface* createvornmatic() {
  return new vornmatic<EXTERNALENGINE>();
}

}  // namespace VORN
