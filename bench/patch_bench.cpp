// Cost of a patch library per second of audio: 10 s of stereo input (a sine with a little
// noise, and a MIDI note every half second for instruments) at 48 kHz, processed through the
// stand-in runner in blocks of 128. One iteration is one second of audio; "x_realtime" is how
// many seconds of audio one second of processing handles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "host/host.hpp"

namespace {

constexpr double RATE = 48000;
constexpr std::size_t BLOCK = 128;
constexpr std::size_t SECOND = std::size_t(RATE);
constexpr std::size_t SECONDS = 10;

void BM_PatchPerAudioSecond(benchmark::State& state) {
  std::string error;
  auto host = vornhost::Host::load(PATCH_LIBRARY, error);
  if (!host) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::uint64_t messages = 0;
  host->set_message_sink([&](const vornhost::OutMessage&) { ++messages; });
  host->set_log_sink([](VORN::LogLevel, const char*) {});
  host->start(RATE, BLOCK);

  const std::size_t channels_in = host->patcher().getNumInputChannels();
  const std::size_t channels_out = host->patcher().getNumOutputChannels();
  std::vector<std::vector<double>> in(channels_in, std::vector<double>(SECONDS * SECOND));
  std::uint64_t noise = 1;
  for (std::size_t i = 0; i < SECONDS * SECOND; ++i) {
    noise = noise * 6364136223846793005ull + 1442695040888963407ull;
    const double sample = 0.4 * std::sin(2 * M_PI * 220 * double(i) / RATE) +
                          0.01 * (double(noise >> 11) * 0x1.0p-53 - 0.5);
    for (auto& channel : in) channel[i] = sample;
  }
  std::vector<std::vector<double>> out(channels_out, std::vector<double>(SECOND));
  std::vector<const double*> ins(channels_in);
  std::vector<double*> outs(channels_out);
  for (std::size_t k = 0; k < channels_out; ++k) outs[k] = out[k].data();

  std::size_t second = 0;
  for (auto _ : state) {
    const double start_ms = host->now_ms();
    const std::uint8_t note_on[] = {0x90, 60, 100}, note_off[] = {0x80, 60, 0};
    host->send_midi(start_ms, note_on, 3);
    host->send_midi(start_ms + 400, note_off, 3);
    host->send_midi(start_ms + 500, note_on, 3);
    host->send_midi(start_ms + 900, note_off, 3);
    for (std::size_t k = 0; k < channels_in; ++k) ins[k] = in[k].data() + second * SECOND;
    host->process(ins.data(), ins.size(), outs.data(), outs.size(), SECOND);
    benchmark::DoNotOptimize(out.data());
    second = (second + 1) % SECONDS;
  }
  state.counters["x_realtime"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["messages_per_s"] =
      benchmark::Counter(double(messages) / double(std::max<std::int64_t>(1, state.iterations())));
}

BENCHMARK(BM_PatchPerAudioSecond)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
