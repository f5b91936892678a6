// Decoding of the device MIDI that reaches the controller: knobs, encoders, buttons and touch
// sensors on channel 16, the graph reset, and SysEx collected from pieces of up to 3 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

#include "midi/midi.hpp"

namespace midi {

enum class Button : uint8_t { Select = 0, Back = 1 };

// Encoders: 0..7 the parameter knobs, 9 the volume encoder, 10 the jog wheel.
inline constexpr uint8_t ENCODER_VOLUME = 9;
inline constexpr uint8_t ENCODER_JOG = 10;
// Touch sensors: 0..7 the parameter knobs, 8 the volume encoder, 9 the jog wheel.

struct ButtonDown {
  Button button;
};
struct ButtonUp {
  Button button;
};
struct StepDown {
  uint8_t encoder;
};
struct StepUp {
  uint8_t encoder;
};
struct Touch {
  uint8_t number;
};
struct GraphReset {};  // the runner reset its graph: the device shows must be sent again
struct Sysex {
  std::vector<uint8_t> body;
};  // bytes between F0 and F7
struct SysexTooLong {
  std::size_t length;
};  // a message past the collection bound, dropped

using DeviceInput = std::variant<std::monostate, ButtonDown, ButtonUp, StepDown, StepUp, Touch,
                                 GraphReset, Sysex, SysexTooLong>;

// Turns device messages into inputs, one message at a time, collecting SysEx in between.
class DeviceDecoder {
 public:
  // No status reply comes near this; a longer message is dropped whole.
  static constexpr std::size_t MAX_SYSEX_BODY = 512;

  DeviceDecoder() { body_.reserve(MAX_SYSEX_BODY); }

  // monostate when the message yields nothing by itself.
  DeviceInput decode(const Midi& message);

  // The SysEx bytes collected so far.
  const std::vector<uint8_t>& pending_sysex() const { return body_; }

 private:
  DeviceInput decode3(uint8_t a, uint8_t b, uint8_t c);
  DeviceInput decode2(uint8_t a, uint8_t b);
  DeviceInput decode1(uint8_t a);

  bool collecting() const { return !body_.empty() || overflow_ > 0; }
  void clear() {
    body_.clear();
    overflow_ = 0;
  }
  void append(std::initializer_list<uint8_t> bytes);
  DeviceInput complete();

  std::vector<uint8_t> body_;
  std::size_t overflow_ = 0;  // length of a message that outgrew the bound; its bytes are gone
};

}  // namespace midi
