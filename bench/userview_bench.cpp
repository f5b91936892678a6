// Cost of composing a user view over a frame: four layers (a one-bit image, an RGB image, a
// waveform and a hidden one) read from shared memory and drawn each frame. Goal: well under 1%
// of the 23 ms frame period (230 us). Images are copied only when their producer flags a new
// one, as on the device; BM_ComposeNewImages flags both images anew every frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "display/display_canvas.hpp"
#include "display/rode_rizalay.hpp"
#include "testkit/shm_producer.hpp"
#include "userview/user_view.hpp"

namespace {

using testkit::ShmProducer;

struct Composition {
  ShmProducer one_bit{ShmProducer::unique_name(), 32 + 1024};
  ShmProducer rgb{ShmProducer::unique_name(), 32 + 128 * 64 * 3};
  ShmProducer wave{ShmProducer::unique_name("-f32-1024-1"), 4 * 1024};
  ShmProducer hidden{ShmProducer::unique_name(), 32 + 1024};
  std::vector<uint8_t> one_bit_pixels = std::vector<uint8_t>(1024, 0x5A);
  std::vector<uint8_t> rgb_pixels = std::vector<uint8_t>(128 * 64 * 3);
  userview::UserView view;
  display::RodeRizalay screen;

  Composition() {
    for (std::size_t i = 0; i < rgb_pixels.size(); ++i) rgb_pixels[i] = uint8_t(i * 7);
    std::vector<float> samples(1024);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = float(std::sin(i * 0.05));
    wave.write_floats(samples);
    flag_images();
    hidden.write_image(0, 0, 0, 0, 0, one_bit_pixels);
    add("0 bits", one_bit, 0, false, false);
    add("0 rgb", rgb, 1, true, false);
    add("0 wave", wave, 2, false, false);
    add("0 hidden", hidden, 3, false, true);
  }
  void add(const char* key, const ShmProducer& p, int8_t z, bool xor_, bool is_hidden) {
    userview::ViewData data;
    data.view = 1;
    data.z = z;
    data.xor_ = xor_;
    data.hidden = is_hidden;
    data.shm_name = p.name();
    view.update_layers(key, data);
  }
  void flag_images() {
    one_bit.write_image(0, 0, 0, 0, 0, one_bit_pixels);
    rgb.write_image(1, 128, 64, 0, 0, rgb_pixels);
  }
  void compose() {
    view.layers[2].dirty = true;  // the waveform is redrawn every frame, as if asked to
    display::DisplayCanvas canvas(screen);
    view.render(canvas);
    benchmark::DoNotOptimize(screen.frame());
  }
};

void BM_ComposeFourLayers(benchmark::State& state) {
  Composition c;
  c.compose();  // opens the objects and reads the first images
  for (auto _ : state) c.compose();
}
BENCHMARK(BM_ComposeFourLayers)->Unit(benchmark::kMicrosecond);

void BM_ComposeNewImages(benchmark::State& state) {
  Composition c;
  for (auto _ : state) {
    state.PauseTiming();
    c.flag_images();
    state.ResumeTiming();
    c.compose();
  }
}
BENCHMARK(BM_ComposeNewImages)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
