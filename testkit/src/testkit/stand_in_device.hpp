// The device as JACK sees it, for tests: a client whose MIDI ports carry the aliases of the
// device's "system" ports. It records what reaches the device with times and sends the
// device's MIDI, SysEx in pieces of at most three bytes as the device does.
#pragma once

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "testkit/jack_server.hpp"
#include "testkit/spsc_ring.hpp"

namespace testkit {

enum class DevicePort : uint8_t {
  Display,          // "system:display", input: display frames
  MidiCapture,      // "system:midi_capture", output: knobs, buttons, touches, SysEx
  MidiPlayback,     // "system:midi_playback", input: LED colours and SysEx for the device
  MidiCaptureExt,   // "system:midi_capture_ext", output: the external MIDI input
  MidiPlaybackExt,  // "system:midi_playback_ext", input: the external MIDI output
};
inline constexpr std::array ALL_DEVICE_PORTS = {
    DevicePort::Display, DevicePort::MidiCapture, DevicePort::MidiPlayback,
    DevicePort::MidiCaptureExt, DevicePort::MidiPlaybackExt};

// "system:display" and so on.
std::string_view device_alias(DevicePort port);

struct ReceivedMidi {
  uint32_t frame = 0;                        // JACK frame time of the event
  std::chrono::steady_clock::time_point at;  // start of the cycle that delivered it
  std::vector<uint8_t> bytes;
};

class StandInDevice {
 public:
  // Registers the given ports (all by default; leave one out to play an incomplete device)
  // on a client of that name and activates it.
  explicit StandInDevice(const JackServer& server,
                         std::span<const DevicePort> ports = ALL_DEVICE_PORTS,
                         const std::string& client_name = "vorn-device");
  ~StandInDevice();
  StandInDevice(const StandInDevice&) = delete;
  StandInDevice& operator=(const StandInDevice&) = delete;

  // Sends events on an output port (MidiCapture, MidiCaptureExt). One call's events go out
  // together in one coming cycle, in order, each at its frame offset (non-decreasing).
  struct Event {
    std::vector<uint8_t> bytes;
    uint32_t offset = 0;
  };
  void send(DevicePort port, std::vector<Event> events);
  void send(DevicePort port, std::initializer_list<uint8_t> bytes) { send(port, {Event{bytes}}); }
  // A whole SysEx message (F0 ... F7) in pieces of at most three bytes, in one cycle.
  void send_sysex(DevicePort port, std::span<const uint8_t> message);
  // True once everything sent has gone out.
  bool wait_sent(std::chrono::milliseconds timeout = std::chrono::seconds(2));

  // Everything an input port has received so far, oldest first; clear() forgets it.
  std::vector<ReceivedMidi> received(DevicePort port);
  void clear(DevicePort port);
  // Waits until the port has received at least count events.
  bool wait_received(DevicePort port, std::size_t count,
                     std::chrono::milliseconds timeout = std::chrono::seconds(2));
  // Waits until the device's callback has run `cycles` more times, however slowly a loaded
  // server cycles: what the device sent before has passed the controller, and what the graph
  // carried to the device meanwhile is recorded.
  bool wait_cycles(uint64_t cycles, std::chrono::milliseconds timeout = std::chrono::seconds(5));

  jack_client_t* client() const { return client_; }
  jack_port_t* port(DevicePort port) const { return ports_[index(port)]; }
  std::string port_name(DevicePort port) const;  // the real full name, not the alias

 private:
  static constexpr std::size_t FRAME_BYTES = 1032;
  struct Record {
    DevicePort port;
    uint32_t frame;
    std::chrono::steady_clock::time_point at;
    uint32_t size;
    std::array<uint8_t, FRAME_BYTES> bytes;
  };
  struct Outgoing {
    DevicePort port;
    Event event;
  };

  static std::size_t index(DevicePort port) { return static_cast<std::size_t>(port); }
  static int on_process(jack_nframes_t n, void* self);
  int process(jack_nframes_t n);
  void drain();

  jack_client_t* client_ = nullptr;
  std::array<jack_port_t*, 5> ports_{};
  SpscRing<Record> incoming_{4096};
  std::mutex outgoing_mutex_;  // the callback only try_locks it
  std::deque<std::vector<Outgoing>> outgoing_;
  std::mutex history_mutex_;
  std::array<std::vector<ReceivedMidi>, 5> history_;
  std::atomic<uint64_t> cycles_{0};
};

// Plays two looped channels into the graph, as the patches would ("vorn-player:out_1/2").
class AudioPlayer {
 public:
  AudioPlayer(const JackServer& server, std::vector<float> left, std::vector<float> right,
              const std::string& client_name = "vorn-player");
  ~AudioPlayer();
  std::string port_name(int channel) const;  // channel 1 or 2

 private:
  static int on_process(jack_nframes_t n, void* self);
  jack_client_t* client_ = nullptr;
  std::array<jack_port_t*, 2> ports_{};
  std::array<std::vector<float>, 2> loops_;
  std::size_t position_ = 0;
};

// Records two audio inputs cycle by cycle ("vorn-tap:in_1/2"), as the loudspeakers hear them.
class AudioTap {
 public:
  static constexpr std::size_t MAX_FRAMES = 1024;
  struct Block {
    uint32_t frame = 0;  // JACK frame time of the block's first sample
    uint32_t frames = 0;
    std::array<float, MAX_FRAMES> left{}, right{};
  };

  explicit AudioTap(const JackServer& server, const std::string& client_name = "vorn-tap");
  ~AudioTap();
  std::string port_name(int channel) const;  // channel 1 or 2

  // The blocks recorded since the last call, oldest first (about 2 s are kept).
  std::vector<Block> take();

 private:
  static int on_process(jack_nframes_t n, void* self);
  jack_client_t* client_ = nullptr;
  std::array<jack_port_t*, 2> ports_{};
  SpscRing<Block> blocks_{512};
};

}  // namespace testkit
