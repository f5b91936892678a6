// Cost of one pass of the display loop's drawing: the top or running screen's text frame,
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

// Members are built in declaration order, and the initializer of `state` reads both `dir` and
// `shared`, so both must stay declared above it; `screen` and `terminal` are independent of the
// rest.
struct Pass {
  testkit::TempDir dir;
  std::unique_ptr<rt::Shared> shared = std::make_unique<rt::Shared>();
  controller::StateController state{*shared, std::nullopt, dir.file("control.json"), true};
  display::RodeRizalay screen;
  display::Terminal terminal;

  // The lambda captures `this`, so a copied or moved Pass would still draw through the original
  // object's controller.
  controller::RenderMain render_main = [this](display::TextGrid& grid, uint64_t frame_count) {
    return state.render_main(grid, frame_count);
  };

  explicit Pass(controller::TopState top) { state.machines().top_machine.state = top; }
  // Delegates to the top-state constructor with Running first, so the screen machine's state is
  // what the pass draws.
  explicit Pass(controller::ScreenState screen) : Pass(controller::top::Running{}) {
    state.machines().screen_machine.state = screen;
  }

  // Empties the to-device queue so each pass starts with nothing left over from the last one.
  void run() {
    while (shared->to_device.pop()) {
    }
    const controller::TopState top = state.machines().top_machine.state;
    // Clears every wanted knob colour before drawing, so `send_changed` afterwards sees only the
    // colours this frame asks for.
    state.device().knob_colours.wanted.fill(midi::Rgb{});
    terminal.clear();
    controller::FrameOutputs out;
    terminal.draw(screen, [&](display::TextGrid& grid, uint64_t frame_count) {
      // The frame count is reduced modulo SPLASH_FRAMES, so the index passed to `draw_frame` stays
      // below the splash's frame count.
      out = controller::draw_frame(grid, frame_count % controller::SPLASH_FRAMES, state, top,
                                   render_main, std::chrono::steady_clock::now());
    });
    // The splash bitmap goes over the text only after `terminal.draw` has rasterised the grid, so
    // it lands on top.
    if (out.splash) display::draw_bitmap(screen, display::splash_bitmap(), {0, 0});
    state.device().knob_colours.send_changed(state.device().device_tx);
    benchmark::DoNotOptimize(screen.frame());
  }
};

void BM_VolumeOverlayPass(benchmark::State& s) {
  Pass pass{controller::top::Volume{}};
  // A non-zero left peak gives the volume overlay a meter to draw.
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

// The running screens: the main menu, a parameter page whose title scrolls and whose focused
// knob shows a gauge, and the status gauges.
void BM_MainMenuPass(benchmark::State& s) {
  Pass pass{controller::MainMenu{4}};
  for (auto _ : s) pass.run();
}
BENCHMARK(BM_MainMenuPass);

void BM_ParamPagePass(benchmark::State& s) {
  Pass pass{controller::DeviceParamDisplay{uint8_t{3}, 0, 1}};
  controller::StateController& state = pass.state;
  patcher::PatcherInst inst;
  inst.name = "a synthesizer with a long name";
  state.model().instances.push_back(inst);
  // Twenty parameters with normalized values 0, 0.05, … 0.95; for example i = 10 gives 0.5, and
  // its knob colour comes from that value. `update_instance_params` then runs once, after all are
  // added.
  for (int i = 0; i < 20; ++i) {
    param::Param p;
    p.name = "cutoff frequency " + std::to_string(i);
    p.detail = param::Number{440.0 + i, 20, 20000};
    p.normalized = i / 20.0;
    p.knob_colour = param::knob_colour(p.normalized);
    state.model().params.push_back(p);
  }
  state.update_instance_params();
  for (auto _ : s) pass.run();
}
BENCHMARK(BM_ParamPagePass);

void BM_StatusPass(benchmark::State& s) {
  Pass pass{controller::Status{}};
  pass.state.transport().cpu_load = 42.0;
  for (auto _ : s) pass.run();
}
BENCHMARK(BM_StatusPass);

}  // namespace

BENCHMARK_MAIN();
