// The process callback of "zorp-control": display frames out, device MIDI sorted between the
// controller and the patch graph, the controller's MIDI out to the device, graph resets in.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "main/jack/jack_api.hpp"
#include "rt/shared.hpp"

namespace rt {

// Where one event from the device's MIDI capture port goes.
enum class Route : uint8_t {
  Controller,  // posted to the main loop (knobs, encoders, buttons, touches, SysEx pieces)
  Patches,     // written to "midi_out", the device's MIDI as the patch graph sees it
  Unhandled,   // a length other than 1..3: reported on standard output and dropped
};

// The routing table of the device's MIDI. knob_capture sends the eight knobs (CC 71-78 on
// channel 16) and their touches (notes 0-7 on channel 16) to the controller as well.
Route route_device_midi(std::span<const uint8_t> event, bool knob_capture);

class Driver {
 public:
  // The five MIDI ports of "zorp-control".
  struct Ports {
    jack_port_t* display = nullptr;           // output, to "system:display"
    jack_port_t* midi_out = nullptr;          // output, device MIDI for the patches
    jack_port_t* midi_control_out = nullptr;  // output, to "system:midi_playback"
    jack_port_t* midi_in = nullptr;           // input, from "system:midi_capture"
    jack_port_t* reset_in = nullptr;          // input, from "vorn-control:graphreset"
  };

  Driver(const app::JackApi& api, jack_client_t* client, const Ports& ports, Shared& shared)
      : api_(api), client_(client), ports_(ports), shared_(shared) {}

  // One cycle of n frames; always 0 (continue).
  int process(jack_nframes_t n);

  static int on_process(jack_nframes_t n, void* self) {
    return static_cast<Driver*>(self)->process(n);
  }

  // JACK's xrun notification (notification thread): the graph missed a cycle's deadline.
  static int on_xrun(void* self) {
    static_cast<Driver*>(self)->xruns_.fetch_add(1, std::memory_order_release);
    return 0;
  }

  // Periods without an xrun after the greeting was last written before the rest may follow.
  static constexpr uint32_t GREETING_SETTLE_PERIODS = 8;
  // Periods after its first writing when the rest follows even if xruns have not stopped, so
  // that a server that never settles does not keep the device's LEDs dark.
  static constexpr uint32_t GREETING_MAX_PERIODS = 400;

 private:
  void write_frame(jack_nframes_t n);
  void route_input(jack_nframes_t n);
  void write_to_device(jack_nframes_t n);
  // True once the graph surely carries "midi_control_out" to the device (n: this cycle's frames).
  bool device_reached(jack_nframes_t n);
  // True once the device has surely taken its greeting; writes or rewrites it meanwhile.
  bool device_greeted(void* out, jack_nframes_t n);
  static constexpr std::size_t NOT_YET = SIZE_MAX;
  std::size_t greeting_records() const;
  void write_greeting(void* out);
  void forward_graph_reset(jack_nframes_t n);
  void post_to_controller(std::span<const uint8_t> event);

  const app::JackApi& api_;
  jack_client_t* client_;
  Ports ports_;
  Shared& shared_;
  // Until the device is reached, MIDI for it waits in its ring (see device_reached).
  bool device_reached_ = false;
  bool link_seen_ = false;
  jack_nframes_t link_seen_cycle_ = 0;  // start frame of the cycle that first saw the link
  // The greeting (a System Reset and the SysEx after it) leading the device's MIDI at start.
  enum class Greeting : uint8_t { Pending, Settling, Done };
  Greeting greeting_ = Greeting::Pending;
  std::size_t greeting_size_ = 0;            // its records at the front of the ring
  jack_nframes_t greeting_cycle_ = 0;        // start frame of the cycle that last wrote it
  jack_nframes_t greeting_first_cycle_ = 0;  // and of the one that wrote it first
  uint32_t greeting_xruns_ = 0;              // xruns_ when it was last written
  std::atomic<uint32_t> xruns_{0};
};

}  // namespace rt
