// Cost of one cycle of the real-time callbacks: the "zorp-control" process callback with a
// busy cycle (a display frame, device MIDI both ways, a graph reset) and the volume stage,
// steady and ramping, at 128 and 1024 frames. JACK is replaced by in-memory port buffers.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "main/jack/jack_api.hpp"
#include "main/jack/rt_driver.hpp"
#include "main/jack/rt_volume.hpp"

namespace {

// A MIDI port buffer in memory: events with their bytes, no allocation per cycle.
struct FakeMidi {
  struct Event {
    jack_nframes_t time;
    std::size_t size;
    std::array<jack_midi_data_t, 1032> data;
  };
  std::array<Event, 64> events;
  uint32_t count = 0;
};

FakeMidi* midi(void* buffer) {
  return static_cast<FakeMidi*>(buffer);
}

app::JackApi fake_api() {
  app::JackApi api;
  api.port_get_buffer = [](jack_port_t* port, jack_nframes_t) -> void* { return port; };
  api.midi_get_event_count = [](void* b) -> uint32_t { return midi(b)->count; };
  api.midi_event_get = [](jack_midi_event_t* e, void* b, uint32_t i) -> int {
    auto& event = midi(b)->events[i];
    *e = {event.time, event.size, event.data.data()};
    return 0;
  };
  api.midi_clear_buffer = [](void* b) { midi(b)->count = 0; };
  // The device's port is connected and each cycle begins later than the one before, so the
  // driver takes the link to the device as in force after its first cycles.
  api.port_connected = [](const jack_port_t*) -> int { return 1; };
  api.last_frame_time = [](const jack_client_t*) -> jack_nframes_t {
    static jack_nframes_t frame = 0;
    return frame += 4096;
  };
  api.midi_event_write = [](void* b, jack_nframes_t t, const jack_midi_data_t* d, size_t n) -> int {
    FakeMidi* m = midi(b);
    if (m->count == m->events.size() || n > 1032) return ENOBUFS;
    auto& event = m->events[m->count++];
    event.time = t;
    event.size = n;
    std::memcpy(event.data.data(), d, n);
    return 0;
  };
  return api;
}

jack_port_t* as_port(void* buffer) {
  return static_cast<jack_port_t*>(buffer);
}

void put(FakeMidi& port, jack_nframes_t time, std::initializer_list<uint8_t> bytes) {
  auto& event = port.events[port.count++];
  event.time = time;
  event.size = bytes.size();
  std::copy(bytes.begin(), bytes.end(), event.data.begin());
}

void BM_DriverBusyCycle(benchmark::State& state) {
  const auto frames = jack_nframes_t(state.range(0));
  const app::JackApi api = fake_api();
  auto shared = std::make_unique<rt::Shared>();
  auto ports = std::make_unique<std::array<FakeMidi, 5>>();
  auto& [display, midi_out, control_out, midi_in, reset_in] = *ports;
  rt::Driver driver(api, nullptr,
                    {as_port(&display), as_port(&midi_out), as_port(&control_out),
                     as_port(&midi_in), as_port(&reset_in)},
                    *shared);
  // Knob turns, touches, notes for the patches and a SysEx piece, spread over the cycle.
  const std::initializer_list<uint8_t> input[] = {
      {0xBF, 0x47, 0x01}, {0x9F, 0x02, 0x64}, {0x90, 0x3C, 0x64}, {0xBF, 0x0E, 0x7F},
      {0x80, 0x3C, 0x00}, {0xF0, 0x00, 0x21}, {0xBF, 0x4F, 0x01}, {0xE0, 0x00, 0x40}};
  for (std::size_t i = 0; i < std::size(input); ++i) {
    put(midi_in, jack_nframes_t(i * frames / std::size(input)), input[i]);
  }
  put(reset_in, 0, {0xFF});
  shared->knob_capture.store(true);
  const display::DrawCommand frame{};

  for (auto _ : state) {
    shared->frame.try_put(frame);
    for (int i = 0; i < 16; ++i) shared->to_device.push(midi::Midi{0xB0, uint8_t(i), 0x7F});
    driver.process(frames);
    while (shared->from_device.pop()) {
    }
    benchmark::DoNotOptimize(control_out.count);
  }
}
BENCHMARK(BM_DriverBusyCycle)->Arg(128)->Arg(1024);

void BM_VolumeStage(benchmark::State& state) {
  const auto frames = uint32_t(state.range(0));
  const bool ramp = state.range(1) != 0;
  const app::JackApi api;
  auto shared = std::make_unique<rt::Shared>();
  rt::VolumeStage stage(api, {}, *shared);
  std::vector<float> in1(frames, 0.25f), in2(frames, -0.5f), out1(frames), out2(frames);
  uint8_t volume = 178;
  stage.run(in1.data(), in2.data(), out1.data(), out2.data(), frames, volume);
  for (auto _ : state) {
    if (ramp) volume = volume == 178 ? 200 : 178;  // a change every cycle
    benchmark::DoNotOptimize(
        stage.run(in1.data(), in2.data(), out1.data(), out2.data(), frames, volume));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_VolumeStage)->ArgsProduct({{128, 1024}, {0, 1}})->ArgNames({"frames", "ramp"});

}  // namespace

BENCHMARK_MAIN();
