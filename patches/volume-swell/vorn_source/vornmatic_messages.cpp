// The swell's message routing: number, bang and list messages, data-view updates, the outport
// table and tag resolution across the sections.
#include <cmath>

#include "tags.hpp"
#include "vornmatic.hpp"

namespace VORN {

using namespace swell;
using Swell = vornmatic<EXTERNALENGINE>;

namespace {

// The single outport; getMessageInfo hands out its only entry.
const MessageInfo MESSAGES[] = {{"attack", Outport}};

}  // namespace

// Sends the bangout first so the button reports before the section starts a new swell at the same
// time.
void Swell::button_01_bangval_bang() {
  getEngine()->sendBangMessage(BANGOUT, BUTTON_SWELL, _currentTime);
  volumeRamp.updateTime(_currentTime);
  volumeRamp.button_01_bangval_bang();
}

ConstCharPointer Swell::resolveTag(MessageTag tag) const {
  static constexpr TagEntry TABLE[] = {
      {VALOUT, "valout"},
      {VALIN, "valin"},
      {FORMAT, "format"},
      {SETUP, "setup"},
      {BANGIN, "bangin"},
      {BANGOUT, "bangout"},
      {MONITOR, "monitor"},
      {NUMBER_LOOKAHEAD, "number_obj-29"},
      {NUMBER_SENSE, "number_obj-110"},
      {NUMBER_TIME, "number_obj-119"},
      {NUMBER_SLOPE, "number_obj-24"},
      {BUTTON_SWELL, "button_obj-102"},
      {SCOPE_ENVELOPE, "scope~_obj-10"},
  };
  // Own tags are searched first, then each section in order; the first hit wins, and an unknown
  // tag yields an empty string, never null.
  if (const char* text = findTag(TABLE, tag)) return text;
  if (const char* text = lookahead.resolveTag(tag)) return text;
  if (const char* text = volumeRamp.resolveTag(tag)) return text;
  if (const char* text = attackDetection.resolveTag(tag)) return text;
  return "";
}

const MessageInfo& Swell::getMessageInfo(Index index) const {
  // Any index other than 0 gets the shared empty entry.
  return index == 0 ? MESSAGES[0] : NullMessageInfo;
}

// Every section is told of the update before the top's own clock moves to the given time.
void Swell::processDataViewUpdate(DataRefIndex index, MillisecondTime time) {
  lookahead.processDataViewUpdate(index, time);
  volumeRamp.processDataViewUpdate(index, time);
  attackDetection.processDataViewUpdate(index, time);
  updateTime(time);
}

void Swell::processNumMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                              number payload) {
  updateTime(time);
  // Only the top's four boxes are matched here; box and enter stay null for any other object, so
  // neither step below runs for it.
  ops::NumberBox* box = nullptr;
  void (vornmatic::*enter)(number) = nullptr;
  switch (objectId) {
    case NUMBER_LOOKAHEAD:
      box = &numberobj_12;
      enter = &vornmatic::numberobj_12_value_set;
      break;
    case NUMBER_TIME:
      box = &numberobj_13;
      enter = &vornmatic::numberobj_13_value_set;
      break;
    case NUMBER_SENSE:
      box = &numberobj_14;
      enter = &vornmatic::numberobj_14_value_set;
      break;
    case NUMBER_SLOPE:
      box = &numberobj_15;
      enter = &vornmatic::numberobj_15_value_set;
      break;
    default:
      break;
  }
  // FORMAT changes only how the box displays values; VALIN re-enters the value through its setter,
  // and non-finite values are dropped.
  if (box != nullptr && tag == FORMAT) box->set_format(payload);
  if (box != nullptr && tag == VALIN && std::isfinite(payload)) (this->*enter)(payload);
  // Each section gets every number message, even one the top just handled, and acts only on its
  // own objects.
  lookahead.processNumMessage(tag, objectId, time, payload);
  volumeRamp.processNumMessage(tag, objectId, time, payload);
  attackDetection.processNumMessage(tag, objectId, time, payload);
}

// Lists carry nothing for the top; only its time advances.
void Swell::processListMessage(MessageTag, MessageTag, MillisecondTime time, const list&) {
  updateTime(time);
}

void Swell::processBangMessage(MessageTag tag, MessageTag objectId, MillisecondTime time) {
  updateTime(time);
  // The lookahead section receives no bangs; only the other two sections get each one.
  if (tag == BANGIN && objectId == BUTTON_SWELL) button_01_bangval_bang();
  volumeRamp.processBangMessage(tag, objectId, time);
  attackDetection.processBangMessage(tag, objectId, time);
}

void Swell::processOutletEvent(EngineLink* sender, OutletIndex index, ParameterValue value,
                               MillisecondTime time) {
  updateTime(time);
  processOutletAtCurrentTime(sender, index, value);
}

}  // namespace VORN
