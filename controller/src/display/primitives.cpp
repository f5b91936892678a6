// Lines and rectangles.
#include "display/primitives.hpp"

#include <cstdlib>

#include "display/rode_rizalay.hpp"

namespace display {

// From (0,0) to (3,1): dx = 3, dy = -1, err = 2. The steps give (1,0), then (2,1), then (3,1),
// where the loop stops. Ends off the display still step through; draw_pixel drops those pixels.
void draw_line(RodeRizalay& display, Point a, Point b, bool on) {
  // Integer error stepping over the longer axis; 64 bits so that far-off ends cannot overflow.
  int64_t x = a.x, y = a.y;
  int64_t dx = std::llabs(int64_t(b.x) - a.x), dy = -std::llabs(int64_t(b.y) - a.y);
  int64_t sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int64_t err = dx + dy;
  display.set_dirty(true);
  for (;;) {
    display.draw_pixel(int32_t(x), int32_t(y), on);
    if (x == b.x && y == b.y) return;
    int64_t e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
}

// The display is marked dirty even for an empty rectangle. The side columns skip both corners, so
// a rectangle of height 1 or 2 gets side rectangles of height -1 or 0, which fill_solid clips to
// nothing.
void draw_rect(RodeRizalay& display, Rect r, bool on) {
  display.set_dirty(true);
  if (r.empty()) return;
  display.fill_solid({r.x, r.y, r.width, 1}, on);
  if (r.height > 1) display.fill_solid({r.x, r.bottom() - 1, r.width, 1}, on);
  display.fill_solid({r.x, r.y + 1, 1, r.height - 2}, on);
  if (r.width > 1) display.fill_solid({r.right() - 1, r.y + 1, 1, r.height - 2}, on);
}

void fill_rect(RodeRizalay& display, Rect area, bool on) {
  display.fill_solid(area, on);
}

}  // namespace display
