// The top states' screens.
#include "controller/draw_top.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "controller/menu.hpp"
#include "controller/state_controller.hpp"
#include "midi/leds.hpp"
#include "widget/gauge.hpp"
#include "widget/marquee.hpp"
#include "widget/text.hpp"

namespace controller {

namespace {

using display::Rect;
using display::TextGrid;
using widget::Align;

// LED layout identifiers of the top screens, apart from those of the running screens.
enum TopLayout : uint32_t {
  // The later enumerators count up from here, 0x101 through 0x105.
  CRASHED_LAYOUT = 0x100,
  SPLASH_LAYOUT,
  LAUNCHING_LAYOUT,
  POWER_MENU_LAYOUT,
  POWERING_DOWN_LAYOUT,
  VOLUME_LAYOUT,
};

const std::array<MenuItem, 5> POWER_MENU{
    {{"Launch Zorp"}, {"Power Down"}, {"Clear Graph"}, {"Reload Graph"}, {"MIDI Reset"}}};
const std::array<MenuItem, 2> STARTUP_MENU{{{"Load Initial"}, {"Load Empty"}}};

// The id goes to apply_screen together with the layout and the device's sender, which is how the
// LED state tells one screen's layout from another's.
void apply_layout(DeviceDisplay& device, uint32_t id, midi::LedLayout layout) {
  device.leds.apply_screen(id, layout, device.device_tx);
}

// The program's file name: the last component of its command, or the command itself.
std::string program_name(const std::string& cmd) {
  // For example, "/usr/bin/jackd" gives "jackd". A command ending in a separator has an empty
  // filename, so the command itself is shown.
  std::string name = std::filesystem::path(cmd).filename().string();
  return name.empty() ? cmd : name;
}

void draw_crashed(TextGrid& grid, const Session& session) {
  auto [title, body] = titled_layout(grid.area());
  widget::title(grid, title, "Crashed");
  // With no crashed program the first body row is blank, but the other two rows are still drawn.
  const std::string name = session.crashed_app ? program_name(session.crashed_app->name) : "";
  widget::paragraph(grid, body, {name, "please report", "then hit power"}, Align::Center);
}

void draw_popup(TextGrid& grid, const Popup& popup, uint64_t frame_count) {
  const auto width = std::size_t(grid.area().width);
  // animate_text receives the grid width and frame count, so the title and text are passed through
  // it on every frame.
  auto [title, body] = titled_layout(grid.area());
  widget::draw_line(
      grid, title,
      widget::Line(widget::animate_text(popup.title, width, frame_count), widget::TITLE_STYLE),
      Align::Center);
  widget::paragraph(grid, body, {"", widget::animate_text(popup.text, width, frame_count), ""},
                    Align::Center);
}

// The meters follow the peaks of the last cycle; `volume` is the volume byte.
void draw_volume(TextGrid& grid, std::array<float, 2>& meter_levels, const rt::Shared& shared,
                 uint8_t volume) {
  // Each peak is a separate relaxed load, so the two channels are not read together as one pair.
  const std::array<float, 2> peaks{shared.peak_left.load(std::memory_order_relaxed),
                                   shared.peak_right.load(std::memory_order_relaxed)};
  // meter_levels belongs to the device state and is updated in place, so the smoothing carries
  // over from frame to frame.
  for (std::size_t c = 0; c < 2; ++c) meter_levels[c] = smooth_meter(meter_levels[c], peaks[c]);
  const Rect area = grid.area();
  widget::title(grid, area.row(0), "Volume");
  widget::draw_line(grid, area.row(1), volume_percent(volume), Align::Center);
  widget::gauge(grid, area.row(2), meter_ratio(meter_levels[0]));
  widget::gauge(grid, area.row(3), meter_ratio(meter_levels[1]));
}

}  // namespace

// The meter rises at once to a higher peak and otherwise closes a quarter of the gap per call. For
// example, level 0.8 with peak 0 gives 0.6, then 0.45.
float smooth_meter(float level, float peak) {
  if (peak > level) return peak;
  return (3.0f * level + peak) / 4.0f;
}

double meter_ratio(float level) {
  // The floor of 0.001 (-60 dB) keeps log10 away from zero. -60..0 dB maps to 0..1, and levels
  // above 0 dB clamp to 1. For example, 0.1 is -20 dB, which gives a ratio of about 0.667.
  const float db = 20.0f * std::log10(std::max(level, 0.001f));
  return std::clamp((db + 60.0f) / 60.0f, 0.0f, 1.0f);
}

std::string volume_percent(uint8_t volume) {
  char text[16];
  // For example, 178 gives 69.80…, which prints as "69.8%", and 255 prints as "100.0%". The
  // longest text is six characters, well within the buffer.
  std::snprintf(text, sizeof text, "%.1f%%", double(float(volume) / 255.0f * 100.0f));
  return text;
}

// Drawing one frame can also raise SplashDone or PopupExpired into the state machine. The
// FrameOutputs fields that a state does not set keep their defaults.
FrameOutputs draw_frame(TextGrid& grid, uint64_t frame_count, StateController& state,
                        const TopState& top, const RenderMain& render_main,
                        std::chrono::steady_clock::time_point now) {
  FrameOutputs out;
  std::visit(
      [&](const auto& s) {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, top::Crashed>) {
          apply_layout(state.device(), CRASHED_LAYOUT, midi::LAYOUT_DARK);
          draw_crashed(grid, state.session());
        } else if constexpr (std::is_same_v<S, top::Splash>) {
          apply_layout(state.device(), SPLASH_LAYOUT, midi::LAYOUT_BACK_LIT);
          // With full capabilities the caller is told to draw the splash, and SplashDone is raised
          // once frame_count reaches SPLASH_FRAMES. With reduced capabilities the text is drawn
          // and this branch never raises SplashDone.
          if (state.session().full_capabilities) {
            out.splash = true;
            if (frame_count >= SPLASH_FRAMES) state.handle_event(ev::SplashDone{});
          } else {
            widget::paragraph(grid, grid.area(),
                              {"VORN", "Zorp Kestrel", "REDUCED", "CAPABILITIES"}, Align::Center);
          }
        } else if constexpr (std::is_same_v<S, top::Launching>) {
          apply_layout(state.device(), LAUNCHING_LAYOUT, midi::LAYOUT_DARK);
          widget::draw_line(grid, grid.area().row(0), "Launching Zorp", Align::Center);
        } else if constexpr (std::is_same_v<S, top::Running>) {
          // The initial load is requested on every Running frame until initial_sent is set.
          out.load_initial = state.session().load_initial && !state.session().initial_sent;
          // With no render_main nothing is drawn, and screen and user_view keep their defaults.
          if (render_main) {
            RenderResult shown = render_main(grid, frame_count);
            out.screen = shown.screen;
            out.user_view = shown.user_view;
          }
        } else if constexpr (std::is_same_v<S, top::Popup>) {
          // PopupExpired is raised, but the popup is still drawn for this frame.
          if (state.device().popup.until < now) state.handle_event(ev::PopupExpired{});
          draw_popup(grid, state.device().popup, frame_count);
        } else if constexpr (std::is_same_v<S, top::PowerMenu>) {
          apply_layout(state.device(), POWER_MENU_LAYOUT,
                       state.session().crashed_app ? midi::LAYOUT_DARK : midi::LAYOUT_BACK_LIT);
          render_menu(grid, grid.area(), "Power", POWER_MENU, s.selection, std::nullopt,
                      frame_count);
          out.screen = ShownScreen{Screen::Power};
        } else if constexpr (std::is_same_v<S, top::PoweringDown>) {
          apply_layout(state.device(), POWERING_DOWN_LAYOUT, midi::LAYOUT_DARK);
          widget::draw_line(grid, grid.area().row(0), "Powering Down", Align::Center);
        } else if constexpr (std::is_same_v<S, top::StartupMenu>) {
          // The highlighted row sets load_initial on every frame: "Load Initial" sets it true and
          // "Load Empty" sets it false.
          if (s.selection == 0) state.session().load_initial = true;
          if (s.selection == 1) state.session().load_initial = false;
          render_menu(grid, grid.area(), "Startup", STARTUP_MENU, s.selection, std::nullopt,
                      frame_count);
        } else if constexpr (std::is_same_v<S, top::Volume>) {
          apply_layout(state.device(), VOLUME_LAYOUT, midi::LAYOUT_BACK_LIT);
          draw_volume(grid, state.device().meter_levels, state.shared(), state.config().volume);
          out.screen = ShownScreen{Screen::Volume};
        }
      },
      top);
  return out;
}

}  // namespace controller
