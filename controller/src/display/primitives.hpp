// Clipped drawing primitives in one colour (lit or unlit) through the pixel writer.
#pragma once

#include "display/geometry.hpp"

namespace display {

class RodeRizalay;

// Every pixel of the straight line from a to b, both ends included.
void draw_line(RodeRizalay& display, Point a, Point b, bool on);
// The one-pixel border of the rectangle.
void draw_rect(RodeRizalay& display, Rect area, bool on);
// Every pixel of the rectangle.
void fill_rect(RodeRizalay& display, Rect area, bool on);

}  // namespace display
