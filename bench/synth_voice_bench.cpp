// The synth voice through the stand-in runner at 48 kHz in blocks of 128, with the allocations
// made while processing counted:
//   BM_VoiceHeldNote     one note held for 10 s (one iteration), the side-by-side figure
//                        (bench/compare_synth_voice.sh runs the same note in an LV2 synth);
//   BM_VoiceSilenceAfterSound  the same note sounding for 1 s, then every level at 0: 10 s of
//                        the silence after it (the filter's states decaying), beside the first;
//   BM_VoicePerformance  a scripted 10 s: legato notes gliding, an audio-rate LFO on pitch,
//                        cutoff and amplitude, a parameter change every block and transport
//                        events, all queued before each second is processed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "alloc_count.hpp"
#include "host/host.hpp"

namespace {

constexpr double RATE = 48000;
constexpr std::size_t BLOCK = 128;
constexpr std::size_t SECOND = std::size_t(RATE);
constexpr std::size_t SECONDS = 10;

std::unique_ptr<vornhost::Host> load(benchmark::State& state) {
  std::string error;
  // VORN_SYNTH_VOICE_LIBRARY times another build of the library (e.g. an older one).
  const char* path = std::getenv("VORN_SYNTH_VOICE_LIBRARY");
  auto host = vornhost::Host::load(path && *path ? path : SYNTH_VOICE_LIBRARY, error);
  if (!host) {
    state.SkipWithError(error.c_str());
    return nullptr;
  }
  host->set_message_sink([](const vornhost::OutMessage&) {});
  host->set_log_sink([](VORN::LogLevel, const char*) {});
  host->start(RATE, BLOCK);
  return host;
}

void midi(vornhost::Host& host, double ms, std::uint8_t status, std::uint8_t a, std::uint8_t b) {
  const std::uint8_t bytes[] = {status, a, b};
  host.send_midi(ms, bytes, 3);
}

// Plays SECONDS seconds of the voice a second at a time; returns what `process` allocated.
long play_seconds(vornhost::Host& host, double** outs) {
  long allocations = 0;
  for (std::size_t s = 0; s < SECONDS; ++s) {
    alloc_count::start();
    host.process(nullptr, 0, outs, 1, SECOND);
    allocations += alloc_count::stop();
  }
  return allocations;
}

// Releases the held note outside the timing, so the next run starts from rest.
void release(benchmark::State& state, vornhost::Host& host, double** outs) {
  state.PauseTiming();
  midi(host, host.now_ms(), 0x80, 69, 0);
  host.process(nullptr, 0, outs, 1, SECOND);
  state.ResumeTiming();
}

void report(benchmark::State& state, long allocations) {
  state.counters["allocations"] = double(allocations);
  state.counters["x_realtime"] =
      benchmark::Counter(double(state.iterations()) * SECONDS, benchmark::Counter::kIsRate);
  if (allocations != 0) state.SkipWithError("the voice allocated while processing");
}

void BM_VoiceHeldNote(benchmark::State& state) {
  auto host = load(state);
  if (!host) return;
  std::vector<double> out(SECOND);
  double* outs[] = {out.data()};
  long allocations = 0;
  for (auto _ : state) {
    midi(*host, host->now_ms(), 0x90, 69, 100);
    allocations += play_seconds(*host, outs);
    release(state, *host, outs);
    benchmark::DoNotOptimize(out.data());
  }
  report(state, allocations);
}
BENCHMARK(BM_VoiceHeldNote)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_VoiceSilenceAfterSound(benchmark::State& state) {
  auto host = load(state);
  if (!host) return;
  const std::size_t pulse_amp = *host->parameter_index("osc_pulse_amp");
  std::vector<double> out(SECOND);
  double* outs[] = {out.data()};
  long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    host->set_parameter(pulse_amp, 1, host->now_ms());
    midi(*host, host->now_ms(), 0x90, 69, 100);
    host->process(nullptr, 0, outs, 1, SECOND);
    host->set_parameter(pulse_amp, 0, host->now_ms());  // saw and noise are at 0 already
    host->process(nullptr, 0, outs, 1, SECOND);
    state.ResumeTiming();
    allocations += play_seconds(*host, outs);
    release(state, *host, outs);
    benchmark::DoNotOptimize(out.data());
  }
  report(state, allocations);
}
BENCHMARK(BM_VoiceSilenceAfterSound)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// One second of the script, queued from the host's current time.
void queue_second(vornhost::Host& host, std::size_t second) {
  const double t0 = host.now_ms();
  const double block_ms = 1000.0 * BLOCK / RATE;
  const int notes[] = {48, 55, 60, 63, 67, 72, 70, 65};
  for (int k = 0; k < 8; ++k) {  // legato: each note pressed before the previous is released
    const int note = notes[(k + second) % 8];
    midi(host, t0 + 125 * k, 0x90, std::uint8_t(note), 100);
    midi(host, t0 + 125 * k + 140, 0x80, std::uint8_t(note), 0);
  }
  for (std::size_t b = 0; b * BLOCK < SECOND; ++b) {
    const double t = t0 + double(b) * block_ms;
    host.set_parameter(0, 400 + 3000 * double((b + second * 7) % 64) / 64, t);  // filter_freq
    if (b % 8 == 0) host.set_parameter(9, double(b % 16) / 16 - 0.5, t);        // osc_pulse_width
  }
  host.send_tempo(100 + double(second), t0 + 10);
  host.send_transport(second % 2 == 0 ? VORN::TransportState(1) : VORN::TransportState(0), t0 + 20);
  host.send_beat_time(double(second) * 2, t0 + 30);
  host.send_time_signature(second % 2 == 0 ? 3 : 4, 4, t0 + 40);
}

void BM_VoicePerformance(benchmark::State& state) {
  auto host = load(state);
  if (!host) return;
  const std::pair<const char*, double> SETTINGS[] = {
      {"glide_time", 80},      {"lfo_freq", 220},         {"osc_pitch_lfo_amt", 0.5},
      {"filter_lfo_amt", 0.2}, {"amp_lfo_amt", 0.5},      {"osc_saw_amp", 0.6},
      {"osc_noise_amp", 0.1},  {"filter_resonance", 0.6}, {"osc_pw_lfo_amt", 0.3},
      {"filter_env_amt", 0.3}, {"lfo_freq_env_amt", 0.2}, {"osc_saw_detune_fine", 7}};
  for (auto [id, value] : SETTINGS) host->set_parameter(*host->parameter_index(id), value, 0);
  std::vector<double> out(SECOND);
  double* outs[] = {out.data()};
  long allocations = 0;
  std::size_t second = 0;
  for (auto _ : state) {
    for (std::size_t s = 0; s < SECONDS; ++s, ++second) {
      state.PauseTiming();
      queue_second(*host, second);
      state.ResumeTiming();
      alloc_count::start();
      host->process(nullptr, 0, outs, 1, SECOND);
      allocations += alloc_count::stop();
    }
    benchmark::DoNotOptimize(out.data());
  }
  report(state, allocations);
}
BENCHMARK(BM_VoicePerformance)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
