// Reading a layer's shared memory and drawing its picture.
#include "userview/user_view_layer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "userview/luma.hpp"

namespace userview {

namespace {

uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

enum PixelFormat : uint8_t { ONE_BIT = 0, RGB = 1 };

constexpr std::size_t CHUNK = 4608;  // bytes per read: 192 groups of 8 RGB pixels

}  // namespace

void UserViewLayer::set_type_from_name() {
  const LayerType type = shm_name ? get_layer_type(*shm_name) : LayerType{};
  kind = type.kind;
  sample_count = type.sample_count;
  second_number = type.second_number;
}

void UserViewLayer::refresh() {
  if (!dirty) return;
  if (!shm) {
    if (!shm_name) return;
    shm = SharedMemory::open(*shm_name);
    if (!shm) return;  // tried again next frame
  }
  const std::optional<uint64_t> size = shm->size();
  if (!size) return;
  if (kind == LayerKind::Image)
    read_image(*shm, *size);
  else
    read_waveform(*shm, *size);
}

void UserViewLayer::read_image(const SharedMemory& object, uint64_t size) {
  if (size <= IMAGE_HEADER_SIZE) return;
  std::array<uint8_t, IMAGE_HEADER_SIZE> header{};
  if (object.read(0, header) < header.size() || header[0] != 1) return;
  const uint8_t format = header[1];
  if (format != ONE_BIT && format != RGB) return;  // not ours to read: the flag stays
  const uint32_t w = le32(&header[4]) ? le32(&header[4]) : 128;
  const uint32_t h = le32(&header[8]) ? le32(&header[8]) : 64;
  const uint64_t available = size - IMAGE_HEADER_SIZE;

  image.clear();
  if (format == ONE_BIT) {
    const uint64_t wanted = std::min<uint64_t>(uint64_t((w + 7) / 8) * h, available);
    image.resize(std::size_t(wanted));
    image.resize(object.read(IMAGE_HEADER_SIZE, image));
  } else {
    // Every whole group of 8 pixels (24 bytes) becomes one byte, first pixel in the top bit;
    // groups run on across row ends.
    const uint64_t pixels = std::min<uint64_t>(uint64_t(w) * h, available / 3);
    const uint64_t groups = pixels / 8;
    image.reserve(std::size_t(groups));
    std::array<uint8_t, CHUNK> chunk;
    for (uint64_t done = 0; done < groups;) {
      const std::size_t want = std::size_t(std::min<uint64_t>(groups - done, CHUNK / 24)) * 24;
      const std::size_t got = object.read(IMAGE_HEADER_SIZE + done * 24, {chunk.data(), want});
      for (std::size_t g = 0; g + 24 <= got; g += 24) {
        uint8_t byte = 0;
        for (std::size_t p = 0; p < 8; ++p) {
          const uint8_t* rgb = &chunk[g + 3 * p];
          byte = uint8_t(byte << 1 | (luma_lit(rgb[0], rgb[1], rgb[2]) ? 1 : 0));
        }
        image.push_back(byte);
      }
      if (got < want) break;  // the object shrank
      done += want / 24;
    }
  }
  width = w;
  height = h;
  x = int32_t(le32(&header[12]));
  y = int32_t(le32(&header[16]));
  // Hand the flag back to the producer; never write past the end of a shrunk object.
  const uint8_t zeros[4] = {};
  const uint64_t now = object.size().value_or(0);
  object.write(0, {zeros, std::size_t(std::min<uint64_t>(now, sizeof zeros))});
}

void UserViewLayer::read_waveform(const SharedMemory& object, uint64_t size) {
  if (sample_count == 0) return;
  image.assign(WAVE_WIDTH / 8 * WAVE_HEIGHT, 0);
  width = WAVE_WIDTH;
  height = WAVE_HEIGHT;
  dirty = false;
  const std::size_t bytes_per_sample = kind == LayerKind::F32 ? 4 : 8;
  const uint64_t n = size / bytes_per_sample;
  if (sample_count > n || n < WAVE_WIDTH) return;
  const uint64_t per_column = n / WAVE_WIDTH;

  // Column peaks, read in chunks of whole samples.
  std::array<double, WAVE_WIDTH> peak{};
  std::array<uint8_t, CHUNK> chunk;
  const uint64_t total = per_column * WAVE_WIDTH;
  for (uint64_t done = 0; done < total;) {
    const std::size_t want =
        std::size_t(std::min<uint64_t>(total - done, CHUNK / bytes_per_sample)) * bytes_per_sample;
    const std::size_t got = object.read(done * bytes_per_sample, {chunk.data(), want});
    for (std::size_t at = 0; at + bytes_per_sample <= got; at += bytes_per_sample, ++done) {
      double v;
      if (bytes_per_sample == 4) {
        float f;
        std::memcpy(&f, &chunk[at], 4);
        v = f;
      } else {
        std::memcpy(&v, &chunk[at], 8);
      }
      double& p = peak[std::size_t(done / per_column)];
      if (std::abs(v) > p) p = std::abs(v);  // a NaN never wins
    }
    if (got < want) break;  // the object shrank: the rest stays silent
  }
  for (uint32_t col = 0; col < WAVE_WIDTH; ++col) {
    const uint32_t bar = uint32_t(std::clamp(peak[col] * WAVE_HALF, 0.0, double(WAVE_HALF)));
    const uint8_t bit = uint8_t(0x80u >> (col % 8));
    for (uint32_t i = 0; i < bar; ++i) {
      image[(WAVE_HALF - 1 - i) * (WAVE_WIDTH / 8) + col / 8] |= bit;
      image[(WAVE_HALF + i) * (WAVE_WIDTH / 8) + col / 8] |= bit;
    }
  }
}

void UserViewLayer::draw(Canvas& canvas) const {
  if (image.empty() || width == 0) return;
  const Blend previous = canvas.blend();
  canvas.set_blend(xor_ ? Blend::Xnor : Blend::Sum);
  const uint64_t stride = (uint64_t(width) + 7) / 8;
  canvas.draw_image(image, width, uint32_t(std::min<uint64_t>(image.size() / stride, UINT32_MAX)),
                    x, y);
  canvas.set_blend(previous);
}

}  // namespace userview
