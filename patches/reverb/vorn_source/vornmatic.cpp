// The reverb's top patcher: life cycle, limiters and the block flow.
#include "vornmatic.hpp"

#include <cmath>
#include <ctime>

#include "operator_blocks.hpp"

namespace VORN {

using namespace reverb;

namespace {

// Entry k names dataRefs[k] and backs views[k]: indices 0 and 1 feed the two look-ahead lines of
// gen_01, indices 2 and 3 those of gen_02, as processDataViewUpdate and prepare_limiter map them.
const char* const DATA_REF_NAMES[4] = {"gen_01_delay_1_bufferobj", "gen_01_delay_2_bufferobj",
                                       "gen_02_delay_1_bufferobj", "gen_02_delay_2_bufferobj"};

// A noise seed for one operator: the processor clock, the operator's number and the global
// generator, so two instances of the patch differ.
double noise_seed(int operatorNumber) {
  // Since every call draws anew from the global generator, two calls with the same operator
  // number, as the plate's and Feedback~'s first seeds both use 1, still get different seeds.
  return double(std::clock()) + operatorNumber + 10000 * globalrandom();
}

// out[i] = a[i] + b[i].
void add(const SampleValue* a, const SampleValue* b, SampleValue* out, Index n) {
  // Used for the tank input: the dry input plus the feedback buffer that the previous block's
  // Feedback~ filled.
  for (Index i = 0; i < n; ++i) out[i] = a[i] + b[i];
}

// out[i] = a[i] + dry[i] * 0.5: a signal plus the dry input at half level.
void add_half(const SampleValue* a, const SampleValue* dry, SampleValue* out, Index n) {
  // Used for the octave layer's input: Reverb~'s output plus the dry input at half level.
  for (Index i = 0; i < n; ++i) out[i] = a[i] + dry[i] * 0.5;
}

}  // namespace

void vornmatic<EXTERNALENGINE>::assignDefaults() {
  // The data references take their names and indices before anything else, so views built later in
  // bindDataViews wrap references that already know which slot they are.
  for (int k = 0; k < 4; ++k) dataRefs[k].setup(DATA_REF_NAMES[k], k);
  // Row k is the range of boxes[k]: 0..100 for all but box 61 (pitch, -24..24 semitones), box 64
  // (window, 25..250 ms) and box 65 (delay, 0..1000 ms), matching the PARAMETERS table.
  const double ranges[15][2] = {{0, 100},  {0, 100}, {0, 100}, {0, 100},  {0, 100},
                                {0, 100},  {0, 100}, {0, 100}, {0, 100},  {0, 100},
                                {-24, 24}, {0, 100}, {0, 100}, {25, 250}, {0, 1000}};
  ops::NumberBox* boxes[15] = {&numberobj_51, &numberobj_52, &numberobj_53, &numberobj_54,
                               &numberobj_55, &numberobj_56, &numberobj_57, &numberobj_58,
                               &numberobj_59, &numberobj_60, &numberobj_61, &numberobj_62,
                               &numberobj_63, &numberobj_64, &numberobj_65};
  // Each box is replaced with a fresh one holding only its range, so any value it held before is
  // dropped.
  for (int k = 0; k < 15; ++k) *boxes[k] = ops::NumberBox::with_range(ranges[k][0], ranges[k][1]);
  // Both limiters start over from their default state; prepareToProcess prepares a limiter again
  // whenever its set_up flag is false.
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
  // Sized for whatever sampleRate holds at this point; prepare_limiter sizes the same buffers
  // again for the rate prepareToProcess is given.
  const int64_t maxDelay = Limiter::max_delay_for(sampleRate);
  for (int k = 0; k < 4; ++k)
    views[k]->requestSize(std::size_t(ops::DelayLine::ring_size_for(maxDelay)), 1);
  octave.initializeObjects();
  mix.initializeObjects();
  volumes.initializeObjects();
  // Each seed draws from the global generator: drawn one statement at a time, since the order
  // in which a call's arguments are evaluated differs between compilers and targets.
  const double plateSeedA = noise_seed(1);
  const double plateSeedB = noise_seed(9);
  // The seeds are held in locals first so their draws from the global generator happen in
  // statement order.
  plate.initializeObjects(plateSeedA, plateSeedB);
  chorus.initializeObjects();
  const double feedbackSeedL = noise_seed(1);
  const double feedbackSeedR = noise_seed(2);
  feedback.initializeObjects(feedbackSeedL, feedbackSeedR);
  delay.initializeObjects();
  pitch.initializeObjects();
}

void vornmatic<EXTERNALENGINE>::scheduleStartupEvents() {
  octave.scheduleStartupEvents();
  // Feedback~ and Pitch~ are brought to the engine's current time before their startup events run.
  feedback.updateTime(getEngine()->getCurrentTime());
  feedback.gate.scheduleStartupEvents();
  pitch.updateTime(getEngine()->getCurrentTime());
}

// The sections' data references first, then the top's four.
void vornmatic<EXTERNALENGINE>::allocateDataRefs() {
  octave.allocateDataRefs();
  plate.allocateDataRefs();
  chorus.allocateDataRefs();
  delay.allocateDataRefs();
  pitch.allocateDataRefs();
  for (int k = 0; k < 4; ++k) {
    views[k]->allocateIfNeeded();
    DataRef& ref = dataRefs[k];
    // A reference with no requested size is neither cleared nor announced to the engine.
    if (ref.requestedSize == 0) continue;
    // Only a freshly allocated reference is cleared; one that already held data keeps its samples.
    if (ref.fresh) ref.clear();
    getEngine()->sendDataRefUpdated(ref.index);
  }
}

DataRef* vornmatic<EXTERNALENGINE>::getDataRef(DataRefIndex index) {
  // Only indices 0..3 are valid; any other index yields nullptr.
  return index >= 0 && index < 4 ? &dataRefs[index] : nullptr;
}

void vornmatic<EXTERNALENGINE>::processDataViewUpdate(DataRefIndex index, MillisecondTime time) {
  updateTime(time);
  if (index >= 0 && index < 4) {
    // Example: index 3 gives gen_02 (3 is not below 2) and its line[1] (3 % 2).
    Limiter& limiter = index < 2 ? gen_01 : gen_02;
    ops::DelayLine& line = limiter.line[index % 2];
    // The view is re-read before the line is bound, so the line takes the buffer's current data
    // pointer and frame count.
    views[index]->reInit();
    line.bind(views[index]->data, int64_t(views[index]->frames));
  }
  // The base handles every index, including those outside 0..3 that skipped the rebinding above.
  Base::processDataViewUpdate(index, time);
}

// Both look-ahead lines of a limiter (refs firstRef, firstRef + 1) sized, announced and
// cleared; its gain and smoothers keep their values.
void vornmatic<EXTERNALENGINE>::prepare_limiter(Limiter& limiter, int firstRef) {
  // The flag is set first, so the checks in prepareToProcess skip this limiter until a rate or
  // block change, or a forced prepare.
  limiter.set_up = true;
  const int64_t maxDelay = Limiter::max_delay_for(sampleRate);
  for (int k = 0; k < 2; ++k) {
    ops::DelayLine& line = limiter.line[k];
    Float64BufferRef& view = views[firstRef + k];
    line.max_delay = maxDelay;
    if (view->channels == 0) view->requestedChannels = 1;
    view->allocateIfNeeded();
    // The engine is told of the new size, and the line is bound only after that, to the view's
    // data and frames as they then stand.
    view->setSize(std::size_t(ops::DelayLine::ring_size_for(maxDelay)));
    getEngine()->sendDataRefUpdated(firstRef + k);
    line.bind(view->data, int64_t(view->frames));
    line.clear();
  }
  limiter.clear_dc();
}

void vornmatic<EXTERNALENGINE>::prepareToProcess(number rate, Index maxBlock, bool force) {
  const bool changed = prepareBlockState(
      rate, maxBlock, tankInL, tankInR, limitedInL, limitedInR, reverbL, reverbR, pitchL, pitchR,
      chorusL, chorusR, delayedL, delayedR, octaveInL, octaveInR, octaveL, octaveR, wetL, wetR,
      limitedWetL, limitedWetR, feedbackL, feedbackR, zeroBuffer, dummyBuffer);
  // The same condition that prepares the input limiter decides below whether the transport is
  // refilled; gen_02 is prepared before gen_01.
  const bool again = changed || force || !gen_02.set_up;
  if (again) prepare_limiter(gen_02, 2);
  if (changed || force || !gen_01.set_up) prepare_limiter(gen_01, 0);
  globaltransport.reserve(int64_t(maxBlockSize));
  globaltransport.set_block(int64_t(vectorSize), sampleRate);
  if (again) globaltransport.fill();
  // Sections are prepared last, after both limiters and the transport.
  prepareSections(rate, maxBlock, force);
}

// Each section on the signals it takes, in the flow's order; Feedback~'s output is heard by the
// next block.
void vornmatic<EXTERNALENGINE>::processBlock(ConstSampleArray inputs, Index numInputs,
                                             SampleArray outputs, Index numOutputs, Index n) {
  globaltransport.set_block(int64_t(n), sampleRate);
  const auto [inL, inR, outL, outR] =
      stereoChannels(inputs, numInputs, outputs, numOutputs, zeroBuffer, dummyBuffer);
  // The lists live until the call returns; their arrays are passed straight in as the section's
  // input and output arrays, the cast only dropping the const that initializer_list puts on its
  // elements.
  auto run = [n](auto& section, std::initializer_list<const SampleValue*> ins,
                 std::initializer_list<SampleValue*> outs) {
    section.process(ins.begin(), Index(ins.size()), const_cast<SampleValue**>(outs.begin()),
                    Index(outs.size()), n);
  };

  add(inL, feedbackL.data(), tankInL.data(), n);
  add(inR, feedbackR.data(), tankInR.data(), n);
  // The input limiter takes right before left, on both inputs and outputs.
  limiter_block(gen_02, tankInR.data(), tankInL.data(), limitedInR.data(), limitedInL.data(), n,
                sampleRate);
  run(plate, {limitedInL.data(), limitedInR.data()}, {reverbL.data(), reverbR.data()});
  run(pitch, {reverbL.data(), reverbR.data()}, {pitchL.data(), pitchR.data()});
  run(chorus, {pitchL.data(), pitchR.data()}, {chorusL.data(), chorusR.data()});
  run(delay, {chorusL.data(), chorusR.data()}, {delayedL.data(), delayedR.data()});
  run(feedback, {delayedL.data(), delayedR.data()}, {feedbackL.data(), feedbackR.data()});
  add_half(reverbL.data(), inL, octaveInL.data(), n);
  add_half(reverbR.data(), inR, octaveInR.data(), n);
  run(octave, {octaveInL.data(), octaveInR.data()}, {octaveL.data(), octaveR.data()});
  // The third layer handed to Volumes~ is the chorus output, the end of the pitch chain, not
  // pitchL and pitchR.
  run(volumes,
      {octaveL.data(), octaveR.data(), reverbL.data(), reverbR.data(), chorusL.data(),
       chorusR.data()},
      {wetL.data(), wetR.data()});
  // The output limiter takes left before right.
  limiter_block(gen_01, wetL.data(), wetR.data(), limitedWetL.data(), limitedWetR.data(), n,
                sampleRate);
  run(mix, {inL, inR, limitedWetL.data(), limitedWetR.data()}, {outL, outR});
  // The transport advances only after every section has run its block.
  globaltransport.advance();
}

// A change of tempo, state or signature, and every bars-beats-units event, bring the sections
// that follow the transport (Octave~ and Pitch~) to the event's time.
void vornmatic<EXTERNALENGINE>::processTempoEvent(MillisecondTime time, number tempo) {
  updateTime(time);
  if (globaltransport.tempo_event(time, getEngine()->getCurrentTime(), tempo)) follow_transport();
}

void vornmatic<EXTERNALENGINE>::processTransportEvent(MillisecondTime time, TransportState state) {
  updateTime(time);
  if (globaltransport.state_event(time, getEngine()->getCurrentTime(), double(state)))
    follow_transport();
}

// A jump of more than a thousandth of a beat reaches the sections that follow the beat
// (Octave~, Chorus~ and Pitch~).
void vornmatic<EXTERNALENGINE>::processBeatTimeEvent(MillisecondTime time, number beats) {
  updateTime(time);
  // The beat position is read at the event's time before the event is applied. Example: going from
  // 4.0 to 4.0005 beats moves 0.0005, under the threshold, so no section is updated.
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
    follow_transport();
}

void vornmatic<EXTERNALENGINE>::processBBUEvent(MillisecondTime time, number bars, number beats,
                                                number units) {
  updateTime(time);
  globaltransport.bbu_event(time, getEngine()->getCurrentTime(), bars, beats, units);
  // Unlike the other events, a bars-beats-units event reaches Octave~ and Pitch~ with no check of
  // its result.
  follow_transport();
}

void vornmatic<EXTERNALENGINE>::follow_transport() {
  at(octave);
  at(pitch);
}

MillisecondTime vornmatic<EXTERNALENGINE>::section_time(std::string_view name) {
  // Stays NaN when no section has the name; the names in sections() are distinct, so at most one
  // section can match.
  MillisecondTime time = std::nan("");
  forEachSection([&](auto& section, const char* sectionName) {
    if (name == sectionName) time = section.getPatcherTime();
  });
  return time;
}

PatcherInterface* createvornmatic() {
  // The instance is allocated with new and handed to the caller.
  return new vornmatic<EXTERNALENGINE>();
}

}  // namespace VORN
