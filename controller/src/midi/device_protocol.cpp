// Encoding of the controller's device messages and decoding of the device's status reply.
#include "midi/device_protocol.hpp"

#include <algorithm>

namespace midi {

namespace {

// F0 and the five header bytes, split into two three-byte records that begin every vendor message.
const Midi HEADER_0{SYSEX_START, VENDOR_HEADER[0], VENDOR_HEADER[1]};
const Midi HEADER_1{VENDOR_HEADER[2], VENDOR_HEADER[3], VENDOR_HEADER[4]};

}  // namespace

Midi system_reset() {
  return Midi{SYSTEM_RESET};
}

std::array<Midi, 3> status_request() {
  // Eight bytes in all: F0, the header, the command byte and F7.
  return {HEADER_0, HEADER_1, Midi{CMD_STATUS, SYSEX_END}};
}

std::array<Midi, 3> device_command(uint8_t code) {
  return {HEADER_0, HEADER_1, Midi{CMD_DEVICE, code, SYSEX_END}};
}

Midi led_colour(uint8_t cc, ZorpColor colour) {
  // 0xBF is a Control Change on channel 16, the same status as CONTROL_CH16.
  return Midi{0xBF, cc, colour};
}

std::array<Midi, 6> knob_colour(int knob, Rgb colour) {
  // Raising to 1 means a component of 0 is sent as 1, 0. For example, 200 is sent as low 72 (200 &
  // 0x7F) and high 1.
  auto low = [](uint8_t c) -> uint8_t { return std::max<uint8_t>(c, 1) & 0x7F; };
  auto high = [](uint8_t c) -> uint8_t { return std::max<uint8_t>(c, 1) >> 7; };
  // The knob's Control Change number, 71 plus the knob, so knobs 0 to 7 give 71 to 78.
  const auto cc = static_cast<uint8_t>(CC_KNOB_0 + knob);
  return {HEADER_0,
          HEADER_1,
          Midi{CMD_KNOB_COLOUR, 0x10, cc},
          Midi{low(colour.r), high(colour.r), low(colour.g)},
          Midi{high(colour.g), low(colour.b), high(colour.b)},
          Midi{SYSEX_END}};
}

std::optional<StatusReply> decode_status(std::span<const uint8_t> body) {
  // PREFIX is 6, the header plus the command byte. A shorter body, a different header or a command
  // other than CMD_STATUS gives none.
  constexpr std::size_t PREFIX = VENDOR_HEADER.size() + 1;
  if (body.size() < PREFIX ||
      !std::equal(VENDOR_HEADER.begin(), VENDOR_HEADER.end(), body.begin()) ||
      body[VENDOR_HEADER.size()] != CMD_STATUS) {
    return std::nullopt;
  }
  // A body of exactly the prefix is a reply without status.
  if (body.size() == PREFIX) return StatusReply{};
  const uint8_t flags = body[PREFIX];
  Status status;
  status.power_off = flags & 0x10;
  // With flags 0x18, power_off is true and power is false, because bit 4 wins over bit 3.
  status.power = !status.power_off && (flags & 0x08);
  status.plugged = flags & 0x20;
  status.low_battery = flags & 0x40;
  // The charge is read only when a seventh byte is present.
  if (body.size() > PREFIX + 1) status.charge = body[PREFIX + 1];
  return StatusReply{status};
}

// Each byte is written in decimal, separated by ", ".
std::string unhandled_sysex_line(std::span<const uint8_t> body) {
  std::string line = "unhandled sysex [";
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (i) line += ", ";
    line += std::to_string(body[i]);
  }
  line += "]\n";
  return line;
}

}  // namespace midi
