// A small LV2 host for side-by-side timing: runs one plugin offline in fixed blocks, holding
// a MIDI note from the first sample when the plugin has a MIDI input, and prints the time
// spent in the plugin's run() (milliseconds, the median of --runs runs) and the output peak.
//
//   lv2_note_host URI [--seconds 10] [--rate 48000] [--block 128] [--note 69] [--velocity 100]
//                     [--runs 3] [--set SYMBOL=VALUE ...] [--input sine:440]
//
// Features offered: urid:map and urid:unmap, options:options (sample rate and the minimum,
// maximum and nominal block length, for plugins that require them), buf-size:boundedBlockLength
// and fixedBlockLength, and worker:schedule (the work runs between blocks on the same thread,
// untimed, as a worker thread would; its responses are delivered in the timed part). Audio inputs
// get silence or a sine; control inputs their defaults (or
// --set); CV ports a zero buffer; atom inputs a sequence with the note (none after the first
// block); atom outputs room for 8 KiB of events. A port of another kind that is not
// connectionOptional makes the host refuse the plugin.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Command-line settings, filled by `parse` and fixed for all runs.
struct Args {
  std::string uri;
  double seconds = 10;
  double rate = 48000;
  std::uint32_t block = 128;
  int note = 69;
  int velocity = 100;
  int runs = 3;
  double input_hz = 0;  // 0: silence
  // Control port values by symbol, from `--set`; they override the plugin's defaults.
  std::map<std::string, float> controls;
};

// The worker feature: requests are queued during run() and worked off after it.
struct Worker {
  const LV2_Worker_Interface* iface = nullptr;
  LV2_Handle handle = nullptr;
  // Byte copies of each request and response, so the plugin's buffers need not outlive the call.
  std::vector<std::vector<char>> requests, responses;

  // Passed to the plugin as the schedule callback; it only queues, so no work happens inside
  // `run()`.
  static LV2_Worker_Status schedule(LV2_Worker_Schedule_Handle self, std::uint32_t size,
                                    const void* data) {
    auto* w = static_cast<Worker*>(self);
    const auto* bytes = static_cast<const char*>(data);
    w->requests.emplace_back(bytes, bytes + size);
    return LV2_WORKER_SUCCESS;
  }
  static LV2_Worker_Status respond(LV2_Worker_Respond_Handle self, std::uint32_t size,
                                   const void* data) {
    auto* w = static_cast<Worker*>(self);
    const auto* bytes = static_cast<const char*>(data);
    w->responses.emplace_back(bytes, bytes + size);
    return LV2_WORKER_SUCCESS;
  }
  // The queued work, as the worker thread would do it.
  void work() {
    // A plugin without a work method has its requests dropped, because the queue is cleared either
    // way.
    if (iface && iface->work)
      for (auto& r : requests)
        iface->work(handle, respond, this, std::uint32_t(r.size()), r.data());
    requests.clear();
  }
  // The responses and the end of the cycle, in the audio thread's part.
  void deliver() {
    // Responses go to the plugin before `end_run`, and both happen after `run()` in the same timed
    // block.
    if (iface && iface->work_response)
      for (auto& r : responses) iface->work_response(handle, std::uint32_t(r.size()), r.data());
    responses.clear();
    if (iface && iface->end_run) iface->end_run(handle);
  }
};

// URIs to numbers, as the urid feature asks.
class UridMap {
 public:
  // IDs start at 1 and follow first-seen order: the first URI gets 1 and the next new one gets 2;
  // a repeated URI returns its existing ID.
  LV2_URID map(const char* uri) {
    auto [it, added] = ids_.try_emplace(uri, LV2_URID(uris_.size() + 1));
    if (added) uris_.push_back(uri);
    return it->second;
  }
  const char* unmap(LV2_URID id) const {
    // IDs outside 1..size, including 0, unmap to null.
    return id >= 1 && id <= uris_.size() ? uris_[id - 1].c_str() : nullptr;
  }
  static LV2_URID map_cb(LV2_URID_Map_Handle h, const char* uri) {
    return static_cast<UridMap*>(h)->map(uri);
  }
  static const char* unmap_cb(LV2_URID_Unmap_Handle h, LV2_URID id) {
    return static_cast<UridMap*>(h)->unmap(id);
  }

