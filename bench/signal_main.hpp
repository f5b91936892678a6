// The main of a benchmark that also writes its test signal: `--write-signal=FILE` writes the
// signal as a WAV file and exits (the comparison scripts feed it to the peers); anything else
// runs the benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/audio_file.hpp"

namespace vornbench {

template <class MakeSignal>
int main_with_signal(int argc, char** argv, MakeSignal&& make_signal) {
  const std::string write_flag = "--write-signal=";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], write_flag.c_str(), write_flag.size()) != 0) continue;
    std::string error;
    if (!vornhost::write_wav(argv[i] + write_flag.size(), make_signal(), error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace vornbench
