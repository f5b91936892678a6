// Loads the JACK client library with dlopen and resolves the symbols of JackApi.
#include "main/jack/jack_api.hpp"

#include <dlfcn.h>

#include <string>

#include "util/paths.hpp"

namespace app {
namespace {

// Tries the copy in the program's own library folder first. Only if that fails does dlopen search
// the loader's usual places for the same file name.
void* open_library() {
  const std::string local = util::paths::lib_dir() + "libjack.so.0";
  if (void* handle = dlopen(local.c_str(), RTLD_LAZY | RTLD_LOCAL)) return handle;
  return dlopen("libjack.so.0", RTLD_LAZY | RTLD_LOCAL);
}

// Casts the symbol's address to the member's exact function-pointer type; returns false when the
// symbol is absent.
template <typename F>
bool bind(void* handle, F& fn, const char* name) {
  fn = reinterpret_cast<F>(dlsym(handle, name));
  return fn != nullptr;
}

// These exported symbols are variables that hold string pointers. dlsym returns the variable's
// address, so the text is read through it; an absent symbol and a null value both fail.
bool bind_text(void* handle, const char*& text, const char* name) {
  auto* symbol = static_cast<const char**>(dlsym(handle, name));
  text = symbol ? *symbol : nullptr;
  return text != nullptr;
}

// The && chain stops at the first symbol that cannot be bound. The members after it stay null, and
// get then discards the whole table.
bool load(JackApi& api) {
  void* h = open_library();
  if (!h) return false;
  // The library stays loaded for the life of the process.
  return bind(h, api.client_open, "jack_client_open") &&
         bind(h, api.client_close, "jack_client_close") &&
         bind(h, api.get_client_name, "jack_get_client_name") &&
         bind(h, api.activate, "jack_activate") && bind(h, api.deactivate, "jack_deactivate") &&
         bind(h, api.get_sample_rate, "jack_get_sample_rate") &&
         bind(h, api.get_buffer_size, "jack_get_buffer_size") &&
         bind(h, api.cpu_load, "jack_cpu_load") && bind(h, api.free, "jack_free") &&
         bind(h, api.set_process_callback, "jack_set_process_callback") &&
         bind(h, api.set_port_connect_callback, "jack_set_port_connect_callback") &&
         bind(h, api.set_port_registration_callback, "jack_set_port_registration_callback") &&
         bind(h, api.on_info_shutdown, "jack_on_info_shutdown") &&
         bind(h, api.set_xrun_callback, "jack_set_xrun_callback") &&
         bind(h, api.port_register, "jack_port_register") &&
         bind(h, api.port_by_name, "jack_port_by_name") &&
         bind(h, api.port_by_id, "jack_port_by_id") && bind(h, api.port_name, "jack_port_name") &&
         bind(h, api.port_name_size, "jack_port_name_size") &&
         bind(h, api.port_get_connections, "jack_port_get_connections") &&
         bind(h, api.port_connected, "jack_port_connected") &&
         bind(h, api.port_get_buffer, "jack_port_get_buffer") &&
         bind(h, api.connect, "jack_connect") && bind(h, api.disconnect, "jack_disconnect") &&
         bind(h, api.midi_get_event_count, "jack_midi_get_event_count") &&
         bind(h, api.midi_event_get, "jack_midi_event_get") &&
         bind(h, api.midi_clear_buffer, "jack_midi_clear_buffer") &&
         bind(h, api.midi_event_write, "jack_midi_event_write") &&
         bind(h, api.port_uuid, "jack_port_uuid") && bind(h, api.uuid_empty, "jack_uuid_empty") &&
         bind(h, api.set_property, "jack_set_property") &&
         bind_text(h, api.metadata_port_group, "JACK_METADATA_PORT_GROUP") &&
         bind_text(h, api.metadata_pretty_name, "JACK_METADATA_PRETTY_NAME") &&
         bind(h, api.transport_query, "jack_transport_query") &&
         bind(h, api.last_frame_time, "jack_last_frame_time");
}

}  // namespace

// The lambda runs once, on the first call, under thread-safe static initialisation. api is a
// function-local static, so the returned pointer stays valid for the whole run, and a failed load
// is remembered as nullptr rather than retried.
const JackApi* JackApi::get() {
  static const JackApi* const loaded = [] {
    static JackApi api;
    return load(api) ? &api : nullptr;
  }();
  return loaded;
}

}  // namespace app
