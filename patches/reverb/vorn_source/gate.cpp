// "Gate~": the level's envelope opens the pair's gain on a cosine curve.
#include "gate.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "operators/decibels.hpp"

namespace VORN {

namespace {

// Both tags are matched only for messages addressed to OBJ_MONITOR, "mode" switches the monitor
// and "sig" sets its generator value.
constexpr MessageTag TAG_MODE = sdbm("mode");
constexpr MessageTag TAG_SIG = sdbm("sig");
// Used as the tag of the one-value list that end_block() sends when the monitor reports.
constexpr MessageTag TAG_MONITOR = sdbm("monitor");
// opening() takes cos(TWO_PI * x / 2), that is cos(pi x), so x from 0 to 1 sweeps one half cosine
// from closed to open.
constexpr double TWO_PI = 6.283185307179586;

}  // namespace

// The four start-up values are in dB or ms; they reach threshold, ratio, rise and fall only when
// their bangs run the converting setters.
void VORNSubpatcher_1119::assignDefaults() {
  loadmess_03 = ops::StartupMessage::of(-24);
  loadmess_04 = ops::StartupMessage::of(250);
  loadmess_05 = ops::StartupMessage::of(-12);
  loadmess_06 = ops::StartupMessage::of(5000);
  numberobj_30 = numberobj_31 = numberobj_32 = numberobj_33 = {};
  numberobj_34 = numberobj_35 = numberobj_36 = numberobj_37 = {};
  threshold = 0;
  filled = 0;
  ratio = 0.25;
  rise = fall = 0;
  envelope = {};
  monitor = {};
  // The report is emptied again before each push in end_block(), so it holds one value when sent.
  report.length = 8;  // room for the one-value reports, so that sending never allocates
  report.length = 0;
  // Until prepareToProcess() the ms setters convert at 44100: 250 ms is then 11025 samples.
  sampleRate = 44100;
  invSampleRate = 1 / sampleRate;
}

// The monitor's mode is set before its box is announced, and threshold is read straight from
// numberobj_30 after the threshold boxes, bypassing its setter, so no entries of thresholds are
// filled.
void VORNSubpatcher_1119::initializeObjects() {
  announceNumberBoxes({OBJ_THRESHOLD, OBJ_THRESHOLD_DB});
  monitor.mode = 1;
  announceNumberBoxes({OBJ_MONITOR});
  threshold = numberobj_30.value;
  announceNumberBoxes({OBJ_ATTACK_MS, OBJ_RISE, OBJ_RATIO, OBJ_RANGE_DB, OBJ_RELEASE_MS, OBJ_FALL});
}

// Each load-message clock fires at the current time, and processClockEvent() turns it into its
// loadmess bang.
void VORNSubpatcher_1119::scheduleStartupEvents() {
  updateTime(getEngine()->getCurrentTime());
  for (ClockId clock : CLOCK_LOADMESS)
    getEngine()->scheduleClockEvent(static_cast<PatcherEventTarget*>(this), clock, currentTime);
}

// When prepareBlockState() reports nothing to redo, the envelope, filled and the monitor keep
// their state.
void VORNSubpatcher_1119::prepareToProcess(number rate, Index maxBlock, bool force) {
  if (!prepareBlockState(rate, maxBlock, force, thresholds, gain, zeroBuffer, dummyBuffer)) return;
  envelope.last_input = 0;
  filled = 0;
  monitor.prepare(rate);
}

namespace {

// The level of a frame: the larger magnitude of the pair, a non-finite one as 0 (a non-finite
// level must not stay in the envelope).
[[gnu::always_inline]] inline double level(double l, double r) {
  // A NaN on the right loses inside std::max to the left magnitude: l = 0.2 with r = NaN gives
  // 0.2, while a NaN or infinite left gives 0.
  const double m = std::max(std::fabs(l), std::fabs(r));
  return std::isfinite(m) ? m : 0.0;
}

}  // namespace

// The gain for envelope e under threshold t: closed and fully open need no cosine, since
// (1 - cos 0) / 2 is 0 and (1 - cos pi) / 2 is 1.
double VORNSubpatcher_1119::opening(double e, double t) const {
  // With threshold -24 dB (about 0.0631) and ratio -12 dB (about 0.251), lo is about 0.0158; an
  // envelope of 0.0395 gives x = 0.5 and a gain of (1 - cos(pi/2)) / 2 = 0.5.
  const double lo = t * ratio;
  const double width = t - lo;
  // A zero threshold or a ratio of 1 makes the width 0; x is then 0 and the gate stays closed
  // whatever the envelope.
  double x = width == 0 ? 0 : (e - lo) / width;
  x = x < 0 ? 0 : (x > 1 ? 1 : x);
  return x == 0 ? 0.0 : (x == 1 ? 1.0 : (1 - std::cos(TWO_PI * x / 2)) / 2);
}

void VORNSubpatcher_1119::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                                  Index numOutputs, Index n) {
  begin_block(n);
  const auto [inL, inR, outL, outR] =
      stereoChannels(inputs, numInputs, outputs, numOutputs, zeroBuffer, dummyBuffer);
  // steps() must come first: it reads the thresholds below filled and writes gain[0], which
  // end_block() then reports before resetting filled.
  steps(inL, inR, outL, outR, n);
  end_block(n);
}

