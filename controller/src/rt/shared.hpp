// State shared between the main thread and the JACK real-time callbacks: fixed rings, a
// one-slot frame mailbox and atomics. Allocated once before the clients are activated.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "display/draw_command.hpp"
#include "midi/midi.hpp"
#include "rt/ring.hpp"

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

// A full JACK port name ("client:port") with its terminating zero; JACK's limit is 320 bytes.
inline constexpr std::size_t PORT_NAME_SIZE = 320;

// A connection between two ports named in full, source then destination, kept in fixed
// storage so that a notification callback can post it without allocating.
struct PortPair {
  std::array<char, PORT_NAME_SIZE> source{};
  std::array<char, PORT_NAME_SIZE> destination{};

  // False (and the pair left unusable) when a name does not fit.
  bool set(std::string_view from, std::string_view to) {
    if (from.size() >= PORT_NAME_SIZE || to.size() >= PORT_NAME_SIZE) return false;
    std::memcpy(source.data(), from.data(), from.size());
    source[from.size()] = '\0';
    std::memcpy(destination.data(), to.data(), to.size());
    destination[to.size()] = '\0';
    return true;
  }
  std::string_view source_name() const { return source.data(); }
  std::string_view destination_name() const { return destination.data(); }
};

inline constexpr std::size_t REQUEST_RING_SIZE = 128;
using RequestRing = Ring<PortPair, REQUEST_RING_SIZE>;

struct Shared {
  MidiRing to_device;    // controller -> "midi_control_out"; leaves only once written
  MidiRing from_device;  // device MIDI the callback forwards to the main loop; full = dropped
  FrameMailbox frame;
  RequestRing disconnect_requests;  // foreign connections to undo (notification thread -> loop)
  RequestRing connect_requests;     // runner ports to connect once registered
  std::atomic<uint8_t> volume{0};   // 0..255; silence until the controller state sets it
  std::atomic<float> peak_left{0}, peak_right{0};  // of the last cycle, after the gain
  std::atomic<bool> knob_capture{false};           // knob turns and touches go to the controller
  std::atomic<bool> server_lost{false};            // the JACK server has shut the clients down
  std::atomic<uint32_t> dropped_from_device{0};
  std::atomic<uint32_t> dropped_requests{0};
};

}  // namespace rt
