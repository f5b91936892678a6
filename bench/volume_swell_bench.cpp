// The volume swell library through the stand-in runner: one second of audio per iteration
// (48 kHz stereo, blocks of 128) made of a note burst and a pause, so that every second starts
// a swell, with the allocations made while processing counted.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "runtime/tags.hpp"

// Counts every allocation of the process (the library's included) while `counting` is set.
// Sanitizer builds keep their own allocator and count nothing.
namespace {
bool counting = false;
long allocations = 0;
}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* malloc(std::size_t n) {
  if (counting) ++allocations;
  return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
  if (counting) ++allocations;
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
  if (counting) ++allocations;
  return __libc_realloc(p, n);
}
}
#endif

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
    allocations = 0;
    counting = true;
    host->process(ins, 2, outs, 3, SECOND);
    counting = false;
    counted += allocations;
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