// The block's monitor report and counts.
void VORNSubpatcher_1119::end_block(Index n) {
  filled = 0;
  // The clock event is stamped at the block's end: 64 frames at 44100 Hz lie about 1.45 ms after
  // currentTime.
  if (n > 0 && monitor.watch(gain[0], int64_t(n))) {
    getEngine()->scheduleClockEventWithValue(static_cast<PatcherEventTarget*>(this), CLOCK_MONITOR,
                                             currentTime + double(n) * 1000 / sampleRate, gain[0]);
    report.length = 0;
    report.push(gain[0]);
    getEngine()->sendListMessage(TAG_MONITOR, OBJ_MONITOR, report, currentTime);
  }
  sampleCount += n;
}

// The envelope and gain frame by frame.
void VORNSubpatcher_1119::steps(const SampleValue* inL, const SampleValue* inR, SampleValue* outL,
                                SampleValue* outR, Index n) {
  // rise and fall are in samples; a frame before filled uses the threshold stored for it, later
  // frames the current one, so a change lands on the sample it was sent at.
  for (Index i = 0; i < n; ++i) {
    const double e = envelope.process(level(inL[i], inR[i]), rise, fall);
    gain[i] = opening(e, i < filled ? thresholds[i] : threshold);
    // Both channels take one gain, so the gate keeps the balance between them.
    outR[i] = inR[i] * gain[i];
    outL[i] = gain[i] * inL[i];
  }
}

// Mode payloads 1 and 2 select monitor modes 0 and 1, others are ignored, and a non-finite sig is
// dropped; everything else goes to the Section base.
void VORNSubpatcher_1119::processNumMessage(MessageTag tag, MessageTag objectId,
                                            MillisecondTime time, number payload) {
  if (objectId == OBJ_MONITOR && (tag == TAG_MODE || tag == TAG_SIG)) {
    updateTime(time);
    if (tag == TAG_MODE) {
      if (payload == 1) monitor.mode = 0;
      if (payload == 2) monitor.mode = 1;
    } else if (std::isfinite(payload)) {
      monitor.generator = payload;
    }
    return;
  }
  Section::processNumMessage(tag, objectId, time, payload);
}

// Lists other than a monitor sig change nothing here beyond the time.
void VORNSubpatcher_1119::processListMessage(MessageTag tag, MessageTag objectId,
                                             MillisecondTime time, const list& payload) {
  updateTime(time);
  if (tag == TAG_SIG && objectId == OBJ_MONITOR) monitor.generator = payload[0];
}

// CLOCK_MONITOR events, scheduled by end_block(), only advance the time here.
void VORNSubpatcher_1119::processClockEvent(MillisecondTime time, ClockId index, bool,
                                            ParameterValue) {
  updateTime(time);
  if (index == CLOCK_LOADMESS[0]) loadmess_03_message_bang();
  if (index == CLOCK_LOADMESS[1]) loadmess_04_message_bang();
  if (index == CLOCK_LOADMESS[2]) loadmess_05_message_bang();
  if (index == CLOCK_LOADMESS[3]) loadmess_06_message_bang();
}

void VORNSubpatcher_1119::processBangMessage(MessageTag tag, MessageTag objectId,
                                             MillisecondTime time) {
  updateTime(time);
  // A startup bang to one of the four load messages does what its clock does.
  if (tag != reverb::STARTUPBANG) return;
  if (objectId == OBJ_LOADMESS[0]) loadmess_03_message_bang();
  if (objectId == OBJ_LOADMESS[1]) loadmess_04_message_bang();
  if (objectId == OBJ_LOADMESS[2]) loadmess_05_message_bang();
  if (objectId == OBJ_LOADMESS[3]) loadmess_06_message_bang();
}

void VORNSubpatcher_1119::numberobj_31_value_set(number db) {
  numberobj_30_value_set(ops::db_to_amplitude(showNumber(numberobj_31, OBJ_THRESHOLD_DB, db)));
}

// Before the new value, the slots from filled up to this event's sampleOffset take the old
// threshold: events at offsets 20 and then 40 fill slots 0 to 19 with the first value and 20 to 39
// with the second.
void VORNSubpatcher_1119::numberobj_30_value_set(number v) {
  v = showNumber(numberobj_30, OBJ_THRESHOLD, v);
  if (thresholds.size() > 0) {
    // Capped at vectorSize - 1 so the fill stays inside the block's buffer.
    const Index limit = std::min(sampleOffset, vectorSize > 0 ? vectorSize - 1 : 0);
    for (; filled < limit; ++filled) thresholds[filled] = threshold;
  }
  threshold = v;
}

// -12 dB gives a ratio of about 0.251: the gate starts opening at a quarter of the threshold.
void VORNSubpatcher_1119::range_value_set(number db) {
  ratio_value_set(ops::db_to_amplitude(showNumber(numberobj_33, OBJ_RANGE_DB, db)));
}

void VORNSubpatcher_1119::ratio_value_set(number v) {
  ratio = showNumber(numberobj_34, OBJ_RATIO, v);
}

// Converted once, at the rate current now; prepareToProcess() does not convert again on a rate
// change.
void VORNSubpatcher_1119::numberobj_32_value_set(number ms) {
  rise_value_set(showNumber(numberobj_32, OBJ_ATTACK_MS, ms) * sampleRate * 0.001);
}

void VORNSubpatcher_1119::rise_value_set(number samples) {
  rise = showNumber(numberobj_35, OBJ_RISE, samples);
}

// 5000 ms at 48000 Hz is 240000 samples.
void VORNSubpatcher_1119::numberobj_36_value_set(number ms) {
  fall_value_set(showNumber(numberobj_36, OBJ_RELEASE_MS, ms) * sampleRate * 0.001);
}

void VORNSubpatcher_1119::fall_value_set(number samples) {
  fall = showNumber(numberobj_37, OBJ_FALL, samples);
}

}  // namespace VORN
