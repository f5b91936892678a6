// Sending end of the MIDI ring to the device, used on the main thread only. A send waits for
// room while the JACK callback drains the ring, but only up to a bound: a stalled or gone
// JACK cycle costs the message, never the main thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

#include "midi/midi.hpp"
#include "rt/shared.hpp"

namespace midi {

class DeviceTx {
 public:
  static constexpr std::chrono::milliseconds DEFAULT_MAX_WAIT{100};

  explicit DeviceTx(rt::MidiRing& ring, std::chrono::milliseconds max_wait = DEFAULT_MAX_WAIT)
      : ring_(&ring), max_wait_(max_wait) {}

  // Queues the records contiguously (all or none), so a SysEx never reaches the device cut
  // short. Waits while the ring lacks room; after a send gave up, later sends give up at once
  // until the ring has room again. False when the records were dropped.
  bool send(std::span<const Midi> records);
  bool send(const Midi& record) { return send(std::span<const Midi>(&record, 1)); }

  uint32_t dropped() const { return dropped_; }

 private:
  bool has_room(std::size_t n) const { return rt::MidiRing::capacity() - ring_->size() >= n; }

  rt::MidiRing* ring_;
  std::chrono::milliseconds max_wait_;
  bool stalled_ = false;
  uint32_t dropped_ = 0;
};

}  // namespace midi
