// The host's engine: the object a patcher calls back through its engine link. It keeps the
// clock, queues scheduled clock events and parameter bangs (and the host's own timed input)
// in time order, and hands every message the patch sends out to a sink.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/interfaces.hpp"

namespace vornhost {

// Something the patch reported to the engine.
struct OutMessage {
  enum class Kind : std::uint8_t {
    Number,        // tag, object, value, time
    List,          // tag, object, payload, time
    Bang,          // tag, object, time
    Parameter,     // index, ignore_value, value
    DataRef,       // index
    StateChanged,  //
    Tempo,         // value
    Transport,     // index (the state)
    BeatTime,      // value
    TimeSignature  // index / denominator
  };
  Kind kind;
  double time = 0;
  VORN::MessageTag tag = 0;
  VORN::MessageTag object = 0;
  double value = 0;
  const VORN::list* payload = nullptr;  // valid only during the sink call
  std::int64_t index = 0;
  std::int64_t denominator = 0;
  bool ignore_value = false;
};

using MessageSink = std::function<void(const OutMessage&)>;

// An input or a callback due at a time (ms) on the engine's clock.
struct ScheduledEvent {
  enum class Kind : std::uint8_t {
    Clock,
    ParameterBang,
    Parameter,
    NormalizedParameter,
    Midi,
    Number,
    Bang,
    List,
    DataViewUpdate,  // index: the data reference
    Tempo,           // value: beats per minute
    Transport,       // index: the state
    BeatTime,        // value: beats
    TimeSignature    // index / value: numerator / denominator
  };
  static constexpr std::size_t MAX_LIST = 16;
  static constexpr std::size_t MAX_MIDI = 16;  // bytes of one MIDI event (running status)
  double time = 0;
  std::uint64_t sequence = 0;  // ties keep the order of scheduling
  Kind kind = Kind::Clock;
  VORN::EventTarget* target = nullptr;
  std::int64_t index = 0;  // clock index, parameter index, or MIDI port
  bool has_value = false;
  double value = 0;
  VORN::MessageTag tag = 0;
  VORN::MessageTag object = 0;
  std::uint8_t length = 0;  // MIDI bytes or list values
  std::uint8_t midi[MAX_MIDI] = {};
  double list[MAX_LIST] = {};
};

class HostEngine : public VORN::EngineInterface {
 public:
  HostEngine();

  void scheduleClockEvent(VORN::EventTarget* target, VORN::ClockId index,
                          VORN::MillisecondTime time) override;
  void scheduleClockEventWithValue(VORN::EventTarget* target, VORN::ClockId index,
                                   VORN::MillisecondTime time, VORN::ParameterValue value) override;
  void sendDataRefUpdated(VORN::DataRefIndex index) override;
  void sendTempoEvent(VORN::number tempo) override;
  void sendTransportEvent(VORN::TransportState state) override;
  void sendBeatTimeEvent(VORN::number beat_time) override;
  void sendTimeSignatureEvent(VORN::Int numerator, VORN::Int denominator) override;
  void sendNumMessage(VORN::MessageTag tag, VORN::MessageTag object, VORN::number payload,
                      VORN::MillisecondTime time) override;
  void sendListMessage(VORN::MessageTag tag, VORN::MessageTag object, const VORN::list& payload,
                       VORN::MillisecondTime time) override;
  void sendBangMessage(VORN::MessageTag tag, VORN::MessageTag object,
                       VORN::MillisecondTime time) override;
  void notifyParameterValueChanged(VORN::ParameterIndex index, bool ignore_value,
                                   VORN::ParameterValue value) override;
  void scheduleParameterBang(VORN::ParameterIndex index, VORN::MillisecondTime time) override;
  VORN::MillisecondTime getCurrentTime() override { return now_ms_; }
  double current_time() const { return now_ms_; }
  void notifyStateChanged() override;

  void set_sink(MessageSink sink) { sink_ = std::move(sink); }
  void set_time(double now_ms) { now_ms_ = now_ms; }

  // Queues an event (the time and sequence are filled in from time_ms).
  void schedule(ScheduledEvent event, double time_ms);
  // The earliest event due before end_ms, removed from the queue; false when none is.
  bool pop_due(double end_ms, ScheduledEvent& out);
  std::size_t pending() const { return queue_.size(); }

  std::uint64_t state_changes() const { return state_changes_; }

 private:
  void emit(const OutMessage& message) {
    if (sink_) sink_(message);
  }

  double now_ms_ = 0;
  std::uint64_t next_sequence_ = 0;
  std::uint64_t state_changes_ = 0;
  std::vector<ScheduledEvent> queue_;  // binary heap, earliest first
  MessageSink sink_;
};

}  // namespace vornhost