 private:
  std::map<std::string, LV2_URID> ids_;
  std::vector<std::string> uris_;
};

// Room for the events of one atom port (an LV2_Atom_Sequence and its body).
struct AtomBuffer {
  static constexpr std::uint32_t CAPACITY = 8192;
  // The header and CAPACITY body bytes share one 8-aligned array, so `seq()` can view it as an LV2
  // atom sequence.
  alignas(8) std::uint8_t bytes[sizeof(LV2_Atom_Sequence) + CAPACITY] = {};
  LV2_Atom_Sequence* seq() { return reinterpret_cast<LV2_Atom_Sequence*>(bytes); }
  // Sets up an empty input sequence whose size covers only the body header, ready for appended
  // events.
  void clear_input(LV2_URID sequence) {
    seq()->atom.type = sequence;
    seq()->atom.size = sizeof(LV2_Atom_Sequence_Body);
    seq()->body.unit = 0;
    seq()->body.pad = 0;
  }
  // Tells the plugin how much room it may write into, as a Chunk of CAPACITY bytes; this must be
  // redone before every run.
  void clear_output(LV2_URID chunk) {
    seq()->atom.type = chunk;
    seq()->atom.size = CAPACITY;
  }
  // The event is built on the stack with room for four data bytes and copied into the sequence at
  // frame 0.
  void append_midi(LV2_URID midi_event, const std::uint8_t* data, std::uint32_t size) {
    struct {
      LV2_Atom_Event event;
      std::uint8_t data[4];
    } e{};
    e.event.time.frames = 0;
    e.event.body.type = midi_event;
    e.event.body.size = size;
    std::memcpy(e.data, data, size);
    lv2_atom_sequence_append_event(seq(), CAPACITY, &e.event);
  }
};

