// Cost of one display pass: a full text frame (grid to pixels) and the composition of
// user-view layers over it. Goal: well under 1% of the 23 ms frame period (230 us). The pixel
// writer and the text back-end must not allocate; the "allocs" counters show it.
#include <benchmark/benchmark.h>

#include <vector>

#include "alloc_count.hpp"
#include "display/image.hpp"
#include "display/rode_rizalay.hpp"
#include "display/splash.hpp"
#include "display/text_renderer.hpp"
#include "widget/gauge.hpp"
#include "widget/list.hpp"
#include "widget/marquee.hpp"
#include "widget/text.hpp"

namespace {

using display::RodeRizalay;
using display::TextGrid;

// A menu screen of the kind the controller draws every frame.
void draw_menu(TextGrid& grid, uint64_t frame) {
  static const std::vector<widget::Line> items = {
      {" * Load Initial"}, {"   Reverb Large Hall"}, {"   Rotary Slow"}, {"   Lead Voice"}};
  auto [head, body] = grid.area().split_top(1);
  widget::title(grid, head, widget::animate_text("Load Graph", 16, frame));
  widget::ListState state{.selected = 2};
  widget::list(grid, body, items, state);
}

void BM_PixelWriterFullFrame(benchmark::State& state) {
  RodeRizalay d;
  alloc_count::start();
  for (auto _ : state) {
    for (int32_t y = 0; y < display::HEIGHT; ++y)
      for (int32_t x = 0; x < display::WIDTH; ++x) d.draw_pixel(x, y, (x ^ y) & 1);
    benchmark::DoNotOptimize(d.frame().data());
  }
  state.counters["allocs"] = double(alloc_count::stop());
  state.SetItemsProcessed(state.iterations() * display::WIDTH * display::HEIGHT);
}
BENCHMARK(BM_PixelWriterFullFrame);

// Grid to frame with every cell repainted, as after the per-frame terminal clear.
void BM_TextFrameRender(benchmark::State& state) {
  RodeRizalay d;
  display::TextRenderer renderer;
  TextGrid grid;
  draw_menu(grid, 0);
  alloc_count::start();
  for (auto _ : state) {
    renderer.invalidate();
    renderer.render(grid, d);
    benchmark::DoNotOptimize(d.frame().data());
  }
  state.counters["allocs"] = double(alloc_count::stop());
}
BENCHMARK(BM_TextFrameRender);

// One whole text frame as the display loop draws it: clear, widgets, render.
void BM_TextFrameWithWidgets(benchmark::State& state) {
  RodeRizalay d;
  display::Terminal terminal;
  for (auto _ : state) {
    terminal.clear();
    terminal.draw(d, draw_menu);
    benchmark::DoNotOptimize(d.frame().data());
  }
}
BENCHMARK(BM_TextFrameWithWidgets);

// The text frame, then two full-screen layers composed over it (sum and xnor), as a user view.
void BM_LayerComposition(benchmark::State& state) {
  RodeRizalay d;
  display::Terminal terminal;
  std::vector<uint8_t> layer(1024);
  for (std::size_t i = 0; i < layer.size(); ++i) layer[i] = uint8_t(i * 37);
  display::ImageView image{layer, 128, 64};
  alloc_count::start();
  for (auto _ : state) {
    terminal.draw(d, [](TextGrid& g, uint64_t) { g.put_text(0, 0, "User View", {}); });
    {
      display::ScopedRenderMode sum(d, display::RenderMode::Sum);
      display::draw_image(d, image, {0, 0});
    }
    {
      display::ScopedRenderMode xnor(d, display::RenderMode::Xnor);
      display::draw_image(d, image, {-8, 4});
    }
    benchmark::DoNotOptimize(d.frame().data());
  }
  state.counters["allocs"] = double(alloc_count::stop());
}
BENCHMARK(BM_LayerComposition);

void BM_SplashOverText(benchmark::State& state) {
  RodeRizalay d;
  display::Terminal terminal;
  const display::Bitmap& splash = display::splash_bitmap();
  for (auto _ : state) {
    terminal.draw(d, [](TextGrid&, uint64_t) {});
    display::draw_bitmap(d, splash, {0, 0});
    benchmark::DoNotOptimize(d.frame().data());
  }
}
BENCHMARK(BM_SplashOverText);

}  // namespace

BENCHMARK_MAIN();
