// "AttackDetection~": level and mean-level stages, the threshold comparator and the gap test.
#include "attack_detection.hpp"

#include "tags.hpp"
#include "vornmatic.hpp"

namespace VORN {

using namespace swell;

namespace {
constexpr double LEVEL_PERIOD_MS = 10;
constexpr double MEAN_PERIOD_MS = 5;
}  // namespace

void VORNSubpatcher_877::initialize() {
  average_absolute_tilde_01_av_bufferobj.setup("average_absolute_tilde_01_av_bufferobj", 1);
  average_absolute_tilde_01_av_buffer = new Float64Buffer(average_absolute_tilde_01_av_bufferobj);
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
  sr = 44100;
  invsr = 1 / sr;
  parameterOffset = 0;
  isInitialized = true;
}

void VORNSubpatcher_877::initializeObjects() {
  getEngine()->sendNumMessage(SETUP, AD_NUMBER_SINCE_FALL, 1, _currentTime);
  comparator_01.on = false;
  average_absolute_tilde_01.window = ops::saturate_to_int64(sr);
  average_absolute_tilde_01_av_buffer->requestSize(std::size_t(ops::saturate_to_int64(sr + 1)), 1);
  average_absolute_tilde_01.clear();
  average_absolute_tilde_01.reset = false;
  getEngine()->sendNumMessage(SETUP, AD_NUMBER_OFFSET, 1, _currentTime);
  getEngine()->sendNumMessage(SETUP, AD_NUMBER_SENSE, 1, _currentTime);
  getEngine()->sendNumMessage(SETUP, AD_NUMBER_GAP, 1, _currentTime);
}

void VORNSubpatcher_877::allocateDataRefs() {
  average_absolute_tilde_01_av_buffer->allocateIfNeeded();
  DataRef& ref = average_absolute_tilde_01_av_bufferobj;
  if (ref.requestedSize != 0) {
    if (ref.fresh) ref.clear();
    getEngine()->sendDataRefUpdated(ref.index);
  }
  bindWindow();
}

void VORNSubpatcher_877::bindWindow() {
  average_absolute_tilde_01_av_buffer->reInit();
  const auto& view = *average_absolute_tilde_01_av_buffer.get();
  // The window is read as one channel; any other layout counts as no storage.
  average_absolute_tilde_01.bind(view.channels == 1 ? view.data : nullptr, int64_t(view.frames));
}

void VORNSubpatcher_877::prepareToProcess(number sampleRate, Index maxBlockSize, bool force) {
  const bool again = prepareBlockState(sampleRate, maxBlockSize, force, zeroBuffer, spareBuffer,
                                       level, mean, gated, threshold);
  if (!again) return;
  ramp_01.previous_input = 0;
  average_absolute_tilde_01.sample_rate = sr;
  average_absolute_tilde_01.reset = true;
  auto& view = average_absolute_tilde_01_av_buffer;
  if (double(view->frames) < sr) {
    if (view->channels == 0) view->requestedChannels = 1;
    view->allocateIfNeeded();
    view->setSize(std::size_t(ops::saturate_to_int64(sr + 1)));
    view->reInit();
    getEngine()->sendDataRefUpdated(1);
  }
  bindWindow();
  peak_level.prepare(sr);
  peak_mean.prepare(sr);
}

void VORNSubpatcher_877::process(ConstSampleArray inputs, Index numInputs, SampleArray, Index,
                                 Index n) {
  vs = n;
  updateTime(getEngine()->getCurrentTime());
  const SampleValue* in1 = inputOrZero(inputs, numInputs, 0, zeroBuffer);
  const SampleValue* in2 = inputOrZero(inputs, numInputs, 1, zeroBuffer);
  EngineInterface* engine = getEngine();
  const MillisecondTime blockEnd = timeAtSample(n);

  for (Index i = 0; i < n; ++i) level[i] = 100 * ramp_01.process(L);
  for (Index i = 0; i < n; ++i) mean[i] = average_absolute_tilde_01.process(level[i]);
  peak_mean.process(mean.data(), long(n), [&](double peak) {
    engine->scheduleClockEventWithValue(selfTarget(), MEAN_PEAK, blockEnd, peak);
  });
  for (Index i = 0; i < n; ++i) {
    const double k = (in1[i] + in2[i]) * G;
    gated[i] = std::isfinite(k) ? k : 0.0;  // a non-finite sample must not become the level
  }
  peak_level.process(gated.data(), long(n), [&](double peak) {
    engine->scheduleClockEventWithValue(selfTarget(), LEVEL_PEAK, blockEnd, peak);
  });
  const double t = A + S;
  for (Index i = 0; i < n; ++i) threshold[i] = t;
  for (Index i = 0; i < n; ++i) {
    switch (edge_01.process(comparator_01.process(level[i], threshold[i]))) {
      case ops::Edge::Rise:
        engine->scheduleClockEvent(selfTarget(), RISE, timeAtSample(i));
        break;
      case ops::Edge::Fall:
        engine->scheduleClockEvent(selfTarget(), FALL, timeAtSample(i));
        break;
      case ops::Edge::None:
        break;
    }
  }
  audioProcessSampleCount += n;
}

void VORNSubpatcher_877::processClockEvent(MillisecondTime time, ClockId index, bool,
                                           ParameterValue value) {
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

void VORNSubpatcher_877::sendValue(MessageTag object, number value) {
  getEngine()->sendNumMessage(VALOUT, object, value, _currentTime);
}

void VORNSubpatcher_877::button_03_bangval_bang() {
  getEngine()->sendBangMessage(BANGOUT, AD_BUTTON_FALL, _currentTime);
  t_off = _currentTime;
}

void VORNSubpatcher_877::button_02_bangval_bang() {
  getEngine()->sendBangMessage(BANGOUT, AD_BUTTON_RISE, _currentTime);
  numberobj_08_value_set(_currentTime - t_off);
}

void VORNSubpatcher_877::numberobj_08_value_set(number v) {
  sendValue(AD_NUMBER_SINCE_FALL, numberobj_08.set(v));
  toggle_02_value_number_set(numberobj_08.value >= Q ? 1 : 0);
}

void VORNSubpatcher_877::toggle_02_value_number_set(number v) {
  sendValue(AD_TOGGLE_ACCEPT, toggle_02.set(v));
  if (toggle_02.value == 1) button_04_bangval_bang();
}

void VORNSubpatcher_877::button_04_bangval_bang() {
  getEngine()->sendBangMessage(BANGOUT, AD_BUTTON_ATTACK, _currentTime);
  getEngine()->sendBangMessage(ATTACK, 0, _currentTime);
  if (auto* top = static_cast<vornmatic<EXTERNALENGINE>*>(getPatcher())) {
    top->updateTime(_currentTime);
    top->button_01_bangval_bang();
  }
}

void VORNSubpatcher_877::numberobj_10_value_set(number v) {
  sendValue(AD_NUMBER_SENSE, numberobj_10.set(v));
  numberobj_09_value_set(scale_gap.map(numberobj_10.value));
  numberobj_11_value_set(scale_offset.map(numberobj_10.value));
  toggle_01_value_number_set(numberobj_10.value > 0 ? 1 : 0);
}

void VORNSubpatcher_877::numberobj_09_value_set(number v) {
  sendValue(AD_NUMBER_GAP, numberobj_09.set(v));
  Q = numberobj_09.value;
}

void VORNSubpatcher_877::numberobj_11_value_set(number v) {
  sendValue(AD_NUMBER_OFFSET, numberobj_11.set(v));
  S = numberobj_11.value;
}

void VORNSubpatcher_877::toggle_01_value_number_set(number v) {
  sendValue(AD_TOGGLE_GATE, toggle_01.set(v));
  G = toggle_01.value;
}

void VORNSubpatcher_877::processNumMessage(MessageTag tag, MessageTag objectId,
                                           MillisecondTime time, number payload) {
  updateTime(time);
  if (tag == FORMAT) {
    switch (objectId) {
      case AD_NUMBER_SENSE:
        numberobj_10.set_format(payload);
        break;
      case AD_NUMBER_GAP:
        numberobj_09.set_format(payload);
        break;
      case AD_NUMBER_OFFSET:
        numberobj_11.set_format(payload);
        break;
      case AD_NUMBER_SINCE_FALL:
        numberobj_08.set_format(payload);
        break;
      default:
        break;
    }
    return;
  }
  if (tag != VALIN || !std::isfinite(payload)) return;
  switch (objectId) {
    case AD_NUMBER_SENSE:
      numberobj_10_value_set(payload);
      break;
    case AD_NUMBER_GAP:
      numberobj_09_value_set(payload);
      break;
    case AD_NUMBER_OFFSET:
      numberobj_11_value_set(payload);
      break;
    case AD_NUMBER_SINCE_FALL:
      numberobj_08_value_set(payload);
      break;
    case AD_TOGGLE_GATE:
      toggle_01_value_number_set(payload);
      break;
    case AD_TOGGLE_ACCEPT:
      toggle_02_value_number_set(payload);
      break;
    default:
      break;
  }
}

void VORNSubpatcher_877::processBangMessage(MessageTag tag, MessageTag objectId,
                                            MillisecondTime time) {
  updateTime(time);
  if (tag != BANGIN) return;
  switch (objectId) {
    case AD_BUTTON_RISE:
      button_02_bangval_bang();
      break;
    case AD_BUTTON_FALL:
      button_03_bangval_bang();
      break;
    case AD_BUTTON_ATTACK:
      button_04_bangval_bang();
      break;
    default:
      break;
  }
}

void VORNSubpatcher_877::processDataViewUpdate(DataRefIndex index, MillisecondTime time) {
  updateTime(time);
  if (index == 1) bindWindow();
}

DataRef* VORNSubpatcher_877::getDataRef(DataRefIndex index) {
  return index == 1 ? &average_absolute_tilde_01_av_bufferobj : nullptr;
}

ConstCharPointer VORNSubpatcher_877::resolveTag(MessageTag tag) const {
  static constexpr TagEntry TABLE[] = {
      {VALOUT, "valout"},
      {VALIN, "valin"},
      {FORMAT, "format"},
      {SETUP, "setup"},
      {BANGIN, "bangin"},
      {BANGOUT, "bangout"},
      {ATTACK, "attack"},
      {AD_NUMBER_SENSE, "AttackDetection~/number_obj-61"},
      {AD_NUMBER_GAP, "AttackDetection~/number_obj-58"},
      {AD_NUMBER_OFFSET, "AttackDetection~/number_obj-29"},
      {AD_NUMBER_SINCE_FALL, "AttackDetection~/number_obj-74"},
      {AD_TOGGLE_GATE, "AttackDetection~/toggle_obj-64"},
      {AD_TOGGLE_ACCEPT, "AttackDetection~/toggle_obj-16"},
      {AD_BUTTON_RISE, "AttackDetection~/button_obj-78"},
      {AD_BUTTON_FALL, "AttackDetection~/button_obj-80"},
      {AD_BUTTON_ATTACK, "AttackDetection~/button_obj-53"},
      {0, ""},
  };
  return findTag(TABLE, tag);
}

}  // namespace VORN
