// Silence after a sound against the sound, for each patch library through the stand-in runner
// (48 kHz, blocks of 128): "<library>/sound" times 10 s of a 440 Hz tone (the synth voice holds a
// note), "<library>/silence_after_sound" 10 s of silence right after 10 s of that sound (the
// synth voice holds its note with every oscillator level at 0), so that decaying states are
// timed as they fall toward 0. One iteration is 10 s of audio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "host/host.hpp"

namespace {

constexpr double RATE = 48000;
constexpr std::size_t BLOCK = 128;
constexpr std::size_t SECONDS = 10;

struct Library {
  const char* name;
  const char* path;
};
const Library LIBRARIES[] = {{"reverb", REVERB_LIBRARY},
                             {"rotary_speaker", ROTARY_LIBRARY},
                             {"synth_voice", SYNTH_LIBRARY},
                             {"tuner", TUNER_LIBRARY},
                             {"volume_swell", SWELL_LIBRARY}};

// A library started with its sound: the reverb's tail long, a synth note held.
std::unique_ptr<vornhost::Host> start(const char* path) {
  std::string error;
  auto host = vornhost::Host::load(path, error);
  if (!host) return nullptr;
  host->set_log_sink([](VORN::LogLevel, const char*) {});
  host->start(RATE, BLOCK);
  for (auto [id, value] : {std::pair{"decay", 90.0},
                           {"revvol", 100.0},
                           {"phasing", 50.0},
                           {"flanging", 50.0},
                           {"mix", 100.0}})
    if (auto index = host->parameter_index(id)) host->set_parameter(*index, value, 0);
  const std::uint8_t note_on[] = {0x90, 57, 100};
  host->send_midi(0, note_on, 3);
  return host;
}

// SECONDS of a 440 Hz tone of amplitude (0: silence) on every input, blocks of BLOCK.
void play(vornhost::Host& host, double amplitude) {
  const std::size_t nin = host.patcher().getNumInputChannels();
  const std::size_t nout = host.patcher().getNumOutputChannels();
  std::vector<double> in(BLOCK), out0(BLOCK), out1(BLOCK), out2(BLOCK);
  const double* ins[] = {in.data(), in.data(), in.data()};
  double* outs[] = {out0.data(), out1.data(), out2.data()};
  const std::size_t blocks = std::size_t(SECONDS * RATE) / BLOCK;
  for (std::size_t b = 0; b < blocks; ++b) {
    for (std::size_t i = 0; i < BLOCK; ++i)
      in[i] = amplitude * std::sin(2 * std::numbers::pi * 440 * double(b * BLOCK + i) / RATE);
    host.process(ins, nin, outs, nout, BLOCK);
  }
}

// The synth voice's oscillators silent; nothing for the others.
void silence_oscillators(vornhost::Host& host) {
  for (const char* id : {"osc_pulse_amp", "osc_saw_amp", "osc_noise_amp"})
    if (auto index = host.parameter_index(id)) host.set_parameter(*index, 0, host.now_ms());
}

void sound(benchmark::State& state, const char* path) {
  auto host = start(path);
  if (!host) return state.SkipWithError("cannot load the library");
  for (auto _ : state) play(*host, 0.25);
}

void silence_after_sound(benchmark::State& state, const char* path) {
  for (auto _ : state) {
    state.PauseTiming();
    auto host = start(path);
    if (!host) return state.SkipWithError("cannot load the library");
    play(*host, 0.25);
    silence_oscillators(*host);
    state.ResumeTiming();
    play(*host, 0);
    state.PauseTiming();
    host.reset();
    state.ResumeTiming();
  }
}

const bool REGISTERED = [] {
  for (const Library& library : LIBRARIES) {
    benchmark::RegisterBenchmark((std::string(library.name) + "/sound").c_str(), sound,
                                 library.path)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string(library.name) + "/silence_after_sound").c_str(),
                                 silence_after_sound, library.path)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
