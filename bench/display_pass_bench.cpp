// Cost of one pass of the display loop's drawing: the top screen's text frame (draw_frame),
// its rasterisation into the frame buffer and the splash composed over it. Goal: well under 1%
// of the 23 ms frame period (230 us).
#include <benchmark/benchmark.h>

#include <memory>

#include "controller/draw_top.hpp"
#include "controller/state_controller.hpp"
#include "display/rode_rizalay.hpp"
#include "display/splash.hpp"
#include "display/text_renderer.hpp"
#include "temp_dir.hpp"

namespace {

struct Pass {
  testkit::TempDir dir;
  std::unique_ptr<rt::Shared> shared = std::make_unique<rt::Shared>();
  controller::StateController state{*shared, std::nullopt, dir.file("control.json"), true};
  display::RodeRizalay screen;
  display::Terminal terminal;

  explicit Pass(controller::TopState top) { state.top_machine.state = top; }

  void run() {
    while (shared->to_device.pop()) {
    }
    const controller::TopState top = state.top_machine.state;
    state.knob_colours.wanted.fill(midi::Rgb{});
    terminal.clear();
    controller::FrameOutputs out;
    terminal.draw(screen, [&](display::TextGrid& grid, uint64_t frame_count) {
      out = controller::draw_frame(grid, frame_count % controller::SPLASH_FRAMES, state, top, {},
                                   std::chrono::steady_clock::now());
    });
    if (out.splash) display::draw_bitmap(screen, display::splash_bitmap(), {0, 0});
    state.knob_colours.send_changed(state.device_tx);
    benchmark::DoNotOptimize(screen.frame());
  }
};

void BM_VolumeOverlayPass(benchmark::State& s) {
  Pass pass{controller::top::Volume{}};
  pass.shared->peak_left = 0.5f;
  for (auto _ : s) pass.run();
}
BENCHMARK(BM_VolumeOverlayPass);

void BM_PowerMenuPass(benchmark::State& s) {
  Pass pass{controller::top::PowerMenu{3}};
  for (auto _ : s) pass.run();
}
BENCHMARK(BM_PowerMenuPass);

void BM_SplashPass(benchmark::State& s) {
  Pass pass{controller::top::Splash{}};
  for (auto _ : s) pass.run();
}
BENCHMARK(BM_SplashPass);

}  // namespace

BENCHMARK_MAIN();
