// The process callback of "zorp-control": display frames out, device MIDI sorted between the
// controller and the patch graph, the controller's MIDI out to the device, graph resets in.
#pragma once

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

 private:
  void write_frame(jack_nframes_t n);
  void route_input(jack_nframes_t n);
  void write_to_device(jack_nframes_t n);
  // True once the graph surely carries "midi_control_out" to the device (n: this cycle's frames).
  bool device_reached(jack_nframes_t n);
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
};

}  // namespace rt
