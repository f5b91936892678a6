// The host's engine.
#include "host/engine.hpp"

#include <algorithm>

namespace vornhost {

namespace {
// Heap order: the earliest time first, then the earliest scheduled.
bool later(const ScheduledEvent& a, const ScheduledEvent& b) {
  // Returns true when a should come after b. Used as the heap comparison, this keeps the earliest
  // time at the front, and for equal times the lowest sequence.
  if (a.time != b.time) return a.time > b.time;
  return a.sequence > b.sequence;
}
}  // namespace

HostEngine::HostEngine() {
  // Reserving room means the first 4096 queued events cause no reallocation.
  queue_.reserve(4096);
}

void HostEngine::schedule(ScheduledEvent event, double time_ms) {
  // Only NaN compares unequal to itself, so a NaN time is replaced by the current clock.
  event.time = time_ms == time_ms ? time_ms : now_ms_;  // a NaN time means now
  // Sequences only grow, so events scheduled for the same time come out in the order they were
  // scheduled.
  event.sequence = next_sequence_++;
  queue_.push_back(event);
  std::push_heap(queue_.begin(), queue_.end(), later);
}

bool HostEngine::pop_due(double end_ms, ScheduledEvent& out) {
  // The comparison is strict: an event due exactly at end_ms is left for the next call.
  if (queue_.empty() || !(queue_.front().time < end_ms)) return false;
  // pop_heap moves the earliest event to the back of the vector, where it is copied out and
  // removed.
  std::pop_heap(queue_.begin(), queue_.end(), later);
  out = queue_.back();
  queue_.pop_back();
  return true;
}

// The target is stored so that dispatch can call the object that asked for the clock.
void HostEngine::scheduleClockEvent(VORN::EventTarget* target, VORN::ClockId index,
                                    VORN::MillisecondTime time) {
  ScheduledEvent event;
  event.kind = ScheduledEvent::Kind::Clock;
  event.target = target;
  event.index = index;
  schedule(event, time);
}

void HostEngine::scheduleClockEventWithValue(VORN::EventTarget* target, VORN::ClockId index,
                                             VORN::MillisecondTime time,
                                             VORN::ParameterValue value) {
  ScheduledEvent event;
  event.kind = ScheduledEvent::Kind::Clock;
  event.target = target;
  event.index = index;
  // has_value marks this as a valued clock event. A plain clock event leaves it false and its
  // value at 0.
  event.has_value = true;
  event.value = value;
  schedule(event, time);
}

void HostEngine::scheduleParameterBang(VORN::ParameterIndex index, VORN::MillisecondTime time) {
  ScheduledEvent event;
  event.kind = ScheduledEvent::Kind::ParameterBang;
  // A parameter bang carries no target and is delivered to the patcher itself.
  event.index = std::int64_t(index);
  schedule(event, time);
}

void HostEngine::sendDataRefUpdated(VORN::DataRefIndex index) {
  // Notifications the engine raises are stamped with the current clock. The message sends below
  // instead carry the time the patch passes in.
  emit({.kind = OutMessage::Kind::DataRef, .time = now_ms_, .index = index});
}

void HostEngine::sendTempoEvent(VORN::number tempo) {
  emit({.kind = OutMessage::Kind::Tempo, .time = now_ms_, .value = tempo});
}

void HostEngine::sendTransportEvent(VORN::TransportState state) {
  emit({.kind = OutMessage::Kind::Transport, .time = now_ms_, .index = std::int64_t(state)});
}

void HostEngine::sendBeatTimeEvent(VORN::number beat_time) {
  emit({.kind = OutMessage::Kind::BeatTime, .time = now_ms_, .value = beat_time});
}

void HostEngine::sendTimeSignatureEvent(VORN::Int numerator, VORN::Int denominator) {
  emit({.kind = OutMessage::Kind::TimeSignature,
        .time = now_ms_,
        .index = numerator,
        .denominator = denominator});
}

void HostEngine::sendNumMessage(VORN::MessageTag tag, VORN::MessageTag object, VORN::number payload,
                                VORN::MillisecondTime time) {
  emit({.kind = OutMessage::Kind::Number,
        .time = time,
        .tag = tag,
        .object = object,
        .value = payload});
}

void HostEngine::sendListMessage(VORN::MessageTag tag, VORN::MessageTag object,
                                 const VORN::list& payload, VORN::MillisecondTime time) {
  // Only the address of the caller's list is passed on, so the sink must not keep the pointer
  // beyond its call.
  emit({.kind = OutMessage::Kind::List,
        .time = time,
        .tag = tag,
        .object = object,
        .payload = &payload});
}

void HostEngine::sendBangMessage(VORN::MessageTag tag, VORN::MessageTag object,
                                 VORN::MillisecondTime time) {
  emit({.kind = OutMessage::Kind::Bang, .time = time, .tag = tag, .object = object});
}

void HostEngine::notifyParameterValueChanged(VORN::ParameterIndex index, bool ignore_value,
                                             VORN::ParameterValue value) {
  emit({.kind = OutMessage::Kind::Parameter,
        .time = now_ms_,
        .value = value,
        .index = std::int64_t(index),
        .ignore_value = ignore_value});
}

void HostEngine::notifyStateChanged() {
  // The change is counted even when no sink is set.
  ++state_changes_;
  emit({.kind = OutMessage::Kind::StateChanged, .time = now_ms_});
}

}  // namespace vornhost
