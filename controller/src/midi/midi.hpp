// One MIDI message of one to three bytes, passed between the JACK callback and the controller.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace midi {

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
