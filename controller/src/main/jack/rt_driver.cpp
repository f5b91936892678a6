// The process callback of "zorp-control". Runs on JACK's real-time thread: no locks, no
// allocation; the one system call is the report of a MIDI event of unexpected length.
#include "main/jack/rt_driver.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "midi/device_protocol.hpp"

namespace rt {
namespace {

using namespace midi;

bool is_controller_cc(uint8_t cc) {
  return cc == CC_SELECT || cc == CC_JOG || cc == CC_BACK || cc == CC_VOLUME;
}
bool is_knob_cc(uint8_t cc) {
  return cc >= CC_KNOB_0 && cc < CC_KNOB_0 + KNOB_COUNT;
}

// "unhandled {len} byte MIDI message", written straight to standard output without locks.
void report_unhandled(std::size_t len) {
  std::array<char, 64> line{};
  constexpr std::string_view head = "unhandled ", tail = " byte MIDI message\n";
  char* p = std::copy(head.begin(), head.end(), line.begin());
  p = std::to_chars(p, line.end() - tail.size(), len).ptr;
  p = std::copy(tail.begin(), tail.end(), p);
  [[maybe_unused]] ssize_t written = ::write(STDOUT_FILENO, line.data(), p - line.data());
}

}  // namespace

Route route_device_midi(std::span<const uint8_t> e, bool knob_capture) {
  switch (e.size()) {
    case 1:
      return e[0] == SYSEX_END ? Route::Controller : Route::Patches;
    case 2:
      return e[0] == SYSEX_END || e[1] == SYSEX_END ? Route::Controller : Route::Patches;
    case 3:
      break;
    default:
      return Route::Unhandled;
  }
  const uint8_t status = e[0], data = e[1];
  const Route captured = knob_capture ? Route::Controller : Route::Patches;
  if (status == NOTE_OFF_CH16 || status == NOTE_ON_CH16) {
    if (data == 8 || data == 9) return Route::Controller;  // volume knob and jog wheel touch
    return data <= 7 ? captured : Route::Patches;
  }
  if (status == CONTROL_CH16) {
    if (is_controller_cc(data)) return Route::Controller;  // Select, jog, Back, volume
    return is_knob_cc(data) ? captured : Route::Patches;
  }
  // SysEx arrives in pieces of at most three bytes: F0 .., data bytes, .. F7.
  if (status == SYSEX_START || status == SYSEX_END || status < 0x80) return Route::Controller;
  return Route::Patches;
}

int Driver::process(jack_nframes_t n) {
  write_frame(n);
  route_input(n);
  write_to_device(n);
  forward_graph_reset(n);
  return 0;
}

void Driver::write_frame(jack_nframes_t n) {
  FrameMailbox& mailbox = shared_.frame;
  if (!mailbox.full.load(std::memory_order_acquire)) return;
  void* out = api_.port_get_buffer(ports_.display, n);
  api_.midi_clear_buffer(out);
  // A frame that does not fit into a freshly cleared buffer never will: it is taken anyway,
  // so that the display loop is not held up for good.
  api_.midi_event_write(out, 0, mailbox.frame.data(), mailbox.frame.size());
  mailbox.full.store(false, std::memory_order_release);
}

void Driver::route_input(jack_nframes_t n) {
  const bool capture = shared_.knob_capture.load(std::memory_order_acquire);
  void* in = api_.port_get_buffer(ports_.midi_in, n);
  void* out = api_.port_get_buffer(ports_.midi_out, n);
  api_.midi_clear_buffer(out);
  const uint32_t count = api_.midi_get_event_count(in);
  for (uint32_t i = 0; i < count; ++i) {
    jack_midi_event_t event;
    if (api_.midi_event_get(&event, in, i) != 0) continue;
    const std::span<const uint8_t> bytes(event.buffer, event.size);
    switch (route_device_midi(bytes, capture)) {
      case Route::Controller:
        post_to_controller(bytes);
        break;
      case Route::Patches:
        api_.midi_event_write(out, event.time, event.buffer, event.size);
        break;
      case Route::Unhandled:
        report_unhandled(event.size);
        break;
    }
  }
}

bool Driver::device_reached(jack_nframes_t n) {
  if (device_reached_) return true;
  if (api_.port_connected(ports_.midi_control_out) <= 0) {
    link_seen_ = false;
    return false;
  }
  const jack_nframes_t cycle = api_.last_frame_time(client_);
  if (!link_seen_) {
    link_seen_ = true;
    link_seen_cycle_ = cycle;
    return false;
  }
  // A callback that runs late, for a cycle the server began before its graph carried the
  // link, already sees the link, but the device has had its turn in that cycle and what is
  // written then is cleared unread. Cycles begun two periods after the link was first seen
  // run the device after this callback.
  return device_reached_ = int32_t(cycle - link_seen_cycle_) >= int32_t(2 * n);
}

// A start's device MIDI leads with a System Reset and the status request: the number of their
// records at the front of the ring; 0 when the ring does not begin with a reset; NOT_YET while
// the SysEx after it is still being queued.
std::size_t Driver::greeting_records() const {
  constexpr std::size_t MAX_RECORDS = 8;
  const MidiRing& ring = shared_.to_device;
  const midi::Midi* first = ring.at(0);
  if (!first) return NOT_YET;
  if (first->len != 1 || first->bytes[0] != SYSTEM_RESET) return 0;
  const midi::Midi* next = ring.at(1);
  if (!next) return NOT_YET;
  if (next->bytes[0] != SYSEX_START) return 1;
  for (std::size_t i = 1; i < MAX_RECORDS; ++i) {
    const midi::Midi* m = ring.at(i);
    if (!m) return NOT_YET;
    const auto end = m->bytes.begin() + std::min<std::size_t>(m->len, m->bytes.size());
    if (std::find(m->bytes.begin(), end, SYSEX_END) != end) return i + 1;
  }
  return 1;  // a SysEx too long to be the status request: the reset alone
}

void Driver::write_greeting(void* out) {
  for (std::size_t i = 0; i < greeting_size_; ++i) {
    const midi::Midi& m = *shared_.to_device.at(i);
    api_.midi_event_write(out, 0, m.bytes.data(), m.len);
  }
  greeting_xruns_ = xruns_.load(std::memory_order_acquire);
  greeting_cycle_ = api_.last_frame_time(client_);
  greeting_ = Greeting::Settling;
}

// A loaded server may skip the device's turn in the cycle that carries the greeting, or begin
// the next cycle, which clears the buffer, while the device still reads it. Either comes with
// an xrun. So the greeting is written again after every xrun, and what follows it waits until
// it has stood GREETING_SETTLE_PERIODS periods without one (or GREETING_MAX_PERIODS have
// passed). The device may then get its greeting (or a part of it) more than once, but nothing
// else before the whole of it.
bool Driver::device_greeted(void* out, jack_nframes_t n) {
  switch (greeting_) {
    case Greeting::Done:
      return true;
    case Greeting::Pending:
      greeting_size_ = greeting_records();
      if (greeting_size_ == NOT_YET) return false;
      if (greeting_size_ == 0) {
        greeting_ = Greeting::Done;
        return true;
      }
      write_greeting(out);
      greeting_first_cycle_ = greeting_cycle_;
      return false;
    case Greeting::Settling:
      break;
  }
  const jack_nframes_t cycle = api_.last_frame_time(client_);
  const int32_t since_first = int32_t(cycle - greeting_first_cycle_);
  if (since_first < int32_t(GREETING_MAX_PERIODS * n)) {
    if (xruns_.load(std::memory_order_acquire) != greeting_xruns_) {
      write_greeting(out);
      return false;
    }
    if (int32_t(cycle - greeting_cycle_) < int32_t(GREETING_SETTLE_PERIODS * n)) return false;
  }
  for (std::size_t i = 0; i < greeting_size_; ++i) shared_.to_device.drop_front();
  greeting_ = Greeting::Done;
  return true;
}

void Driver::write_to_device(jack_nframes_t n) {
  void* out = api_.port_get_buffer(ports_.midi_control_out, n);
  api_.midi_clear_buffer(out);
  // The device's first messages (its reset and status request) are queued before the graph
  // surely carries them to the device: they wait in the ring until it does.
  if (!device_reached(n) || !device_greeted(out, n)) return;
  MidiRing& ring = shared_.to_device;
  while (const midi::Midi* m = ring.front()) {
    if (m->len >= 1 && m->len <= 3 && api_.midi_event_write(out, 0, m->bytes.data(), m->len) != 0) {
      break;  // the port's buffer is full: the rest waits for the next cycle
    }
    ring.drop_front();
  }
}

void Driver::forward_graph_reset(jack_nframes_t n) {
  void* in = api_.port_get_buffer(ports_.reset_in, n);
  const uint32_t count = api_.midi_get_event_count(in);
  for (uint32_t i = 0; i < count; ++i) {
    jack_midi_event_t event;
    if (api_.midi_event_get(&event, in, i) != 0) continue;
    if (event.size == 1 && event.buffer[0] == SYSTEM_RESET) {
      post_to_controller({event.buffer, 1});
    }
  }
}

void Driver::post_to_controller(std::span<const uint8_t> event) {
  midi::Midi m;
  std::memcpy(m.bytes.data(), event.data(), event.size());
  m.len = static_cast<uint8_t>(event.size());
  if (!shared_.from_device.push(m)) {
    shared_.dropped_from_device.fetch_add(1, std::memory_order_relaxed);
  }
}

}  // namespace rt
