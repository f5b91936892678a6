// The swell's parameters: table, conversions, setters and their paths into the sections, the
// MIDI Control Change bindings and presets.
#include <cmath>

#include "tags.hpp"
#include "vornmatic.hpp"

namespace VORN {

using namespace swell;
using Swell = vornmatic<EXTERNALENGINE>;

namespace {

// Rows in parameter index order.
const ParameterSpec PARAMETERS[] = {
    {"lookahead", Swell::PARAM_MIN, Swell::PARAM_MAX, 0, 1, 0, nullptr, "Lookahead", "%"},
    {"sense", Swell::PARAM_MIN, Swell::PARAM_MAX, 0, 1, 0, nullptr, "Sense", "%"},
    {"time", Swell::PARAM_MIN, Swell::PARAM_MAX, 0, 1, 0, nullptr, "Time", "%"},
    {"slope", Swell::PARAM_MIN, Swell::PARAM_MAX, 0, 1, 0, nullptr, "Slope", "%"},
};

// Pins a value into 0 to 100: 120 gives 100, -5 gives 0, 42 stays 42.
constexpr double clampPercent(double v) {
  return v > Swell::PARAM_MAX ? Swell::PARAM_MAX : (v < Swell::PARAM_MIN ? Swell::PARAM_MIN : v);
}

}  // namespace

ConstCharPointer Swell::getParameterName(ParameterIndex index) const {
  return parameterIdOf(PARAMETERS, NUM_PARAMETERS, index);
}

ConstCharPointer Swell::getParameterId(ParameterIndex index) const {
  return parameterIdOf(PARAMETERS, NUM_PARAMETERS, index);
}

void Swell::getParameterInfo(ParameterIndex index, ParameterInfo* info) const {
  // An out-of-range index or a null info leaves the info untouched.
  if (index < NUM_PARAMETERS && info != nullptr) fillParameterInfo(PARAMETERS[index], info);
}

ParameterValue Swell::getParameterValue(ParameterIndex index) {
  // Out-of-range indices read as 0.
  return index < NUM_PARAMETERS ? parameters[index].value : 0;
}

void Swell::setParameterValue(ParameterIndex index, ParameterValue value, MillisecondTime time) {
  updateTime(time);
  // Index order is lookahead, sense, time, slope, so SENSE maps to param_03 and TIME to param_02;
  // an unknown index only advances the time.
  switch (index) {
    case LOOKAHEAD:
      param_01_value_set(value);
      break;
    case SENSE:
      param_03_value_set(value);
      break;
    case TIME:
      param_02_value_set(value);
      break;
    case SLOPE:
      param_04_value_set(value);
      break;
    default:
      break;
  }
}

ParameterValue Swell::convertToNormalizedParameterValue(ParameterIndex index,
                                                        ParameterValue value) const {
  // Indices outside the table pass through unchanged; otherwise 25 gives 0.25, -3 gives 0 and 130
  // gives 1.
  if (index >= NUM_PARAMETERS) return value;
  if (value < PARAM_MIN) return 0;
  if (value > PARAM_MAX) return 1;
  return value / PARAM_MAX;
}

ParameterValue Swell::convertFromNormalizedParameterValue(ParameterIndex index,
                                                          ParameterValue value) const {
  // The value is pinned to 0 to 1 for every index before scaling, so 0.4 gives 40 and 1.7 gives
  // 100.
  const double n = value < 0 ? 0 : (value > 1 ? 1 : value);
  return index < NUM_PARAMETERS ? n * PARAM_MAX : n;
}

ParameterValue Swell::constrainParameterValue(ParameterIndex index, ParameterValue value) const {
  return index < NUM_PARAMETERS ? clampPercent(value) : value;
}

void Swell::sendParameter(ParameterIndex index, bool ignoreValue) {
  // With ignoreValue the engine is sent 0 instead of the current value.
  getEngine()->notifyParameterValueChanged(index, ignoreValue,
                                           ignoreValue ? 0 : getParameterValue(index));
}

// The setter family: limit, store, report, notify a changed state once, pass on. Non-finite
// values are ignored: they would reach the delay lines and the envelope.
bool Swell::setParameter(ParameterIndex index, number v) {
  if (!std::isfinite(v)) return false;
  parameters[index].set(v);
  sendParameter(index, false);
  // take_state_change decides whether this set counts as a changed state; only then is the engine
  // notified.
  if (parameters[index].take_state_change()) getEngine()->notifyStateChanged();
  return true;
}

void Swell::param_01_value_set(number v) {
  // The box gets the stored, limited value rather than v, and only when the setter accepted it.
  if (setParameter(LOOKAHEAD, v)) numberobj_12_value_set(parameters[LOOKAHEAD].value);
}

void Swell::param_02_value_set(number v) {
  if (setParameter(TIME, v)) numberobj_13_value_set(parameters[TIME].value);
}

void Swell::param_03_value_set(number v) {
  if (setParameter(SENSE, v)) numberobj_14_value_set(parameters[SENSE].value);
}

void Swell::param_04_value_set(number v) {
  if (setParameter(SLOPE, v)) numberobj_15_value_set(parameters[SLOPE].value);
}

void Swell::numberobj_12_value_set(number v) {
  // The box's set result is echoed as a valout to the display, then the section's clock is
  // advanced before it gets the stored value.
  getEngine()->sendNumMessage(VALOUT, NUMBER_LOOKAHEAD, numberobj_12.set(v), _currentTime);
  lookahead.updateTime(_currentTime);
  lookahead.numberobj_02_value_set(numberobj_12.value);
}

void Swell::numberobj_13_value_set(number v) {
  getEngine()->sendNumMessage(VALOUT, NUMBER_TIME, numberobj_13.set(v), _currentTime);
  volumeRamp.updateTime(_currentTime);
  volumeRamp.numberobj_05_value_set(numberobj_13.value);
}

void Swell::numberobj_14_value_set(number v) {
  getEngine()->sendNumMessage(VALOUT, NUMBER_SENSE, numberobj_14.set(v), _currentTime);
  attackDetection.updateTime(_currentTime);
  attackDetection.numberobj_10_value_set(numberobj_14.value);
}

void Swell::numberobj_15_value_set(number v) {
  getEngine()->sendNumMessage(VALOUT, NUMBER_SLOPE, numberobj_15.set(v), _currentTime);
  volumeRamp.updateTime(_currentTime);
  volumeRamp.numberobj_06_value_set(numberobj_15.value);
}

void Swell::processMidiEvent(MillisecondTime time, int, ConstByteArray data, Index length) {
  updateTime(time);
  // A Control Change needs its three bytes; anything shorter is ignored.
  if (data == nullptr || length < 3) return;
  // Only status bytes 0xB0 to 0xBF, the Control Change messages, pass; the low four bits give the
  // channel, counted here from 1.
  if ((data[0] & 0xF0) != 0xB0) return;
  const number channel = (data[0] & 0x0F) + 1;
  const number controller = data[1];
  const number value = data[2];
  // Every matching binding fires, not just the first; -1 in a binding matches any channel or
  // controller. Bytes B2 03 40 give channel 3, controller 3, value 64, which matches the binding
  // for TIME.
  for (ControlBinding& b : ctlin) {
    if ((b.channel == -1 || b.channel == channel) &&
        (b.controller == controller || b.controller == -1)) {
      b.lastValue = value;
      b.normalized = value * b.factor;
      // The scaled value goes through the normalized conversion, so it is pinned to 0 to 1 and
      // then scaled to the parameter's range.
      const number v = convertFromNormalizedParameterValue(b.parameter, b.normalized);
      switch (b.parameter) {
        case LOOKAHEAD:
          param_01_value_set(v);
          break;
        case SENSE:
          param_03_value_set(v);
          break;
        case TIME:
          param_02_value_set(v);
          break;
        case SLOPE:
          param_04_value_set(v);
          break;
        default:
          break;
      }
    }
  }
}

void Swell::getPreset(PatcherStateInterface& state) {
  updateTime(getEngine()->getCurrentTime());
  // Parameters are written in PRESET_WRITE_ORDER, then each section's state goes under its own
  // named entry.
  writePresetId(state);
  writeParameter(state, "lookahead", parameters[LOOKAHEAD].value);
  writeParameter(state, "time", parameters[TIME].value);
  writeParameter(state, "sense", parameters[SENSE].value);
  writeParameter(state, "slope", parameters[SLOPE].value);
  lookahead.getPreset(sectionState(state, "Lookahead~"));
  volumeRamp.getPreset(sectionState(state, "VolumeRamp~"));
  attackDetection.getPreset(sectionState(state, "AttackDetection~"));
}

void Swell::setPreset(MillisecondTime time, PatcherStateInterface& state) {
  updateTime(time);
  // Sections are restored first; the top parameters then re-drive the sections' boxes, so a top
  // value wins over the section's saved value for the same box. Keys missing from the state are
  // skipped.
  lookahead.setPreset(time, sectionState(state, "Lookahead~"));
  volumeRamp.setPreset(time, sectionState(state, "VolumeRamp~"));
  attackDetection.setPreset(time, sectionState(state, "AttackDetection~"));
  if (auto v = readParameter(state, "lookahead")) param_01_value_set(*v);
  if (auto v = readParameter(state, "sense")) param_03_value_set(*v);
  if (auto v = readParameter(state, "time")) param_02_value_set(*v);
  if (auto v = readParameter(state, "slope")) param_04_value_set(*v);
}

void Swell::processNormalizedParameterEvent(ParameterIndex index, ParameterValue value,
                                            MillisecondTime time) {
  if (!std::isfinite(value)) return updateTime(time);  // would clamp to an end of the range
  // A finite value is pinned to 0 to 1 and scaled before it takes the usual parameter path.
  setParameterValue(index, convertFromNormalizedParameterValue(index, value), time);
}

}  // namespace VORN
