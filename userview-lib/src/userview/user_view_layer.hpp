// One layer of a user view: where its picture comes from (a shared-memory object holding an
// image or a waveform), the last picture read, and how it is drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "userview/canvas.hpp"
#include "userview/layer_type.hpp"
#include "userview/shared_memory.hpp"
#include "userview/waveform.hpp"

namespace userview {

// Image objects: a 32-byte header, then pixels.
inline constexpr std::size_t IMAGE_HEADER_SIZE = 32;

struct UserViewLayer {
  std::string key;  // dataref_key of its data reference
  // The part of the last picture that falls on the 128 x 64 display, in one-bit rows of
  // (width + 7) / 8 bytes (at most 17 x 64 bytes, however large the producer's header says
  // the picture is); x, y, width and height are that part's place and size.
  std::vector<uint8_t> image;
  std::optional<std::string> shm_name;
  std::optional<SharedMemory> shm;  // open object, kept between frames
  // The waveform read handed to a reader and not yet taken in; while it is out no other read
  // of this layer starts, so redraw requests meanwhile make one read after it.
  std::shared_ptr<PendingWaveform> waveform_out;
  LayerKind kind = LayerKind::Image;
  uint64_t sample_count = 0;
  uint64_t second_number = 0;
  int32_t x = 0, y = 0;  // top-left corner on the display
  uint32_t width = 0, height = 0;
  std::optional<std::string> paramview;
  bool dirty = true;  // the shared memory is to be looked at
  bool hidden = false;
  bool xor_ = false;  // invert the frame where lit instead of adding
  bool light = true;  // the layer colour is light (not used in drawing)
  int8_t z = 0;       // drawing order, ascending

  // Takes kind and numbers from shm_name (an image without one).
  void set_type_from_name();
  // Reads the shared memory when dirty: a new image when the producer flagged one, or the
  // waveform (after which the layer is clean until marked dirty again). With a reader the
  // waveform is handed to it and its picture taken in on a later call.
  void refresh(WaveformReader* reader = nullptr);
  // Draws the last picture read, adding its lit pixels, or inverting under them with xor_.
  void draw(Canvas& canvas) const;

 private:
  void read_image(const SharedMemory& object, uint64_t size);
  void read_waveform(WaveformReader* reader);
  void take_waveform(std::vector<uint8_t> picture);
};

}  // namespace userview
