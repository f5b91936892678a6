// The volume swell library through the stand-in runner: one second of audio per iteration
// (48 kHz stereo, blocks of 128) made of a note burst and a pause, so that every second starts
// a swell, with the allocations made while processing counted.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "alloc_count.hpp"
#include "host/host.hpp"
#include "runtime/tags.hpp"

namespace {

constexpr double RATE = 48000;
constexpr std::size_t BLOCK = 128;
constexpr std::size_t SECOND = std::size_t(RATE);

// Half a second of a decaying two-partial note, then half a second of silence.
std::vector<double> burst_and_pause() {
  std::vector<double> x(SECOND, 0.0);
  for (std::size_t i = 0; i < SECOND / 2; ++i) {
    const double t = double(i) / RATE;
    x[i] =
        0.4 * std::exp(-3 * t) *
        (std::sin(2 * std::numbers::pi * 196 * t) + 0.3 * std::sin(2 * std::numbers::pi * 392 * t));
  }
  return x;
}

void BM_SwellSecondOfBursts(benchmark::State& state) {
  std::string error;
  auto host = vornhost::Host::load(SWELL_LIBRARY, error);
  if (!host) return state.SkipWithError(error.c_str());
  long attacks = 0;
  host->set_message_sink([&](const vornhost::OutMessage& m) {
    if (m.kind == vornhost::OutMessage::Kind::Bang && m.tag == VORN::sdbm("attack")) ++attacks;
  });
  host->start(RATE, BLOCK);
  host->set_parameter(1, 50, 0);  // sense

  const std::vector<double> in = burst_and_pause();
  std::vector<double> out1(SECOND), out2(SECOND), out3(SECOND);
  const double* ins[] = {in.data(), in.data()};
  double* outs[] = {out1.data(), out2.data(), out3.data()};
  host->process(ins, 2, outs, 3, SECOND);  // warm-up: the first swell and every event queue

  long counted = 0;
  attacks = 0;
  for (auto _ : state) {
    alloc_count::start();
    host->process(ins, 2, outs, 3, SECOND);
    counted += alloc_count::stop();
    benchmark::DoNotOptimize(out1.data());
  }
  state.counters["allocations"] = double(counted);
  state.counters["attacks_per_s"] = double(attacks) / double(state.iterations());
  state.counters["x_realtime"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  if (counted != 0) state.SkipWithError("the swell allocated while processing");
}
BENCHMARK(BM_SwellSecondOfBursts)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
