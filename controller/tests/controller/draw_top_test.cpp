// Tests of the top states' screens, their LED layouts and the events only time raises.
#include "controller/draw_top.hpp"

#include <gtest/gtest.h>

#include "top_screens_fixture.hpp"

namespace controller {
namespace {

using Clock = std::chrono::steady_clock;

// The fixture pairs a text grid with the StateFixture state; render_main is what the Running state
// draws inside, and a test sets it when it needs the inner screen.
struct DrawTopTest : ::testing::Test, StateFixture {
  display::TextGrid grid;
  RenderMain render_main;

  // Clears the grid so each frame starts blank, and passes the top state as it stands before the
  // frame, since draw_frame may move the machine on, as the splash's last frame does.
  FrameOutputs draw(uint64_t frame_count = 0, Clock::time_point now = Clock::now()) {
    grid.clear();
    const TopState top = state->machines().top_machine.state;
    return draw_frame(grid, frame_count, *state, top, render_main, now);
  }
  // The row's text without the padding around it.
  std::string row(int r) const {
    std::string text = grid.row_text(r);
    const auto first = text.find_first_not_of(' ');
    // An all-blank row yields an empty string.
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
  }
  std::vector<std::string> rows() const { return {row(0), row(1), row(2), row(3)}; }
};

using Rows = std::vector<std::string>;
const midi::Midi BACK_LIT{0xBF, 0x33, 0x7B};
const midi::Midi BACK_OFF{0xBF, 0x33, 0x00};

TEST_F(DrawTopTest, SplashShowsThePictureForEightySevenFrames) {
  // Frames 0 to SPLASH_FRAMES − 1 each draw the splash picture and keep the Splash state.
  for (uint64_t frame = 0; frame < SPLASH_FRAMES; ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_TRUE(draw(frame).splash);
    ASSERT_EQ(state->machines().top_machine.state, TopState(top::Splash{}));
  }
  EXPECT_TRUE(draw(SPLASH_FRAMES).splash);  // the frame that ends it still shows it
  EXPECT_EQ(state->machines().top_machine.state, TopState(top::Running{}));
  EXPECT_EQ(sent_to_device(), std::vector<midi::Midi>{BACK_LIT});  // once, on the first frame
}

TEST(DrawTopReduced, SplashNoticeWaitsForAButton) {
  StateFixture f(/*full_capabilities=*/false);
  display::TextGrid grid;
  // Without full capabilities no frame number, however late, ends the splash or shows the picture;
  // only a button press, Select here, moves on to Running.
  for (uint64_t frame : {0, 87, 5000}) {
    grid.clear();
    const FrameOutputs out =
        draw_frame(grid, frame, *f.state, f.state->machines().top_machine.state, {}, Clock::now());
    EXPECT_FALSE(out.splash);
  }
  EXPECT_EQ(f.state->machines().top_machine.state, TopState(top::Splash{}));
  EXPECT_EQ(grid.row_text(0), "      VORN      ");
  EXPECT_EQ(grid.row_text(1), "  Zorp Kestrel  ");
  EXPECT_EQ(grid.row_text(2), "    REDUCED     ");
  EXPECT_EQ(grid.row_text(3), "  CAPABILITIES  ");
  f.state->handle_event(ev::ButtonDown{Button::Select});
  EXPECT_EQ(f.state->machines().top_machine.state, TopState(top::Running{}));
}

TEST_F(DrawTopTest, CrashShowsTheProgramsFileName) {
  state->session().crashed_app = CrashedApp{"/usr/bin/foo", "exit status: 3"};
  state->machines().top_machine.state = top::Crashed{};
  EXPECT_FALSE(draw().screen);
  // Only the file name of the crashed program's path is shown.
  EXPECT_EQ(rows(), (Rows{"Crashed", "foo", "please report", "then hit power"}));
  EXPECT_TRUE(sent_to_device().empty());  // dark, and the Back LED is already off
}

TEST_F(DrawTopTest, NoticesAndMenus) {
  struct Case {
    TopState top;
    Rows rows;
    std::optional<Screen> screen;
  };
  // PowerMenu indices 2 and 4 both put the highlighted entry, marked "- ", on the last of the
  // three item rows with the entries before it above. StartupMenu 0 marks the first row, and only
  // the power menu reports a Screen.
  const Case cases[] = {
      {top::Launching{}, {"Launching Zorp", "", "", ""}, std::nullopt},
      {top::PoweringDown{}, {"Powering Down", "", "", ""}, std::nullopt},
      {top::PowerMenu{2}, {"Power", "Launch Zorp", "Power Down", "- Clear Graph"}, Screen::Power},
      {top::PowerMenu{4}, {"Power", "Clear Graph", "Reload Graph", "- MIDI Reset"}, Screen::Power},
      {top::StartupMenu{0}, {"Startup", "- Load Initial", "Load Empty", ""}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows[0]);
    state->machines().top_machine.state = c.top;
    const FrameOutputs out = draw();
    EXPECT_EQ(rows(), c.rows);
    EXPECT_EQ(out.screen ? std::optional(out.screen->screen) : std::nullopt, c.screen);
  }
}

TEST_F(DrawTopTest, PowerMenuLightsBackUntilACompanionCrashed) {
  state->machines().top_machine.state = top::PowerMenu{0};
  draw();
  EXPECT_EQ(sent_to_device(), std::vector<midi::Midi>{BACK_LIT});
  state->session().crashed_app = CrashedApp{"foo", 1};
  // Forgetting the sent layout makes the next frame send the Back LED again, and with a crashed
  // companion it is sent dark.
  state->device().leds.forget_layout();
  draw();
  EXPECT_EQ(sent_to_device(), std::vector<midi::Midi>{BACK_OFF});
}

TEST_F(DrawTopTest, StartupMenuHighlightChoosesTheInitialSet) {
  // Moving the highlight alone sets session().load_initial: entry 1 clears it and entry 0 sets it.
  state->machines().top_machine.state = top::StartupMenu{1};
  draw();
  EXPECT_FALSE(state->session().load_initial);
  state->machines().top_machine.state = top::StartupMenu{0};
  draw();
  EXPECT_TRUE(state->session().load_initial);
  EXPECT_TRUE(sent_to_device().empty());  // the menu keeps the LEDs as they were
}

TEST_F(DrawTopTest, PopupExpiresOnlyOnceItsDeadlineHasPassed) {
  const auto now = Clock::now();
  state->device().popup = Popup{"Preset Saved", "morning", now};
  state->machines().top_machine.state = top::Popup{};
  // The popup's time is its deadline. A frame at exactly that time keeps the popup, and one a
  // nanosecond later returns to Running.
  draw(0, now);
  EXPECT_EQ(state->machines().top_machine.state, TopState(top::Popup{}));
  EXPECT_EQ(rows(), (Rows{"Preset Saved", "", "morning", ""}));

  draw(1, now + std::chrono::nanoseconds(1));
  EXPECT_EQ(state->machines().top_machine.state, TopState(top::Running{}));
  EXPECT_EQ(rows(), (Rows{"Preset Saved", "", "morning", ""}));  // still drawn this frame
}

TEST_F(DrawTopTest, VolumeOverlayShowsPercentAndSmoothedMeters) {
  state->machines().top_machine.state = top::Volume{};
  shared->peak_left = 0.5f;
  shared->peak_right = 0.0f;
  // Peak 0.5 gives 90% on the left meter row and 0 gives 0%. The meter ratios below fit a scale
  // linear in log10 of the level from 0.001 to 1, where log10(0.5) ≈ −0.301 gives (3 − 0.301) / 3
  // ≈ 0.90.
  const FrameOutputs out = draw();
  ASSERT_TRUE(out.screen);
  EXPECT_EQ(out.screen->screen, Screen::Volume);
  EXPECT_EQ(row(0), "Volume");
  EXPECT_EQ(row(1), "69.8%");
  EXPECT_EQ(row(2), "90%");
  EXPECT_EQ(row(3), "0%");
  EXPECT_EQ(state->device().meter_levels[0], 0.5f);

  // With the peak gone, the stored level falls to three quarters of itself each frame: 0.5, then
  // 0.375, then 0.28125.
  shared->peak_left = 0.0f;
  draw();
  EXPECT_EQ(state->device().meter_levels[0], 0.375f);
  draw();
  EXPECT_EQ(state->device().meter_levels[0], 0.28125f);
}

TEST(VolumeOverlay, FormatsAndScales) {
  // The percent is the value out of 255 with one decimal, so 178 / 255 ≈ 69.8%.
  EXPECT_EQ(volume_percent(255), "100.0%");
  EXPECT_EQ(volume_percent(0), "0.0%");
  EXPECT_EQ(volume_percent(178), "69.8%");
  struct Case {
    float level;
    double ratio;
  };
  // Levels at or below 0.001 read 0 and levels at or above 1 read 1; 0.1, one decade below full,
  // reads 2/3.
  const Case cases[] = {{0.0f, 0.0}, {0.0005f, 0.0}, {0.001f, 0.0},
                        {1.0f, 1.0}, {4.0f, 1.0},    {0.1f, 2.0 / 3.0}};
  for (auto c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_NEAR(meter_ratio(c.level), c.ratio, 1e-6);
  }
  // A rise is taken at once, while a fall keeps three quarters of the shown level.
  EXPECT_EQ(smooth_meter(0.0f, 0.5f), 0.5f);
  EXPECT_EQ(smooth_meter(0.5f, 0.0f), 0.375f);
}

TEST_F(DrawTopTest, RunningAsksForTheInitialSetAndPassesTheScreenOn) {
  state->machines().top_machine.state = top::Running{};
  render_main = [](display::TextGrid& grid, uint64_t) {
    grid.put_text(0, 0, "inner", {});
    return RenderResult{ShownScreen{Screen::ParamViewDisplay, 1, 2}, 3};
  };
  FrameOutputs out = draw();
  // The first Running frame asks for the initial set, and once initial_sent is set it no longer
  // does. The inner renderer's screen and user view pass through to the frame's outputs.
  EXPECT_TRUE(out.load_initial);
  EXPECT_EQ(out.screen, (ShownScreen{Screen::ParamViewDisplay, 1, 2}));
  EXPECT_EQ(out.user_view, 3u);
  EXPECT_EQ(row(0), "inner");
  state->session().initial_sent = true;
  EXPECT_FALSE(draw().load_initial);
}

}  // namespace
}  // namespace controller
