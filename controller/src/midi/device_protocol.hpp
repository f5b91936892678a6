// The bytes the controller exchanges with the device beyond plain knob, encoder, touch and
// button messages: reset, status request and reply, device commands, LED and knob colours.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "midi/midi.hpp"

namespace midi {

// Vendor SysEx frame: F0, these five header bytes, one command byte, its data, F7.
inline constexpr std::array<uint8_t, 5> VENDOR_HEADER{0x00, 0x21, 0x1D, 0x01, 0x01};
inline constexpr uint8_t CMD_DEVICE = 0x39;
inline constexpr uint8_t CMD_STATUS = 0x3A;
inline constexpr uint8_t CMD_KNOB_COLOUR = 0x3B;

// Device command codes the controller sends.
inline constexpr uint8_t DEVICE_POWER_DOWN = 1;
inline constexpr uint8_t DEVICE_POWER_PRESSED = 2;
inline constexpr uint8_t DEVICE_POWER_OFF = 5;

// Control Change numbers on channel 16.
inline constexpr uint8_t CC_SELECT = 3;
inline constexpr uint8_t CC_JOG = 14;
inline constexpr uint8_t CC_BACK = 51;
inline constexpr uint8_t CC_KNOB_0 = 71;  // knobs 0..7 are 71..78
inline constexpr uint8_t CC_VOLUME = 79;
inline constexpr int KNOB_COUNT = 8;

// A one-byte LED colour, sent unchanged as the Control Change value.
using ZorpColor = uint8_t;
inline constexpr ZorpColor LED_OFF = 0;
inline constexpr ZorpColor LED_BACK_LIT = 123;

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Messages to the device, already split into records of at most three bytes in send order.
Midi system_reset();
std::array<Midi, 3> status_request();
std::array<Midi, 3> device_command(uint8_t code);
Midi led_colour(uint8_t cc, ZorpColor colour);
// Knob k (0..7) shows `colour`; each component is raised to at least 1 and sent as its low
// seven bits followed by its high bit.
std::array<Midi, 6> knob_colour(int knob, Rgb colour);

// The device's status reply, from the SysEx body (bytes between F0 and F7).
struct Status {
  bool power_off = false;         // flags bit 4: the power button asks for power-off
  bool power = false;             // flags bit 3, only when bit 4 is clear: the power button
  bool plugged = false;           // flags bit 5: charger plugged in
  bool low_battery = false;       // flags bit 6
  std::optional<uint8_t> charge;  // battery charge in percent, when the body carries it
};

struct StatusReply {
  std::optional<Status> status;  // none: a bare reply without flags, which means nothing
};

// None when the body is not a status reply of this device. Bytes past the charge are ignored.
std::optional<StatusReply> decode_status(std::span<const uint8_t> body);

// "unhandled sysex [126, 0, 6, 2]\n": the report for a body that is not a status reply.
std::string unhandled_sysex_line(std::span<const uint8_t> body);

}  // namespace midi
