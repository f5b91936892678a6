// The 128 x 64 one-bit display as the controller draws it: the wire frame, a blend mode and the
// one pixel writer every drawing operation goes through.
//
// Drawing API for screens, bottom to top:
//   RodeRizalay      this file: draw_pixel / draw_pixels / fill_solid / fill_contiguous / clear,
//                    the render mode (ScopedRenderMode) and the frame for the display port.
//   primitives.hpp   clipped lines, rectangle outlines and filled rectangles.
//   image.hpp        one-bit images (rows of bytes, leftmost pixel in the top bit) at signed
//                    positions, clipped at the edges.
//   bmp.hpp          one-bit BMP files decoded into images; splash.hpp holds SPLASH_BMP.
//   text_grid.hpp    the 16 x 4 grid of 8 x 16 text cells; text_renderer.hpp's Terminal turns
//                    one grid per frame into pixels. Widgets (widget/) draw into the grid.
//
// Pixel (x, y) is bit y % 8 of pixel byte x + 128 * (y / 8), i.e. frame byte 8 + that index;
// 1 is lit. Pixels outside 0..127 x 0..63 are dropped silently; no drawing can fail.
#pragma once

#include <cstdint>
#include <span>

#include "display/blend.hpp"
#include "display/draw_command.hpp"
#include "display/geometry.hpp"

namespace display {

inline constexpr int32_t WIDTH = 128;
inline constexpr int32_t HEIGHT = 64;

struct Pixel {
  Point point;
  bool on = false;
};

class RodeRizalay {
 public:
  // The tag followed by 1024 zero bytes (all pixels off), render mode Set, dirty.
  RodeRizalay();

  static constexpr Rect bounds() { return {0, 0, WIDTH, HEIGHT}; }

  // The pixel writer: marks the display dirty, drops pixels outside, and replaces the page byte
  // by the blend of the current render mode. No allocation; one table call per pixel.
  void draw_pixel(int32_t x, int32_t y, bool on) {
    dirty_ = true;
    if (uint32_t(x) >= uint32_t(WIDTH) || uint32_t(y) >= uint32_t(HEIGHT)) return;
    uint8_t& byte = frame_[FRAME_TAG_SIZE + x + WIDTH * (y >> 3)];
    byte = blend_(on, uint8_t(1u << (y & 7)), byte);
  }
  void draw_pixel(Point p, bool on) { draw_pixel(p.x, p.y, on); }

  // Each pixel in order.
  void draw_pixels(std::span<const Pixel> pixels);

  // Visits the rectangle row by row from the top, each row from the left, giving each point the
  // next colour of [first, last); points off the display still take their colour. Stops when
  // the colours run out.
  template <class It, class End>
  void fill_contiguous(Rect area, It first, End last) {
    dirty_ = true;
    for (int32_t y = area.y; y < area.bottom(); ++y)
      for (int32_t x = area.x; x < area.right(); ++x) {
        if (first == last) return;
        draw_pixel(x, y, bool(*first));
        ++first;
      }
  }
  void fill_solid(Rect area, bool on);
  void clear(bool on) { fill_solid(bounds(), on); }

  // Lit state of one pixel; false outside.
  bool pixel(int32_t x, int32_t y) const;

  RenderMode render_mode() const { return mode_; }
  void set_render_mode(RenderMode mode);

  bool dirty() const { return dirty_; }
  void set_dirty(bool dirty) { dirty_ = dirty; }

  // The whole frame in wire form ("RODERIZA" and the page buffer), ready for the display port.
  const DrawCommand& frame() const { return frame_; }
  std::span<const uint8_t, PAGE_BUFFER_SIZE> pages() const {
    return std::span<const uint8_t, PAGE_BUFFER_SIZE>(frame_.data() + FRAME_TAG_SIZE,
                                                      PAGE_BUFFER_SIZE);
  }

 private:
  DrawCommand frame_{};
  RenderMode mode_ = RenderMode::Set;
  BlendFn blend_ = render_set;
  bool dirty_ = true;
};

// Sets a render mode for the life of the object and puts the previous one back.
class ScopedRenderMode {
 public:
  ScopedRenderMode(RodeRizalay& display, RenderMode mode)
      : display_(display), previous_(display.render_mode()) {
    display_.set_render_mode(mode);
  }
  ~ScopedRenderMode() { display_.set_render_mode(previous_); }
  ScopedRenderMode(const ScopedRenderMode&) = delete;
  ScopedRenderMode& operator=(const ScopedRenderMode&) = delete;

 private:
  RodeRizalay& display_;
  RenderMode previous_;
};

}  // namespace display
