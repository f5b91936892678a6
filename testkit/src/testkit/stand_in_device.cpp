// The stand-in device and the audio player and tap of the tests' JACK world.
#include "testkit/stand_in_device.hpp"

#include <jack/metadata.h>
#include <jack/midiport.h>
#include <jack/uuid.h>

#include <algorithm>
#include <stdexcept>

namespace testkit {
namespace {

// One row per DevicePort, looked up by the enum's numeric value, so the rows of SPECS must stay in
// the enum's order.
struct PortSpec {
  const char* name;
  const char* alias;
  bool output;  // from the device's side: what it sends into the graph
};
constexpr std::array<PortSpec, 5> SPECS = {{
    {"display", "system:display", false},
    {"midi_capture", "system:midi_capture", true},
    {"midi_playback", "system:midi_playback", false},
    {"midi_capture_ext", "system:midi_capture_ext", true},
    {"midi_playback_ext", "system:midi_playback_ext", false},
}};

// Turns a false result into a runtime_error carrying `what`; the constructors below report every
// failed JACK step through it.
void check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

// JACK keeps port metadata in one database per user for all servers, and a server that ends
// deletes it. A process that has it open keeps its copy; opening it while another server ends
// can fail. So the database is opened here, once, until it works.
void open_metadata(jack_client_t* client) {
  // JACK gives the UUID as text, and jack_set_property needs it parsed; the text is freed whether
  // or not parsing worked, and only then does a failure throw.
  const char* uuid_text = jack_get_uuid_for_client_name(client, jack_get_client_name(client));
  jack_uuid_t uuid{};
  const bool parsed = uuid_text && jack_uuid_parse(uuid_text, &uuid) == 0;
  jack_free(const_cast<char*>(uuid_text));
  check(parsed, "cannot read the stand-in device's UUID");
  const char* key = "http://vorn.test/metadata/ready";
  // wait_until retries setting a throwaway property until the database accepts a write; the next
  // line removes it again, so the client keeps no property from this.
  check(wait_until([&] { return jack_set_property(client, uuid, key, "1", "text/plain") == 0; }),
        "cannot open JACK's metadata database");
  jack_remove_property(client, uuid, key);
}

}  // namespace

// Indexes SPECS by the enum value; for example, MidiPlayback (2) gives "system:midi_playback".
std::string_view device_alias(DevicePort port) {
  return SPECS[std::size_t(port)].alias;
}

// Each requested port is registered under its short name and given its "system:" alias; ports left
// out stay null in ports_, and process skips them.
StandInDevice::StandInDevice(const JackServer& server, std::span<const DevicePort> ports,
                             const std::string& client_name)
    : client_(server.open_client(client_name)) {
  for (DevicePort p : ports) {
    const PortSpec& spec = SPECS[index(p)];
    // Every port carries MIDI; only the direction differs, taken from the device's side.
    jack_port_t* port = jack_port_register(client_, spec.name, JACK_DEFAULT_MIDI_TYPE,
                                           spec.output ? JackPortIsOutput : JackPortIsInput, 0);
    check(port != nullptr, std::string("cannot register ") + spec.name);
    check(jack_port_set_alias(port, spec.alias) == 0, std::string("cannot alias ") + spec.name);
    ports_[index(p)] = port;
  }
  // The callback must be set before jack_activate, because JACK starts calling it from activation
  // on.
  jack_set_process_callback(client_, &StandInDevice::on_process, this);
  check(jack_activate(client_) == 0, "cannot activate the stand-in device");
  open_metadata(client_);
}

StandInDevice::~StandInDevice() {
  jack_deactivate(client_);
  jack_client_close(client_);
}

std::string StandInDevice::port_name(DevicePort p) const {
  return jack_port_name(port(p));
}

// Each call becomes one batch in the queue, and process writes a whole batch in a single cycle.
// The lock is held only for the push, so the callback's try_lock seldom fails.
void StandInDevice::send(DevicePort port, std::vector<Event> events) {
  std::vector<Outgoing> batch;
  for (auto& e : events) batch.push_back({port, std::move(e)});
  std::lock_guard lock(outgoing_mutex_);
  outgoing_.push_back(std::move(batch));
}

// For example, F0 00 21 09 01 02 F7 becomes F0 00 21, 09 01 02 and F7, all at offset 0 in one
// batch; an empty message gives an empty batch.
void StandInDevice::send_sysex(DevicePort port, std::span<const uint8_t> message) {
  std::vector<Event> pieces;
  for (std::size_t i = 0; i < message.size(); i += 3) {
    const auto piece = message.subspan(i, std::min<std::size_t>(3, message.size() - i));
    pieces.push_back({{piece.begin(), piece.end()}, 0});
  }
  send(port, std::move(pieces));
}

// The queue empties as process pops batches, and a popped batch has already been written into that
// cycle's port buffers.
bool StandInDevice::wait_sent(std::chrono::milliseconds timeout) {
  return wait_until(
      [&] {
        std::lock_guard lock(outgoing_mutex_);
        return outgoing_.empty();
      },
      timeout);
}

// JACK passes back the pointer given to jack_set_process_callback, which is this object.
int StandInDevice::on_process(jack_nframes_t n, void* self) {
  return static_cast<StandInDevice*>(self)->process(n);
}

// Runs on JACK's real-time thread. It copies incoming events into the lock-free ring and only
// try-locks the outgoing queue, so it never waits on the test thread.
int StandInDevice::process(jack_nframes_t n) {
  const auto now = std::chrono::steady_clock::now();
  // Adding an event's offset to the cycle's start frame gives its absolute frame; for example,
  // start 48000 plus offset 12 is recorded as 48012.
  const jack_nframes_t cycle_start = jack_last_frame_time(client_);

  for (std::size_t i = 0; i < ports_.size(); ++i) {
    if (!ports_[i]) continue;
    void* buffer = jack_port_get_buffer(ports_[i], n);
    // Output MIDI buffers must be cleared each cycle before anything is written, so a cycle
    // without a batch sends nothing.
    if (SPECS[i].output) {
      jack_midi_clear_buffer(buffer);
      continue;
    }
    const uint32_t count = jack_midi_get_event_count(buffer);
    for (uint32_t e = 0; e < count; ++e) {
      jack_midi_event_t event;
      if (jack_midi_event_get(&event, buffer, e) != 0) continue;
      Record* r = incoming_.slot();
      if (!r) break;  // the test has not drained for seconds: later events are lost
      r->port = DevicePort(i);
      r->frame = cycle_start + event.time;
      r->at = now;
      // Events longer than FRAME_BYTES are cut to that length, and size records how many bytes
      // were kept.
      r->size = uint32_t(std::min(event.size, FRAME_BYTES));
      std::copy_n(event.buffer, r->size, r->bytes.begin());
      incoming_.publish();
    }
  }

  // One batch per cycle; the test thread may hold the lock only for a moment.
  std::unique_lock lock(outgoing_mutex_, std::try_to_lock);
  // When the test thread holds the lock, the batch simply waits for a later cycle.
  if (lock && !outgoing_.empty()) {
    for (const Outgoing& o : outgoing_.front()) {
      // For an output port this is the buffer already cleared above in the same cycle, so the
      // write lands there.
      jack_port_t* port = ports_[index(o.port)];
      if (!port) continue;
      void* buffer = jack_port_get_buffer(port, n);
      // Offsets past the cycle are clamped to its last frame; for example, offset 300 in a
      // 256-frame cycle is written at frame 255. JACK expects non-decreasing times within a
      // buffer, which is why send asks for them.
      jack_midi_event_write(buffer, std::min(o.event.offset, n - 1), o.event.bytes.data(),
                            o.event.bytes.size());
    }
    outgoing_.pop_front();
  }
  // Counted at the end of the cycle, after this cycle's events are in the ring and its batch is in
  // the buffers; wait_cycles relies on that.
  cycles_.fetch_add(1, std::memory_order_release);
  return 0;
}

// Callers hold history_mutex_, which makes them the ring's single consumer while records move into
// the per-port history.
void StandInDevice::drain() {
  while (const Record* r = incoming_.front()) {
    history_[index(r->port)].push_back(
        {r->frame, r->at, std::vector<uint8_t>(r->bytes.begin(), r->bytes.begin() + r->size)});
    incoming_.pop();
  }
}

// Returns a copy, so the caller can keep it while the callback goes on recording.
std::vector<ReceivedMidi> StandInDevice::received(DevicePort port) {
  std::lock_guard lock(history_mutex_);
  drain();
  return history_[index(port)];
}

// Draining first means events delivered before the call are forgotten too, instead of showing up
// after the clear.
void StandInDevice::clear(DevicePort port) {
  std::lock_guard lock(history_mutex_);
  drain();
  history_[index(port)].clear();
}

bool StandInDevice::wait_received(DevicePort port, std::size_t count,
                                  std::chrono::milliseconds timeout) {
  // Each poll calls received, which drains the ring, until the count is reached or the timeout
  // passes.
  return wait_until([&] { return received(port).size() >= count; }, timeout);
}

bool StandInDevice::wait_cycles(uint64_t cycles, std::chrono::milliseconds timeout) {
  // The target is relative to the count at the time of the call; for example, count 100 and cycles
  // 2 wait for 102.
  const uint64_t target = cycles_.load(std::memory_order_acquire) + cycles;
  return wait_until([&] { return cycles_.load(std::memory_order_acquire) >= target; }, timeout);
}

AudioPlayer::AudioPlayer(const JackServer& server, std::vector<float> left,
                         std::vector<float> right, const std::string& client_name)
    : client_(server.open_client(client_name)), loops_{std::move(left), std::move(right)} {
  // A single position indexes both loops and wraps at the left loop's size, so they must be equal
  // in length and not empty.
  check(!loops_[0].empty() && loops_[0].size() == loops_[1].size(), "player loops differ");
  for (int c = 0; c < 2; ++c) {
    const std::string name = "out_" + std::to_string(c + 1);
    ports_[c] =
        jack_port_register(client_, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    check(ports_[c] != nullptr, "cannot register " + name);
  }
  jack_set_process_callback(client_, &AudioPlayer::on_process, this);
  check(jack_activate(client_) == 0, "cannot activate the player");
}

AudioPlayer::~AudioPlayer() {
  jack_deactivate(client_);
  jack_client_close(client_);
}

std::string AudioPlayer::port_name(int channel) const {
  // Channel 1 or 2 maps to index 0 or 1.
  return jack_port_name(ports_[channel - 1]);
}

// Plays the loops sample by sample, wrapping at the end; with a 100-sample loop at position 98, a
// 4-frame cycle plays samples 98, 99, 0 and 1 and leaves the position at 2.
int AudioPlayer::on_process(jack_nframes_t n, void* self) {
  auto& p = *static_cast<AudioPlayer*>(self);
  auto* left = static_cast<float*>(jack_port_get_buffer(p.ports_[0], n));
  auto* right = static_cast<float*>(jack_port_get_buffer(p.ports_[1], n));
  for (jack_nframes_t i = 0; i < n; ++i) {
    left[i] = p.loops_[0][p.position_];
    right[i] = p.loops_[1][p.position_];
    p.position_ = (p.position_ + 1) % p.loops_[0].size();
  }
  return 0;
}

AudioTap::AudioTap(const JackServer& server, const std::string& client_name)
    : client_(server.open_client(client_name)) {
  for (int c = 0; c < 2; ++c) {
    const std::string name = "in_" + std::to_string(c + 1);
    ports_[c] =
        jack_port_register(client_, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    check(ports_[c] != nullptr, "cannot register " + name);
  }
  jack_set_process_callback(client_, &AudioTap::on_process, this);
  check(jack_activate(client_) == 0, "cannot activate the tap");
}

AudioTap::~AudioTap() {
  jack_deactivate(client_);
  jack_client_close(client_);
}

std::string AudioTap::port_name(int channel) const {
  return jack_port_name(ports_[channel - 1]);
}

// A full ring, or a cycle longer than MAX_FRAMES, drops the whole cycle rather than part of it. At
// 256 frames per cycle and 48 kHz, the 512 blocks hold about 2.7 s.
int AudioTap::on_process(jack_nframes_t n, void* self) {
  auto& t = *static_cast<AudioTap*>(self);
  Block* b = t.blocks_.slot();
  if (!b || n > MAX_FRAMES) return 0;
  b->frame = jack_last_frame_time(t.client_);
  b->frames = n;
  std::copy_n(static_cast<const float*>(jack_port_get_buffer(t.ports_[0], n)), n, b->left.begin());
  std::copy_n(static_cast<const float*>(jack_port_get_buffer(t.ports_[1], n)), n, b->right.begin());
  t.blocks_.publish();
  return 0;
}

// Not locked, so only one thread may call it at a time: the ring has a single consumer.
std::vector<AudioTap::Block> AudioTap::take() {
  std::vector<Block> out;
  while (const Block* b = blocks_.front()) {
    out.push_back(*b);
    blocks_.pop();
  }
  return out;
}

}  // namespace testkit
