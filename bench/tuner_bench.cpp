// Benchmarks of the tuner library through the stand-in runner: the cost of a second of audio
// (48 kHz, blocks of 128) with a count of allocations inside process, and the same 10 s file
// through the tuner and through Debian's aubio pitch detector (yin and yinfast, window 2048, hop
// 64).
//
//   tuner_bench --write-signal=FILE   writes the 10 s test file (plucked notes, 48 kHz, stereo)
//   TUNER_BENCH_FILE=FILE tuner_bench --benchmark_filter=File   times both on that file
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "alloc_count.hpp"
#include "host/audio_file.hpp"
#include "host/host.hpp"
#include "signal_main.hpp"

extern char** environ;

namespace {

constexpr double RATE = 48000;
constexpr std::size_t BLOCK = 128;
constexpr double FILE_SECONDS = 10;

// Plucked notes (three decaying partials and a little noise), half a second each, the left
// channel at full level and the right at half: a guitar tuned string by string, and higher.
vornhost::Audio plucked_notes(double seconds) {
  const double notes_hz[] = {82.41,  110.0, 146.83, 196.0, 246.94,
                             329.63, 440.0, 659.26, 880.0, 1318.5};
  vornhost::Audio audio;
  audio.sample_rate = RATE;
  const std::size_t frames = std::size_t(seconds * RATE);
  audio.channels.assign(2, std::vector<double>(frames));
  std::mt19937 random(1);
  std::normal_distribution<double> noise(0, 0.002);
  const std::size_t note_frames = std::size_t(RATE / 2);
  for (std::size_t i = 0; i < frames; ++i) {
    const double hz = notes_hz[(i / note_frames) % std::size(notes_hz)];
    const double t = double(i % note_frames) / RATE;
    double x = 0;
    for (int k = 1; k <= 3; ++k)
      x += std::sin(2 * std::numbers::pi * hz * k * t) * std::exp(-t * 3 * k) / k;
    x = 0.5 * x + noise(random);
    audio.channels[0][i] = x;
    audio.channels[1][i] = 0.5 * x;
  }
  return audio;
}

std::unique_ptr<vornhost::Host> start_tuner() {
  std::string error;
  auto host = vornhost::Host::load(TUNER_LIBRARY, error);
  if (!host) return nullptr;
  host->start(RATE, BLOCK);
  return host;
}

// Every frame of audio through the host, in blocks of BLOCK; the outputs land in out.
void process_all(vornhost::Host& host, const vornhost::Audio& audio,
                 std::vector<std::vector<double>>& out) {
  out.resize(2);
  for (auto& channel : out) channel.resize(audio.frames());
  const double* ins[] = {audio.channels[0].data(), audio.channels[1].data()};
  double* outs[] = {out[0].data(), out[1].data()};
  host.process(ins, 2, outs, 2, audio.frames());
}

// One second of audio per iteration on a running tuner. After a warm-up neither process nor
// the events delivered between blocks may allocate.
void BM_TunerSecondOfAudio(benchmark::State& state) {
  auto host = start_tuner();
  if (!host) return state.SkipWithError("cannot load the tuner");
  vornhost::Audio audio = plucked_notes(1);
  std::vector<std::vector<double>> warm_up;
  process_all(*host, audio, warm_up);
  std::vector<double> out_l(BLOCK), out_r(BLOCK);
  double* outs[] = {out_l.data(), out_r.data()};
  long counted = 0;
  for (auto _ : state) {
    for (std::size_t done = 0; done + BLOCK <= audio.frames(); done += BLOCK) {
      const double* ins[] = {audio.channels[0].data() + done, audio.channels[1].data() + done};
      alloc_count::start();
      host->process(ins, 2, outs, 2, BLOCK);
      counted += alloc_count::stop();
    }
    benchmark::DoNotOptimize(out_l.data());
  }
  state.counters["allocations"] = double(counted);
  state.counters["audio_s_per_s"] =
      benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
  if (counted != 0) state.SkipWithError("the tuner allocated while processing");
}
BENCHMARK(BM_TunerSecondOfAudio)->Unit(benchmark::kMillisecond);

const char* bench_file() {
  return std::getenv("TUNER_BENCH_FILE");
}

// The whole file per iteration, as aubiopitch does it: read the file, load and start the
// tuner, process every sample.
void BM_TunerFile(benchmark::State& state) {
  const char* path = bench_file();
  if (!path) return state.SkipWithError("TUNER_BENCH_FILE is not set");
  std::vector<std::vector<double>> out;
  for (auto _ : state) {
    vornhost::Audio audio;
    std::string error;
    if (!vornhost::read_audio(path, audio, error)) return state.SkipWithError(error.c_str());
    auto host = start_tuner();
    if (!host) return state.SkipWithError("cannot load the tuner");
    process_all(*host, audio, out);
  }
}
BENCHMARK(BM_TunerFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same file through `aubiopitch -p METHOD -B 2048 -H 64`, its output discarded: yin, and
// yinfast (aubio's fastest method, the one picked for speed).
void BM_AubioPitchFile(benchmark::State& state, const char* method) {
  const char* path = bench_file();
  if (!path) return state.SkipWithError("TUNER_BENCH_FILE is not set");
  const char* argv[] = {"aubiopitch", "-p", method, "-B", "2048", "-H", "64", "-i", path, nullptr};
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, "aubiopitch", &actions, nullptr,
                                    const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (failed || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return state.SkipWithError("aubiopitch failed (package aubio-tools)");
  }
}
BENCHMARK_CAPTURE(BM_AubioPitchFile, yin, "yin")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_AubioPitchFile, yinfast, "yinfast")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return vornbench::main_with_signal(argc, argv, [] { return plucked_notes(FILE_SECONDS); });
}
