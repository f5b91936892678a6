// display_gallery: draws sample frames with the display's widgets and writes them as PNG
// pictures, to look at the font, the text styles and the widgets as the device shows them.
//
//   display_gallery <out dir> [--scale N]
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "display/bmp.hpp"
#include "display/primitives.hpp"
#include "display/rode_rizalay.hpp"
#include "display/splash.hpp"
#include "display/text_renderer.hpp"
#include "frame_png.hpp"
#include "widget/gauge.hpp"
#include "widget/list.hpp"
#include "widget/marquee.hpp"
#include "widget/scrollbar.hpp"
#include "widget/text.hpp"

namespace {

using display::Style;
using display::TextGrid;
using namespace widget;

// Draws a six-entry menu with a ">" marker on entry 4 ("Graphs"), which is also the list's
// selected entry. Entry 1 is struck through. The frame number is ignored.
void menu(TextGrid& grid, uint64_t) {
  std::vector<Line> items;
  const char* names[] = {"Device Params", "Device Data", "User Views",
                         "Param Views",   "Graphs",      "Graph Presets"};
  for (int i = 0; i < 6; ++i) {
    bool selected = i == 4;
    // Only entry 1 ("Device Data") gets the crossed-out style. Every other name uses the default
    // style.
    Style style = i == 1 ? Style{}.with(display::CROSSED_OUT) : Style{};
    items.push_back(Line({{selected ? ">" : " ", {}}, {" ", {}}, {names[i], style}}));
  }
  // selected = 4 must match the entry that carries the ">" marker, or the list would highlight a
  // different row than the marker points at.
  ListState state{.selected = 4};
  list(grid, grid.area(), items, state);
}

void status(TextGrid& grid, uint64_t) {
  // split_top(1) gives a one-row head for the title and leaves the rest as the body. The two
  // gauges then sit on body rows 0 and 1, which are grid rows 1 and 2.
  auto [head, body] = grid.area().split_top(1);
  title(grid, head, "Status");
  gauge(grid, body.row(0), 0.23, "Audio CPU:   23%");
  gauge(grid, body.row(1), 0.8, "Charge:    ↑ 80%");
}

void param_page(TextGrid& grid, uint64_t frame) {
  // Unlike the other screens, this one uses the frame counter, passing it with a width of 16 to
  // animate_text for both the title and the second row.
  title(grid, grid.area().row(0), animate_text("Reverb Params", 16, frame));
  draw_line(grid, grid.area().row(1), Line(animate_text("Feedback Pitch Shift", 16, frame)));
  gauge(grid, grid.area().row(2), 0.62, "+7.0 st");
  // The scrollbar covers content of length 3 at position 1. Its ends are drawn with '<' and '>'
  // and its thumb with '═'.
  horizontal_scrollbar(grid, grid.area().row(3), {.content_length = 3, .position = 1},
                       {.begin = U'<', .end = U'>', .thumb = U'═'});
}

void styles(TextGrid& grid, uint64_t) {
  draw_line(grid, grid.area().row(0), Line("Plain Bold", Style{}), Align::Left);
  // "Plain " is six characters long, so writing "Bold" at column 6 of row 0 restyles just the
  // second word as bold.
  grid.put_text(6, 0, "Bold", Style{}.with(display::BOLD));
  draw_line(grid, grid.area().row(1),
            Line({{"Under", Style{}.with(display::UNDERLINED)},
                  {" ", {}},
                  {"Crossed", Style{}.with(display::CROSSED_OUT)}}));
  draw_line(grid, grid.area().row(2), Line("Inverted row", Style::inverted()));
  // draw_line styles only the characters it writes. set_style then inverts the whole of row 2, so
  // the inverted band spans the full row width.
  grid.set_style(grid.area().row(2), Style::inverted());
  // The text mixes descenders with accented capitals, the glyphs whose rows font_table_gen moves
  // up, so their placement can be checked.
  paragraph(grid, grid.area().row(3), {{"gjpqy ÄÖÜ é ß"}}, Align::Center);
}

void glyphs(TextGrid& grid, uint64_t) {
  paragraph(grid, grid.area(),
            {{"ΑΒΓΔ αβγδ ЖЗИЙ"}, {"“quotes” – … ° ¿"}, {"↑↓←→ ═║╔╗ ■□●○"}, {"⠁⠃⠉⠙ ▁▂▃▄▅▆▇█"}},
            Align::Left);
}

void crash(TextGrid& grid, uint64_t) {
  auto [head, body] = grid.area().split_top(1);
  title(grid, head, "Crashed");
  paragraph(grid, body, {{"foo"}, {"please report"}, {"then hit power"}}, Align::Center);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: display_gallery <out dir> [--scale N]\n";
    return 2;
  }
  std::filesystem::path dir = argv[1];
  // The scale is read only when "--scale" is argv[2] and a value follows it. Otherwise it is 4. A
  // non-numeric value gives 0 from atoi, which write_frame_png rejects for every picture.
  int scale = (argc >= 4 && std::string(argv[2]) == "--scale") ? std::atoi(argv[3]) : 4;
  // Creates any missing parent directories as well. On failure std::filesystem throws rather than
  // returning.
  std::filesystem::create_directories(dir);

  using DrawFn = std::function<void(TextGrid&, uint64_t)>;
  const std::pair<const char*, DrawFn> screens[] = {
      {"menu", menu},     {"status", status}, {"param_page", param_page},
      {"styles", styles}, {"glyphs", glyphs}, {"crash", crash},
  };
  int failures = 0;
  // dir, scale and failures are captured by reference, so every picture goes to the same directory
  // and each failed write adds to one shared count.
  auto save = [&](const display::RodeRizalay& d, const std::string& name) {
    std::string err = tools::write_frame_png(d.pages(), (dir / (name + ".png")).string(), scale);
    // The comma operator makes both the message and the increment depend on the if. A failed
    // picture is reported and counted, and the loop goes on to the next one.
    if (!err.empty()) std::cerr << name << ": " << err << "\n", ++failures;
  };
  for (const auto& [name, draw] : screens) {
    // A fresh display and terminal are made for each screen, so no pixels from one picture carry
    // over into the next.
    display::RodeRizalay d;
    display::Terminal terminal;
    terminal.draw(d, draw);
    save(d, name);
  }

  display::RodeRizalay d;
  display::Terminal terminal;
  // The terminal draws an empty text screen first. The splash bitmap is then drawn over it at the
  // origin.
  terminal.draw(d, [](TextGrid&, uint64_t) {});
  display::draw_bitmap(d, display::splash_bitmap(), {0, 0});
  save(d, "splash");

  // A user-view style layer inverted over text.
  display::RodeRizalay x;
  // The new display x is drawn through the terminal left over from the splash, then overdrawn by
  // the block below.
  terminal.draw(x, crash);
  {
    // The Xnor mode lasts only until the block closes. The rectangle and the diagonal line are
    // drawn in that mode, so they combine with the crash text already drawn instead of simply
    // covering it.
    display::ScopedRenderMode mode(x, display::RenderMode::Xnor);
    display::fill_rect(x, {0, 16, 64, 48}, true);
    display::draw_line(x, {0, 63}, {127, 0}, true);
  }
  save(x, "xnor_layer");
  // Exits with 1 if any picture failed to write, after every picture has been attempted.
  return failures ? 1 : 0;
}
