// One MIDI message of one to three bytes, passed between the JACK callback and the controller.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace midi {

// Status bytes of the messages between the controller and the device, whose own messages are
// on channel 16.
inline constexpr uint8_t NOTE_OFF_CH16 = 0x8F;
inline constexpr uint8_t NOTE_ON_CH16 = 0x9F;
inline constexpr uint8_t CONTROL_CH16 = 0xBF;
inline constexpr uint8_t SYSEX_START = 0xF0;
inline constexpr uint8_t SYSEX_END = 0xF7;
inline constexpr uint8_t SYSTEM_RESET = 0xFF;

struct Midi {
  std::array<uint8_t, 3> bytes{};
  uint8_t len = 0;  // 1..3 for a valid message

  Midi() = default;
  Midi(std::initializer_list<uint8_t> b) {
    for (uint8_t v : b) {
      if (len == bytes.size()) break;
      bytes[len++] = v;
    }
  }

  std::span<const uint8_t> data() const { return {bytes.data(), len}; }
  uint8_t status() const { return len ? bytes[0] : 0; }
  friend bool operator==(const Midi&, const Midi&) = default;
};

}  // namespace midi
