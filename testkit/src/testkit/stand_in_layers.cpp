// The stand-in runner's user-view layers.
#include "testkit/stand_in_layers.hpp"

#include <cmath>
#include <numbers>
#include <vector>

namespace testkit {

namespace {

// One-bit pixels are packed eight per byte, so a row takes 16 bytes and the image 1024 bytes, plus
// the 32-byte header in the picture object.
constexpr uint32_t WIDTH = 128, HEIGHT = 64, STRIDE = WIDTH / 8;
constexpr int BALL_RADIUS = 5;

nlohmann::json string_node(const std::string& value) {
  return {{"TYPE", "s"}, {"VALUE", value}};
}

// A layer is a string node whose children carry its metadata as JSON text ("meta") and the name of
// its shared-memory object ("shm").
nlohmann::json layer_node(const nlohmann::json& meta, const std::string& shm) {
  return {{"TYPE", "s"},
          {"VALUE", ""},
          {"CONTENTS", {{"meta", string_node(meta.dump())}, {"shm", string_node(shm)}}}};
}

}  // namespace

// The picture object holds 32 + 16 × 64 = 1056 bytes; the scope name ends in "-f32-1024-1", and
// the object holds 1024 × 4 = 4096 bytes.
StandInLayers::StandInLayers()
    : picture_(ShmProducer::unique_name(), 32 + STRIDE * HEIGHT),
      scope_(ShmProducer::unique_name("-f32-" + std::to_string(SCOPE_SAMPLES) + "-1"),
             SCOPE_SAMPLES * sizeof(float)) {
  draw(0);
}

// operator[] creates any missing node along vorn/inst/0/data_refs and replaces existing "picture"
// and "scope" children.
void StandInLayers::add_to(nlohmann::json& tree) const {
  nlohmann::json& refs =
      tree["CONTENTS"]["vorn"]["CONTENTS"]["inst"]["CONTENTS"]["0"]["CONTENTS"]["data_refs"];
  refs["CONTENTS"]["picture"] =
      layer_node({{"view", VIEW}, {"viewname", "Scope"}, {"z", PICTURE_Z}, {"display", "zorp"}},
                 picture_.name());
  refs["CONTENTS"]["scope"] = layer_node({{"view", VIEW}, {"z", SCOPE_Z}}, scope_.name());
}

OscMessage StandInLayers::animate() {
  draw(++step_);
  // The z value is cast through uint8_t, so SCOPE_Z -1 goes out as the int32 255.
  return {"/vornctl/userview/layer/redraw", {int32_t(VIEW), int32_t(uint8_t(SCOPE_Z))}};
}

void StandInLayers::draw(unsigned step) {
  // A frame round the display and a ball bouncing inside it.
  std::vector<uint8_t> pixels(STRIDE * HEIGHT, 0);
  // Bit 7 of each byte is the leftmost pixel; for example, x 10, y 2 sets mask 0x20 in byte 2 × 16
  // + 1 = 33. Coordinates off the image are ignored.
  auto set = [&](int x, int y) {
    if (x >= 0 && y >= 0 && x < int(WIDTH) && y < int(HEIGHT))
      pixels[std::size_t(y) * STRIDE + std::size_t(x) / 8] |= uint8_t(0x80u >> (x % 8));
  };
  for (int x = 0; x < int(WIDTH); ++x) set(x, 0), set(x, HEIGHT - 1);
  for (int y = 0; y < int(HEIGHT); ++y) set(0, y), set(WIDTH - 1, y);
  // A triangle wave from 0 up to span and back; for example, span 113 at t 120 gives 226 − 120 =
  // 106.
  auto bounce = [](unsigned t, int span) {
    const int period = 2 * span;
    const int p = int(t % unsigned(period));
    return p < span ? p : period - p;
  };
  // The spans are 113 across and 49 down, so the centre stays within 7..120 and 7..56 and the ball
  // never touches the one-pixel frame.
  const int cx = BALL_RADIUS + 2 + bounce(step * 3, WIDTH - 2 * BALL_RADIUS - 5);
  const int cy = BALL_RADIUS + 2 + bounce(step * 2, HEIGHT - 2 * BALL_RADIUS - 5);
  for (int dy = -BALL_RADIUS; dy <= BALL_RADIUS; ++dy)
    for (int dx = -BALL_RADIUS; dx <= BALL_RADIUS; ++dx)
      if (dx * dx + dy * dy <= BALL_RADIUS * BALL_RADIUS) set(cx + dx, cy + dy);
  picture_.write_image(0, WIDTH, HEIGHT, 0, 0, pixels);

  // Two sines beating against each other, moving on at each step.
  std::vector<float> samples(SCOPE_SAMPLES);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // t covers [0, 1) across the buffer, so the carrier shows three periods and the envelope half
    // of one; each step adds 0.02 to t, and the peak stays at 0.6 or below.
    const double t = double(i) / double(samples.size()) + 0.02 * step;
    samples[i] = float(0.6 * std::sin(2 * std::numbers::pi * 3 * t) *
                       std::sin(2 * std::numbers::pi * 0.5 * t));
  }
  scope_.write_floats(samples);
}

}  // namespace testkit
