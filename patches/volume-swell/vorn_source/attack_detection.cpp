// "AttackDetection~": level and mean-level stages, the threshold comparator and the gap test.
#include "attack_detection.hpp"

#include "tags.hpp"
#include "vornmatic.hpp"

namespace VORN {

using namespace swell;

namespace {
// The two periods are given in milliseconds. Each peak stage gets the sample rate through prepare
// whenever the block state changes.
constexpr double LEVEL_PERIOD_MS = 10;
constexpr double MEAN_PERIOD_MS = 5;
}  // namespace

// initializeObjects overwrites the 44100-sample window with the current sample rate.
void VORNSubpatcher_877::assignDefaults() {
  average_absolute_tilde_01_av_bufferobj.setup("average_absolute_tilde_01_av_bufferobj", 1);
  average_absolute_tilde_01_av_buffer = new Float64Buffer(average_absolute_tilde_01_av_bufferobj);
  // With G at 0 the gated signal stays silent until Sense is set above zero. With t_off at 0 the
  // first rise measures its gap from time zero.
  G = L = A = t_off = 0;
  S = 50;
  Q = 1000;
  ramp_01 = {};
  average_absolute_tilde_01 = {};
  average_absolute_tilde_01.window = 44100;
  peak_level = {};
  peak_level.period_ms = LEVEL_PERIOD_MS;
  peak_mean = {};
  peak_mean.period_ms = MEAN_PERIOD_MS;
  comparator_01 = {};
  edge_01 = {};
  numberobj_08 = numberobj_09 = numberobj_10 = numberobj_11 = {};
  toggle_01 = toggle_02 = {};
}

void VORNSubpatcher_877::initializeObjects() {
  announceNumberBoxes({AD_NUMBER_SINCE_FALL});
  comparator_01.on = false;
  // The running mean spans one second of samples. At 48000 Hz the window is 48000 and the buffer
  // asks for 48001 frames, one more than the window.
  average_absolute_tilde_01.window = ops::saturate_to_int64(sampleRate);
  average_absolute_tilde_01_av_buffer->requestSize(
      std::size_t(ops::saturate_to_int64(sampleRate + 1)), 1);
  // Clearing empties the mean's history. reset stays false here, and prepareToProcess sets it
  // true.
  average_absolute_tilde_01.clear();
  average_absolute_tilde_01.reset = false;
  announceNumberBoxes({AD_NUMBER_OFFSET, AD_NUMBER_SENSE, AD_NUMBER_GAP});
}

void VORNSubpatcher_877::allocateDataRefs() {
  average_absolute_tilde_01_av_buffer->allocateIfNeeded();
  DataRef& ref = average_absolute_tilde_01_av_bufferobj;
  // A buffer with no requested size is neither cleared nor announced. A fresh one is zeroed before
  // the engine is told its index changed.
  if (ref.requestedSize != 0) {
    if (ref.fresh) ref.clear();
    getEngine()->sendDataRefUpdated(ref.index);
  }
  // Binding comes last so the mean reads the storage just allocated.
  bind_window();
}

void VORNSubpatcher_877::bind_window() {
  average_absolute_tilde_01_av_buffer->reInit();
  const auto& view = *average_absolute_tilde_01_av_buffer.get();
  // The window is read as one channel; any other layout counts as no storage.
  average_absolute_tilde_01.bind(view.channels == 1 ? view.data : nullptr, int64_t(view.frames));
}

void VORNSubpatcher_877::prepareToProcess(number rate, Index maxBlock, bool force) {
  const bool again =
      prepareBlockState(rate, maxBlock, zeroBuffer, spareBuffer, level, mean, gated, threshold) ||
      force;
  // If the rate, block size and preparation are all unchanged, nothing below is redone, so the
  // ramp, window and peak stages keep their state across blocks.
  if (!again) return;
  ramp_01.previous_input = 0;
  average_absolute_tilde_01.sample_rate = sampleRate;
  average_absolute_tilde_01.reset = true;
  auto& view = average_absolute_tilde_01_av_buffer;
  // The window buffer is regrown only when it holds fewer frames than one second at the new rate.
  // A larger buffer left from a higher rate, such as 96000 Hz dropping to 48000 Hz, is kept as it
  // is.
  if (double(view->frames) < sampleRate) {
    if (view->channels == 0) view->requestedChannels = 1;
    view->allocateIfNeeded();
    view->setSize(std::size_t(ops::saturate_to_int64(sampleRate + 1)));
    view->reInit();
    // Index 1 is the only data ref this section answers to in getDataRef.
    getEngine()->sendDataRefUpdated(1);
  }
  bind_window();
  peak_level.prepare(sampleRate);
  peak_mean.prepare(sampleRate);
}

void VORNSubpatcher_877::processBlock(ConstSampleArray inputs, Index numInputs, SampleArray, Index,
                                      Index n) {
  const SampleValue* in1 = inputOrZero(inputs, numInputs, 0, zeroBuffer);
  const SampleValue* in2 = inputOrZero(inputs, numInputs, 1, zeroBuffer);
  EngineInterface* engine = getEngine();
  const MillisecondTime blockEnd = timeAtSample(n);

  // L holds the last level peak delivered by a clock event, so the ramp follows peaks of earlier
  // blocks. Its output is scaled by 100.
  for (Index i = 0; i < n; ++i) level[i] = 100 * ramp_01.process(L);
  for (Index i = 0; i < n; ++i) mean[i] = average_absolute_tilde_01.process(level[i]);
  // The mean's peak is scheduled at the block's end time, so A, and with it the threshold, changes
  // for the next block and never within this one.
  peak_mean.process(mean.data(), long(n), [&](double peak) {
    engine->scheduleClockEventWithValue(this, MEAN_PEAK, blockEnd, peak);
  });
  for (Index i = 0; i < n; ++i) {
    // G is 0 or 1, so the summed stereo input either passes unchanged or becomes silence.
    const double k = (in1[i] + in2[i]) * G;
    gated[i] = std::isfinite(k) ? k : 0.0;  // a non-finite sample must not become the level
  }
  // Level peaks also arrive at the block end, closing a loop: the gated input feeds L, and L feeds
  // the ramp of the next block.
  peak_level.process(gated.data(), long(n), [&](double peak) {
    engine->scheduleClockEventWithValue(this, LEVEL_PEAK, blockEnd, peak);
  });
  // The threshold sits S above the last mean peak. For example, A = 20 and S = 50 give 70,
  // constant over the block.
  const double t = A + S;
  for (Index i = 0; i < n; ++i) threshold[i] = t;
  for (Index i = 0; i < n; ++i) {
    // Each crossing is timed at its own sample, so rise and fall events land inside the block
    // rather than at its end.
    switch (edge_01.process(comparator_01.process(level[i], threshold[i]))) {
      case ops::Edge::Rise:
        engine->scheduleClockEvent(this, RISE, timeAtSample(i));
        break;
      case ops::Edge::Fall:
        engine->scheduleClockEvent(this, FALL, timeAtSample(i));
        break;
      case ops::Edge::None:
        break;
    }
  }
}

void VORNSubpatcher_877::processClockEvent(MillisecondTime time, ClockId index, bool,
                                           ParameterValue value) {
  // Time advances before dispatch, so the buttons read this event's currentTime.
  updateTime(time);
  switch (index) {
    case LEVEL_PEAK:
      L = value;
      break;
    case MEAN_PEAK:
      A = value;
      break;
    case FALL:
      button_03_bangval_bang();
      break;
    case RISE:
      button_02_bangval_bang();
      break;
    default:
      break;
  }
}

void VORNSubpatcher_877::button_03_bangval_bang() {
  sendBangout(AD_BUTTON_FALL);
  // The next rise measures its gap from this fall time.
  t_off = currentTime;
}

void VORNSubpatcher_877::button_02_bangval_bang() {
  sendBangout(AD_BUTTON_RISE);
  // For example, a fall at 1200 ms and a rise at 2500 ms give a gap of 1300 ms.
  numberobj_08_value_set(currentTime - t_off);
}

void VORNSubpatcher_877::numberobj_08_value_set(number v) {
  showNumber(numberobj_08, AD_NUMBER_SINCE_FALL, v);
  // A gap of exactly Q also passes. With Q = 1000, a 1300 ms gap sets the toggle to 1 and a 600 ms
  // gap sets it to 0.
  toggle_02_value_number_set(numberobj_08.value >= Q ? 1 : 0);
}

void VORNSubpatcher_877::toggle_02_value_number_set(number v) {
  sendValout(AD_TOGGLE_ACCEPT, toggle_02.set(v));
  // Only a passed test fires an attack. A rise after a short gap only updates the toggle.
  if (toggle_02.value == 1) button_04_bangval_bang();
}

void VORNSubpatcher_877::button_04_bangval_bang() {
  sendBangout(AD_BUTTON_ATTACK);
  getEngine()->sendBangMessage(ATTACK, 0, currentTime);
  // Without a parent of the top patcher's type, the attack message is still sent but the top
  // patcher's button is not pressed.
  if (auto* top = parentAs<vornmatic<EXTERNALENGINE>>()) {
    top->updateTime(currentTime);
    top->button_01_bangval_bang();
  }
}

void VORNSubpatcher_877::numberobj_10_value_set(number v) {
  showNumber(numberobj_10, AD_NUMBER_SENSE, v);
  // One Sense value drives three things: Q through scale_gap, S through scale_offset, and the
  // gate, which opens for any Sense above 0.
  numberobj_09_value_set(scale_gap.map(numberobj_10.value));
  numberobj_11_value_set(scale_offset.map(numberobj_10.value));
  toggle_01_value_number_set(numberobj_10.value > 0 ? 1 : 0);
}

void VORNSubpatcher_877::numberobj_09_value_set(number v) {
  showNumber(numberobj_09, AD_NUMBER_GAP, v);
  Q = numberobj_09.value;
}

void VORNSubpatcher_877::numberobj_11_value_set(number v) {
  showNumber(numberobj_11, AD_NUMBER_OFFSET, v);
  S = numberobj_11.value;
}

void VORNSubpatcher_877::toggle_01_value_number_set(number v) {
  sendValout(AD_TOGGLE_GATE, toggle_01.set(v));
  G = toggle_01.value;
}

void VORNSubpatcher_877::processDataViewUpdate(DataRefIndex index, MillisecondTime time) {
  SectionPatcher::processDataViewUpdate(index, time);
  // Rebinding after a change to data ref 1 keeps the mean reading the buffer's current storage.
  if (index == 1) bind_window();
}

DataRef* VORNSubpatcher_877::getDataRef(DataRefIndex index) {
  return index == 1 ? &average_absolute_tilde_01_av_bufferobj : nullptr;
}

}  // namespace VORN
