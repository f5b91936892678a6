// Bounded waiting send into the device MIDI ring.
#include "midi/device_tx.hpp"

#include <thread>

namespace midi {

bool DeviceTx::send(std::span<const Midi> records) {
  if (records.size() > rt::MidiRing::capacity()) {
    ++dropped_;
    return false;
  }
  if (!has_room(records.size())) {
    if (stalled_) {
      ++dropped_;
      return false;
    }
    // The JACK cycle empties the ring every few milliseconds.
    const auto deadline = std::chrono::steady_clock::now() + max_wait_;
    while (!has_room(records.size())) {
      if (std::chrono::steady_clock::now() >= deadline) {
        stalled_ = true;
        ++dropped_;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  stalled_ = false;
  for (const Midi& m : records) ring_->push(m);
  return true;
}

}  // namespace midi
