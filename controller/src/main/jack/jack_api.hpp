// The JACK client library as a table of function pointers, loaded at run time from
// "libjack.so.0" so that a missing library makes client opening fail instead of the program.
#pragma once

#include <jack/jack.h>
#include <jack/metadata.h>
#include <jack/midiport.h>
#include <jack/transport.h>
#include <jack/uuid.h>

namespace app {

// Every JACK call the controller makes. Members carry the C function's name without its
// "jack_" prefix and its exact type; tests may fill a table by hand.
struct JackApi {
  // Clients.
  decltype(&::jack_client_open) client_open = nullptr;  // variadic: (name, options, status*)
  decltype(&::jack_client_close) client_close = nullptr;
  decltype(&::jack_get_client_name) get_client_name = nullptr;
  decltype(&::jack_activate) activate = nullptr;
  decltype(&::jack_deactivate) deactivate = nullptr;
  decltype(&::jack_get_sample_rate) get_sample_rate = nullptr;
  decltype(&::jack_get_buffer_size) get_buffer_size = nullptr;
  decltype(&::jack_cpu_load) cpu_load = nullptr;
  decltype(&::jack_free) free = nullptr;

  // Callbacks.
  decltype(&::jack_set_process_callback) set_process_callback = nullptr;
  decltype(&::jack_set_port_connect_callback) set_port_connect_callback = nullptr;
  decltype(&::jack_set_port_registration_callback) set_port_registration_callback = nullptr;
  decltype(&::jack_on_info_shutdown) on_info_shutdown = nullptr;
  decltype(&::jack_set_xrun_callback) set_xrun_callback = nullptr;

  // Ports and connections.
  decltype(&::jack_port_register) port_register = nullptr;
  decltype(&::jack_port_by_name) port_by_name = nullptr;
  decltype(&::jack_port_by_id) port_by_id = nullptr;
  decltype(&::jack_port_name) port_name = nullptr;
  decltype(&::jack_port_name_size) port_name_size = nullptr;
  decltype(&::jack_port_get_connections) port_get_connections = nullptr;
  decltype(&::jack_port_connected) port_connected = nullptr;
  decltype(&::jack_port_get_buffer) port_get_buffer = nullptr;
  decltype(&::jack_connect) connect = nullptr;
  decltype(&::jack_disconnect) disconnect = nullptr;

  // MIDI buffers.
  decltype(&::jack_midi_get_event_count) midi_get_event_count = nullptr;
  decltype(&::jack_midi_event_get) midi_event_get = nullptr;
  decltype(&::jack_midi_clear_buffer) midi_clear_buffer = nullptr;
  decltype(&::jack_midi_event_write) midi_event_write = nullptr;

  // Metadata.
  decltype(&::jack_port_uuid) port_uuid = nullptr;
  decltype(&::jack_uuid_empty) uuid_empty = nullptr;
  decltype(&::jack_set_property) set_property = nullptr;
  const char* metadata_port_group = nullptr;   // the library's JACK_METADATA_PORT_GROUP
  const char* metadata_pretty_name = nullptr;  // the library's JACK_METADATA_PRETTY_NAME

  // Transport and time.
  decltype(&::jack_transport_query) transport_query = nullptr;
  decltype(&::jack_last_frame_time) last_frame_time = nullptr;

  // The process-wide table, loaded on first use: "libjack.so.0" from the run-time library
  // folder (VORNZORP_LIB_DIR, default "/data/UserData/vorn/lib/"), else from the loader's
  // usual places, with lazy binding. The outcome of this one attempt holds for the life of
  // the process; nullptr when the library or one of its symbols cannot be found.
  static const JackApi* get();

  // Opens a client through this table; nullptr on any failure (status, when given, says why).
  // With JackServerName in the options, server_name selects the server.
  jack_client_t* open(const char* name, jack_options_t options, jack_status_t* status = nullptr,
                      const char* server_name = nullptr) const {
    return server_name ? client_open(name, options, status, server_name)
                       : client_open(name, options, status);
  }
};

}  // namespace app
