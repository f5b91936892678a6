// State shared between the main thread and the JACK real-time callbacks: fixed rings, a
// one-slot frame mailbox and atomics. Allocated once before the clients are activated.
#pragma once

#include <atomic>
#include <cstdint>

#include "display/draw_command.hpp"
#include "main/rt_ring.hpp"
#include "midi/midi.hpp"

namespace rt {

inline constexpr std::size_t MIDI_RING_SIZE = 1024;
using MidiRing = Ring<midi::Midi, MIDI_RING_SIZE>;

// One frame in flight: the display loop fills it while empty, the process callback writes it
// to the display port at frame 0 and empties it.
struct FrameMailbox {
  display::DrawCommand frame{};
  std::atomic<bool> full{false};

  bool try_put(const display::DrawCommand& f) {
    if (full.load(std::memory_order_acquire)) return false;
    frame = f;
    full.store(true, std::memory_order_release);
    return true;
  }
};

struct Shared {
  MidiRing to_device;    // controller -> "midi_control_out"
  MidiRing from_device;  // device MIDI the callback forwards to the main loop; full = dropped
  FrameMailbox frame;
  std::atomic<uint8_t> volume{0};  // 0..255; silence until the controller state sets it
  std::atomic<float> peak_left{0}, peak_right{0};
  std::atomic<bool> knob_capture{false};
  std::atomic<uint32_t> dropped_from_device{0};
};

}  // namespace rt
