// Device MIDI decoding and bounded SysEx collection.
#include "midi/device_input.hpp"

#include "midi/device_protocol.hpp"

namespace midi {

namespace {

// Touch sensors are numbered 0 to 9, so a note-on above 9 on channel 16 yields nothing.
constexpr uint8_t LAST_TOUCH = 9;

bool is_data(uint8_t b) {
  return b < 0x80;
}

// An encoder turns one detent per message: 1 is a step up, 127 a step down.
DeviceInput step(uint8_t encoder, uint8_t value) {
  if (value == 127) return StepDown{encoder};
  if (value == 1) return StepUp{encoder};
  return {};
}

DeviceInput control_change(uint8_t cc, uint8_t value) {
  if (cc == CC_SELECT) {
    if (value > 0) return ButtonDown{Button::Select};
    return ButtonUp{Button::Select};
  }
  // Back reports only its press: a value of 0 yields nothing, unlike Select, which also reports
  // its release.
  if (cc == CC_BACK) {
    if (value > 0) return ButtonDown{Button::Back};
    return {};
  }
  if (cc == CC_JOG) return step(ENCODER_JOG, value);
  if (cc == CC_VOLUME) return step(ENCODER_VOLUME, value);
  // Knob Control Changes 71 to 78 become encoders 0 to 7; for example CC 73 gives encoder 2.
  if (cc >= CC_KNOB_0 && cc < CC_KNOB_0 + KNOB_COUNT) return step(cc - CC_KNOB_0, value);
  return {};
}

}  // namespace

DeviceInput DeviceDecoder::decode(const Midi& m) {
  // A record of length 0, or any other length outside 1 to 3, yields nothing and leaves the SysEx
  // collection as it is.
  switch (m.len) {
    case 3:
      return decode3(m.bytes[0], m.bytes[1], m.bytes[2]);
    case 2:
      return decode2(m.bytes[0], m.bytes[1]);
    case 1:
      return decode1(m.bytes[0]);
    default:
      return {};
  }
}

DeviceInput DeviceDecoder::decode3(uint8_t a, uint8_t b, uint8_t c) {
  // Any channel-16 note-on or Control Change drops a SysEx being collected. A touch needs a
  // velocity above 0, so a note-on with velocity 0 yields nothing.
  if (a == NOTE_ON_CH16) {
    clear();
    if (b <= LAST_TOUCH && c > 0) return Touch{b};
    return {};
  }
  if (a == CONTROL_CH16) {
    clear();
    return control_change(b, c);
  }
  if (a == SYSEX_START) {
    // A start always begins a new message, even when the end of the last one was lost.
    clear();
    append({b, c});
    return {};
  }
  // A record that starts with F7 ends the message, and its other two bytes are not kept.
  if (a == SYSEX_END) return complete();
  // A data-first record extends a message only while one is being collected. An F7 in second or
  // third place ends it and drops what follows; for example {0x12, F7, 0x05} appends 0x12 and
  // completes.
  if (is_data(a)) {
    if (!collecting()) return {};
    if (b == SYSEX_END) {
      append({a});
      return complete();
    }
    if (c == SYSEX_END) {
      append({a, b});
      return complete();
    }
    append({a, b, c});
    return {};
  }
  // Any other status byte, such as a note-off or a message on another channel, discards the
  // pending SysEx.
  clear();
  return {};
}

DeviceInput DeviceDecoder::decode2(uint8_t a, uint8_t b) {
  if (a == SYSEX_END) return complete();
  if (b == SYSEX_END) {
    append({a});
    return complete();
  }
  if (is_data(a)) {
    if (collecting()) append({a, b});
    return {};
  }
  clear();
  return {};
}

DeviceInput DeviceDecoder::decode1(uint8_t a) {
  // The reset leaves a SysEx being collected untouched.
  if (a == SYSTEM_RESET) return GraphReset{};
  if (a == SYSEX_END) return complete();
  if (is_data(a)) {
    if (collecting()) append({a});
    return {};
  }
  clear();
  return {};
}

void DeviceDecoder::append(std::initializer_list<uint8_t> bytes) {
  // Once over the bound, the message stays over: the body is kept empty and overflow_ counts the
  // whole length. For example, with 511 bytes collected, appending 3 gives overflow_ 514, and
  // appending 2 more gives 516.
  if (overflow_ == 0 && body_.size() + bytes.size() <= MAX_SYSEX_BODY) {
    body_.insert(body_.end(), bytes);
    return;
  }
  overflow_ = (overflow_ ? overflow_ : body_.size()) + bytes.size();
  body_.clear();
}

// An F7 with nothing collected yields a Sysex with an empty body.
DeviceInput DeviceDecoder::complete() {
  DeviceInput done;
  if (overflow_) {
    done = SysexTooLong{overflow_};
  } else {
    done = Sysex{body_};
  }
  clear();
  return done;
}

}  // namespace midi