// Returns false on an unknown flag, a second URI, or a `--set` with no '='. A missing value reads
// as "", which atof/atoi turn into 0 and later checks reject for block, rate and seconds.
bool parse(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Advances `i` past the value it returns, so the main loop skips it.
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
    if (arg == "--seconds")
      a.seconds = std::atof(next());
    else if (arg == "--rate")
      a.rate = std::atof(next());
    else if (arg == "--block")
      a.block = std::uint32_t(std::atoi(next()));
    else if (arg == "--note")
      a.note = std::atoi(next());
    else if (arg == "--velocity")
      a.velocity = std::atoi(next());
    else if (arg == "--runs")
      a.runs = std::max(1, std::atoi(next()));
    else if (arg == "--input") {
      const char* spec = next();  // sine:HZ
      const char* colon = std::strchr(spec, ':');
      // Anything up to and including the colon is ignored; with no colon, or "sine:0", the inputs
      // stay silent.
      a.input_hz = colon ? std::atof(colon + 1) : 0;
    } else if (arg == "--set") {
      const std::string kv = next();
      const auto eq = kv.find('=');
      if (eq == std::string::npos) return false;
      a.controls[kv.substr(0, eq)] = std::strtof(kv.c_str() + eq + 1, nullptr);
    } else if (a.uri.empty() && arg[0] != '-')
      a.uri = arg;
    else
      return false;
  }
  // The URI is required; block, rate and seconds must be positive.
  return !a.uri.empty() && a.block > 0 && a.rate > 0 && a.seconds > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  if (!parse(argc, argv, a)) {
    std::fprintf(stderr,
                 "usage: lv2_note_host URI [--seconds S] [--rate R] [--block N] [--note N] "
                 "[--velocity V] [--runs K] [--set SYMBOL=VALUE] [--input sine:HZ]\n");
    // Exit status 2 for usage errors; 1 for plugin errors.
    return 2;
  }
  LilvWorld* world = lilv_world_new();
  lilv_world_load_all(world);
  LilvNode* uri = lilv_new_uri(world, a.uri.c_str());
  const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
  if (!plugin) {
    std::fprintf(stderr, "lv2_note_host: no plugin %s\n", a.uri.c_str());
    return 1;
  }
  auto node = [&](const char* u) { return lilv_new_uri(world, u); };
  LilvNode* audio = node(LV2_CORE__AudioPort);
  LilvNode* control = node(LV2_CORE__ControlPort);
  LilvNode* cv = node(LV2_CORE__CVPort);
  LilvNode* atom = node(LV2_ATOM__AtomPort);
  LilvNode* input = node(LV2_CORE__InputPort);
  LilvNode* optional = node(LV2_CORE__connectionOptional);

  UridMap urids;
  LV2_URID_Map map = {&urids, UridMap::map_cb};
  LV2_URID_Unmap unmap = {&urids, UridMap::unmap_cb};
  const auto rate_f = float(a.rate);
  const auto block_i = std::int32_t(a.block);
  const LV2_URID int_type = urids.map(LV2_ATOM__Int);
  const LV2_URID float_type = urids.map(LV2_ATOM__Float);
  // The list ends with an all-zero entry. Min, max and nominal block length all point at the same
  // value, the fixed block size.
  const LV2_Options_Option options[] = {
      {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_PARAMETERS__sampleRate), sizeof(float), float_type,
       &rate_f},
      {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__minBlockLength), sizeof(std::int32_t),
       int_type, &block_i},
      {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__maxBlockLength), sizeof(std::int32_t),
       int_type, &block_i},
      {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__nominalBlockLength), sizeof(std::int32_t),
       int_type, &block_i},
      {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
  LV2_Feature map_f = {LV2_URID__map, &map};
  LV2_Feature unmap_f = {LV2_URID__unmap, &unmap};
  // The options feature's data pointer is non-const, so the const array is cast to fit.
  LV2_Feature options_f = {LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
  LV2_Feature bounded_f = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
  LV2_Feature fixed_f = {LV2_BUF_SIZE__fixedBlockLength, nullptr};
  Worker worker;
  LV2_Worker_Schedule schedule = {&worker, Worker::schedule};
  LV2_Feature worker_f = {LV2_WORKER__schedule, &schedule};
  // Null-terminated, as lilv expects for the feature list.
  const LV2_Feature* features[] = {&map_f,   &unmap_f,  &options_f, &bounded_f,
                                   &fixed_f, &worker_f, nullptr};
  const LV2_URID sequence = urids.map(LV2_ATOM__Sequence);
  const LV2_URID chunk = urids.map(LV2_ATOM__Chunk);
  const LV2_URID midi_event = urids.map(LV2_MIDI__MidiEvent);

  const std::uint32_t ports = lilv_plugin_get_num_ports(plugin);
  std::vector<std::vector<float>> audio_buffers;
  // Sized once and never resized, so the port pointers taken into it stay valid through every run.
  std::vector<float> control_values(ports, 0);
  // Heap-allocated so each buffer's address survives growth of the vector.
  std::vector<std::unique_ptr<AtomBuffer>> atoms;
  std::vector<AtomBuffer*> midi_inputs;
  std::vector<AtomBuffer*> atom_outputs;
  std::vector<std::pair<std::uint32_t, bool>> audio_ports;  // index, is input
  std::vector<float> mins(ports), maxs(ports), defaults(ports);
  // Ports with no declared default report NaN here, which is replaced with 0 below.
  lilv_plugin_get_port_ranges_float(plugin, mins.data(), maxs.data(), defaults.data());

  // Total frames per run; for example, 10 s at 48000 Hz gives 480000.
  const std::uint64_t total = std::uint64_t(a.seconds * a.rate);
  // A note-on for MIDI channel 1. Note and velocity are masked to 7 bits, so 200 becomes 72.
  const std::uint8_t note_on[] = {0x90, std::uint8_t(a.note & 0x7F),
                                  std::uint8_t(a.velocity & 0x7F)};
  std::vector<double> times;
  float peak = 0;
  // Each run instantiates, connects and activates a fresh instance, so runs share no plugin state.
  for (int run = 0; run < a.runs; ++run) {
    LilvInstance* instance = lilv_plugin_instantiate(plugin, a.rate, features);
    if (!instance) {
      std::fprintf(stderr, "lv2_note_host: cannot instantiate %s\n", a.uri.c_str());
      return 1;
    }
    // Clears any queued requests and responses left over from the previous run.
    worker = {};
    worker.iface = static_cast<const LV2_Worker_Interface*>(
        lilv_instance_get_extension_data(instance, LV2_WORKER__interface));
    worker.handle = lilv_instance_get_handle(instance);
    audio_buffers.clear();
    atoms.clear();
    midi_inputs.clear();
    atom_outputs.clear();
    audio_ports.clear();
    audio_buffers.reserve(ports);
    for (std::uint32_t p = 0; p < ports; ++p) {
      const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
      const bool is_input = lilv_port_is_a(plugin, port, input);
      void* where = nullptr;
      // CV ports share the audio buffer pool, but only audio ports are listed for sine input and
      // peak reading.
      if (lilv_port_is_a(plugin, port, audio) || lilv_port_is_a(plugin, port, cv)) {
        audio_buffers.emplace_back(a.block, 0.0f);
        where = audio_buffers.back().data();
        if (lilv_port_is_a(plugin, port, audio))
          audio_ports.emplace_back(audio_buffers.size() - 1, is_input);
      } else if (lilv_port_is_a(plugin, port, control)) {
        const char* symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
        const auto set = a.controls.find(symbol);
        // Precedence: the `--set` value, then the plugin default, then 0 if the default is NaN.
        control_values[p] = set != a.controls.end()   ? set->second
                            : std::isnan(defaults[p]) ? 0.0f
                                                      : defaults[p];
        where = &control_values[p];
      } else if (lilv_port_is_a(plugin, port, atom)) {
        atoms.push_back(std::make_unique<AtomBuffer>());
        (is_input ? midi_inputs : atom_outputs).push_back(atoms.back().get());
        where = atoms.back()->bytes;
      } else if (!lilv_port_has_property(plugin, port, optional)) {
        std::fprintf(stderr, "lv2_note_host: port %u of an unknown kind\n", p);
        return 1;
      }
      lilv_instance_connect_port(instance, p, where);
    }
    lilv_instance_activate(instance);
    double spent = 0;
    std::uint64_t done = 0;
    // The last block may be shorter. For example, 1000 frames in blocks of 128 gives seven full
    // blocks (896 frames) and then one of 104.
    for (std::uint64_t block = 0; done < total; ++block) {
      const auto n = std::uint32_t(std::min<std::uint64_t>(a.block, total - done));
      for (AtomBuffer* in : midi_inputs) {
        in->clear_input(sequence);
        // The note-on goes only into block 0; later blocks get empty sequences, so the note is
        // held.
        if (block == 0) in->append_midi(midi_event, note_on, 3);
      }
      for (AtomBuffer* out : atom_outputs) out->clear_output(chunk);
      // The phase uses the absolute frame index `done + i`, so the 0.4-amplitude sine stays
      // continuous across block edges.
      if (a.input_hz > 0)
        for (auto [b, is_input] : audio_ports)
          if (is_input)
            for (std::uint32_t i = 0; i < n; ++i)
              audio_buffers[b][i] =
                  float(0.4 * std::sin(2 * M_PI * a.input_hz * double(done + i) / a.rate));
      // Queued work from the previous block runs before the timer starts, so it is untimed.
      worker.work();
      const auto start = std::chrono::steady_clock::now();
      lilv_instance_run(instance, n);
      worker.deliver();
      spent += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                   .count();
      // The peak is kept across all runs and all audio outputs, not per run.
      for (auto [b, is_input] : audio_ports)
        if (!is_input)
          for (std::uint32_t i = 0; i < n; ++i)
            peak = std::max(peak, std::fabs(audio_buffers[b][i]));
      done += n;
    }
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
    times.push_back(spent);
  }
  // After sorting, the middle element is reported. With an even run count, this is the upper of
  // the two middle times.
  std::sort(times.begin(), times.end());
  std::printf("%.3f ms  peak %.4f  (%s, %.1f s at %.0f Hz in blocks of %u, median of %d)\n",
              times[times.size() / 2], double(peak), a.uri.c_str(), a.seconds, a.rate, a.block,
              a.runs);
  // Frees every node created with `lilv_new_uri` before the world is freed.
  for (LilvNode* n : {uri, audio, control, cv, atom, input, optional}) lilv_node_free(n);
  lilv_world_free(world);
  return 0;
}
