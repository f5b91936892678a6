// "VolumeRamp~": phase line, cosine lookup, slope warp and the envelope's scopes.
#include "volume_ramp.hpp"

#include <span>

#include "tags.hpp"

namespace VORN {

using namespace swell;

namespace {

// Second entry of the swell list handed to the phase line on each press.
constexpr double SWELL_FALL_MS = 5;
constexpr double SEGMENT_TIME_MS = 10;

// A span over the list's own values, valid only while the list lives.
std::span<const double> view(const list& values) {
  return {values.values, std::size_t(values.length)};
}

}  // namespace

void VORNSubpatcher_876::assignDefaults() {
  // Index 3, starting at 500, is the entry numberobj_04 overwrites with the swell time in ms.
  swellSegments = list(0.5, SWELL_FALL_MS, 1, 500);
  linetilde_01.segments.clear();
  linetilde_01.value = 0;
  linetilde_01.default_time_ms = SEGMENT_TIME_MS;
  linetilde_01.keep_time = true;
  linetilde_02.segments.clear();
  linetilde_02.value = 0;
  linetilde_02.default_time_ms = SEGMENT_TIME_MS;
  linetilde_02.keep_time = true;
  scopetilde_01 = {};
  scopetilde_02 = {};
  numberobj_04 = numberobj_05 = numberobj_06 = {};
  // The warp box is limited to -1..1, and its value becomes the slope line's target.
  numberobj_07 = ops::NumberBox::with_range(-1, 1);
  // The cosine table is the top patcher's data ref 0. With no parent or no such ref, the buffer
  // stays empty and bind_table binds the oscillator to nothing.
  if (PatcherInterface* top = getPatcher()) {
    if (DataRef* table = top->getDataRef(0)) cycle_tilde_01_buffer = new SampleBuffer(*table);
  }
}

void VORNSubpatcher_876::initializeObjects() {
  scopetilde_01_values.allocate(0, ops::ScopeMonitor::LENGTH, false);
  scopetilde_02_values.allocate(0, ops::ScopeMonitor::LENGTH, false);
  announceNumberBoxes({VR_NUMBER_MS, VR_NUMBER_TIME, VR_NUMBER_SLOPE, VR_NUMBER_WARP});
}

void VORNSubpatcher_876::allocateDataRefs() {
  // Without a table buffer there is nothing to size; the oscillator stays bound to nothing.
  if (!cycle_tilde_01_buffer) return;
  cycle_tilde_01_buffer->requestSize(std::size_t(ops::CosineTable::SIZE), 1);
  cycle_tilde_01_buffer->setSampleRate(sampleRate);
  cycle_tilde_01_buffer->allocateIfNeeded();
  bind_table();
}

void VORNSubpatcher_876::bind_table() {
  if (!cycle_tilde_01_buffer) {
    cycle_tilde_01.bind(nullptr, 0);
    return;
  }
  cycle_tilde_01_buffer->reInit();
  // Only a one-channel table is laid out as the oscillator reads it.
  const bool mono = cycle_tilde_01_buffer->channels == 1;
  cycle_tilde_01.bind(mono ? cycle_tilde_01_buffer->data : nullptr,
                      int64_t(cycle_tilde_01_buffer->frames));
}

void VORNSubpatcher_876::prepareToProcess(number rate, Index maxBlock, bool force) {
  const bool again = prepareBlockState(rate, maxBlock, zeroBuffer, dummyBuffer, phase, cosine,
                                       magnitude, slope, rawEnvelope) ||
                     force;
  // Table binding and scope setup run only when the block state changed.
  if (!again) return;
  bind_table();
  // Both scopes receive the same setup list, which carries the current sample rate.
  const list setup(1, 1, sampleRate, 0, 1, 0, 0, 128, 1);
  scopetilde_01.prepare();
  getEngine()->sendListMessage(TAG_SETUP, VR_SCOPE_COSINE, setup, currentTime);
  scopetilde_02.prepare();
  getEngine()->sendListMessage(TAG_SETUP, VR_SCOPE_ENVELOPE, setup, currentTime);
}

template <class Scope>
void VORNSubpatcher_876::watch(Scope& scope, list& values, MessageTag object,
                               const SampleValue* signal, Index n) {
  scope.process(signal, zeroBuffer.data(), long(n), [&](std::span<const double> report) {
    // The list's length is set for the send and put back to 0 afterwards, so the one allocated
    // list serves every report.
    values.length = report.size();
    for (std::size_t i = 0; i < report.size(); ++i) values[i] = report[i];
    getEngine()->sendListMessage(MONITOR, object, values, currentTime);
    values.length = 0;
  });
}

void VORNSubpatcher_876::processBlock(ConstSampleArray, Index, SampleArray outputs,
                                      Index numOutputs, Index n) {
  SampleValue* out = outputOrDummy(outputs, numOutputs, 0, dummyBuffer);
  const double counter = double(sampleCount);
  const MillisecondTime blockEnd = currentTime + double(n) * 1000 / sampleRate;

  // When the phase line reports its end within this block, a clock event is scheduled at the
  // block's end time.
  if (linetilde_01.perform(phase.data(), long(n), counter))
    getEngine()->scheduleClockEventWithValue(this, PHASE_LINE_END, blockEnd, 0);
  // The phase indexes the cosine table, and the magnitude is kept for the warp's denominator.
  for (Index i = 0; i < n; ++i) cosine[i] = cycle_tilde_01.read(phase[i]);
  for (Index i = 0; i < n; ++i) magnitude[i] = std::fabs(cosine[i]);
  watch(scopetilde_01, scopetilde_01_values, VR_SCOPE_COSINE, cosine.data(), n);
  if (linetilde_02.perform(slope.data(), long(n), counter))
    getEngine()->scheduleClockEventWithValue(this, SLOPE_LINE_END, blockEnd, 0);

  for (Index i = 0; i < n; ++i) {
    const double s = slope[i];
    // Warp: k = 2s/(1-s) and y = (k+1)c/(k|c|+1). s = 0 leaves c unchanged, while s = 0.5 gives k
    // = 2, so c = 0.5 becomes 0.75. At s = 1 the division is avoided by taking k as 0.
    const double k = 1 - s == 0 ? 0.0 : 2 * s / (1 - s);
    const double d = k * magnitude[i] + 1;
    // At s = -1, k is -1, so the numerator is 0 and y is 0 for every sample. The guard covers d
    // reaching 0 at |c| = 1.
    const double y = d == 0 ? 0.0 : (k + 1) * cosine[i] / d;
    // Shifting y by 1 and halving it: with s = 0.5 and c = 0.5, y = 0.75 gives 0.875.
    const double raw = (y + 1) * 0.5;
    rawEnvelope[i] = raw;
    // The output is clamped to 0..1, while the envelope scope receives the unclamped value.
    out[i] = raw > 1 ? 1 : (raw < 0 ? 0 : raw);
  }
  watch(scopetilde_02, scopetilde_02_values, VR_SCOPE_ENVELOPE, rawEnvelope.data(), n);
}

void VORNSubpatcher_876::linetilde_01_segments_set(const list& segments) {
  // The second position adds sampleOffset to the block's sample count.
  linetilde_01.set_segments(view(segments), double(sampleCount), double(sampleCount + sampleOffset),
                            sampleRate);
}

void VORNSubpatcher_876::button_01_bangval_bang() {
  sendBangout(VR_BUTTON);
  // Each press restarts the phase line with the current swell list, including any time set since
  // the last press.
  linetilde_01_segments_set(swellSegments);
}

void VORNSubpatcher_876::numberobj_05_value_set(number v) {
  showNumber(numberobj_05, VR_NUMBER_TIME, v);
  numberobj_04_value_set(scale_01.map(numberobj_05.value));
}

void VORNSubpatcher_876::numberobj_04_value_set(number v) {
  showNumber(numberobj_04, VR_NUMBER_MS, v);
  // A new time takes effect at the next press, not on a swell already running.
  swellSegments[3] = numberobj_04.value;
}

void VORNSubpatcher_876::numberobj_06_value_set(number v) {
  showNumber(numberobj_06, VR_NUMBER_SLOPE, v);
  numberobj_07_value_set(scale_02.map(numberobj_06.value));
}

void VORNSubpatcher_876::numberobj_07_value_set(number v) {
  showNumber(numberobj_07, VR_NUMBER_WARP, v);
  const double target[] = {numberobj_07.value};
  // The slope line gets a one-value list holding only the new warp.
  linetilde_02.set_segments(target, double(sampleCount), double(sampleCount + sampleOffset),
                            sampleRate);
}

void VORNSubpatcher_876::processDataViewUpdate(DataRefIndex index, MillisecondTime time) {
  SectionPatcher::processDataViewUpdate(index, time);
  // Data ref 0 is the cosine table, so a change to it rebinds the oscillator.
  if (index == 0) bind_table();
}

}  // namespace VORN
