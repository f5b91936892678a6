// Reading a layer's shared memory and drawing its picture.
#include "userview/user_view_layer.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "userview/luma.hpp"

namespace userview {

namespace {

uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

enum PixelFormat : uint8_t { ONE_BIT = 0, RGB = 1 };

constexpr std::size_t RGB_GROUP = 24;  // 8 pixels of 3 bytes make one byte of the picture

constexpr int64_t DISPLAY_WIDTH = 128, DISPLAY_HEIGHT = 64;
constexpr std::size_t MAX_ROW_BYTES = DISPLAY_WIDTH / 8 + 1;  // 128 columns from any bit

// The part of a picture that falls on the display: its rows [row_begin, row_end) and, in each,
// the bytes [byte_begin, byte_end); `width` pixels from the top bit of byte_begin are drawn.
struct Window {
  uint64_t row_begin = 0, row_end = 0;
  uint64_t byte_begin = 0, byte_end = 0;
  uint32_t width = 0;

  std::size_t rows() const { return std::size_t(row_end - row_begin); }
  std::size_t bytes_per_row() const { return std::size_t(byte_end - byte_begin); }
};

// The window of a picture `width` pixels wide and `rows` high with its top-left corner at
// (left, top); empty when nothing of it is on the display. At most 17 bytes by 64 rows.
Window visible_window(uint32_t width, uint64_t rows, int32_t left, int32_t top) {
  const int64_t column_begin = std::max<int64_t>(0, -int64_t(left));
  const int64_t column_end = std::min<int64_t>(width, DISPLAY_WIDTH - left);
  const int64_t row_begin = std::max<int64_t>(0, -int64_t(top));
  const int64_t row_end =
      std::min<int64_t>(int64_t(std::min<uint64_t>(rows, INT64_MAX)), DISPLAY_HEIGHT - top);
  if (column_begin >= column_end || row_begin >= row_end) return {};
  Window window;
  window.row_begin = uint64_t(row_begin);
  window.row_end = uint64_t(row_end);
  window.byte_begin = uint64_t(column_begin / 8);
  window.byte_end = uint64_t((column_end - 1) / 8 + 1);
  window.width = uint32_t(column_end - 8 * int64_t(window.byte_begin));
  return window;
}

// One row's bytes of a 1-bit picture from its byte `first` on; false when the object ends.
bool read_one_bit_row(const SharedMemory& object, uint64_t first, std::span<uint8_t> out) {
  return object.read(IMAGE_HEADER_SIZE + first, out) == out.size();
}

// One row's bytes of an RGB picture: out[i] from the 8 pixels of group first + i.
bool read_rgb_row(const SharedMemory& object, uint64_t first, std::span<uint8_t> out) {
  std::array<uint8_t, MAX_ROW_BYTES * RGB_GROUP> rgb;
  const std::size_t want = out.size() * RGB_GROUP;
  if (object.read(IMAGE_HEADER_SIZE + first * RGB_GROUP, {rgb.data(), want}) != want) {
    return false;
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    uint8_t byte = 0;
    for (std::size_t p = 0; p < 8; ++p) {
      const uint8_t* pixel = &rgb[i * RGB_GROUP + 3 * p];
      byte = uint8_t(byte << 1 | (luma_lit(pixel[0], pixel[1], pixel[2]) ? 1 : 0));
    }
    out[i] = byte;
  }
  return true;
}

}  // namespace

void UserViewLayer::set_type_from_name() {
  const LayerType type = shm_name ? get_layer_type(*shm_name) : LayerType{};
  kind = type.kind;
  sample_count = type.sample_count;
  second_number = type.second_number;
}

void UserViewLayer::refresh(WaveformReader* reader) {
  if (waveform_out && waveform_out->done) {
    take_waveform(std::move(waveform_out->picture));
    waveform_out.reset();
  }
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
    read_waveform(reader);
}

void UserViewLayer::read_image(const SharedMemory& object, uint64_t size) {
  if (size <= IMAGE_HEADER_SIZE) return;
  std::array<uint8_t, IMAGE_HEADER_SIZE> header{};
  if (object.read(0, header) < header.size() || header[0] != 1) return;
  const uint8_t format = header[1];
  if (format != ONE_BIT && format != RGB) return;  // not ours to read: the flag stays
  const uint32_t w = le32(&header[4]) ? le32(&header[4]) : 128;
  const uint32_t h = le32(&header[8]) ? le32(&header[8]) : 64;
  const int32_t left = int32_t(le32(&header[12]));
  const int32_t top = int32_t(le32(&header[16]));
  const uint64_t available = size - IMAGE_HEADER_SIZE;

  // The picture as drawn: rows of `stride` bytes, as many whole rows as the object holds. A
  // 1-bit picture is its pixel bytes; an RGB one turns each whole group of 8 pixels (24 bytes)
  // into one byte, first pixel in the top bit, groups running on across row ends.
  const uint64_t stride = (uint64_t(w) + 7) / 8;
  const uint64_t length = format == ONE_BIT ? std::min(stride * h, available)
                                            : std::min(uint64_t(w) * h, available / 3) / 8;
  const Window window = visible_window(w, length / stride, left, top);

  // Only the window is read and kept, row by row; a row the object no longer holds (it
  // shrank meanwhile) ends the picture.
  const std::size_t row_bytes = window.bytes_per_row();
  std::vector<uint8_t> kept(row_bytes * window.rows());
  std::size_t rows_read = 0;
  for (uint64_t row = window.row_begin; row < window.row_end; ++row, ++rows_read) {
    const uint64_t first = row * stride + window.byte_begin;
    const std::span<uint8_t> out(kept.data() + rows_read * row_bytes, row_bytes);
    if (!(format == ONE_BIT ? read_one_bit_row(object, first, out)
                            : read_rgb_row(object, first, out))) {
      break;
    }
  }
  kept.resize(rows_read * row_bytes);
  image = std::move(kept);  // the last picture's memory goes back
  width = window.width;
  height = uint32_t(rows_read);
  x = int32_t(int64_t(left) + int64_t(8 * window.byte_begin));
  y = int32_t(int64_t(top) + int64_t(window.row_begin));
  // Hand the flag back to the producer; never write past the end of a shrunk object.
  const uint8_t zeros[4] = {};
  const uint64_t now = object.size().value_or(0);
  object.write(0, {zeros, std::size_t(std::min<uint64_t>(now, sizeof zeros))});
}

void UserViewLayer::read_waveform(WaveformReader* reader) {
  if (sample_count == 0) return;
  if (!reader) {
    take_waveform(waveform_picture(*shm, kind, sample_count));
    dirty = false;
    return;
  }
  if (waveform_out) return;  // dirty stays: read again once this one is in
  std::optional<SharedMemory> own = shm->duplicate();
  if (!own) return;
  waveform_out = std::make_shared<PendingWaveform>();
  dirty = false;
  reader->start({std::move(*own), kind, sample_count, waveform_out});
}

void UserViewLayer::take_waveform(std::vector<uint8_t> picture) {
  image = std::move(picture);
  width = WAVE_WIDTH;
  height = WAVE_HEIGHT;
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
