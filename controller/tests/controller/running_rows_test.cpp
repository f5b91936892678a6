// The rows and labels of the running screens.
#include "controller/running_rows.hpp"

#include <gtest/gtest.h>

#include "top_screens_fixture.hpp"

namespace controller {
namespace {

// With a default context, every row that needs loaded content is crossed out. Graph Presets,
// Transport, Status and About stay open because they need nothing loaded.
TEST(MainMenuItems, CrossesOutWhatTheContextLacks) {
  const auto empty = main_menu_items(CommonContext{});
  const char* names[] = {"Device Params", "Device Data", "User Views", "Param Views", "Graphs",
                         "Graph Presets", "Patchers",    "Transport",  "Status",      "About"};
  // Each flag pairs with the name at the same index, so both arrays must follow the menu's order
  // for all MAIN_MENU_ROWS entries.
  const bool crossed[] = {true, true, true, true, true, false, true, false, false, false};
  for (std::size_t i = 0; i < MAIN_MENU_ROWS; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(empty[i].text, names[i]);
    EXPECT_EQ(empty[i].crossed_out, crossed[i]);
  }

  // One of everything clears every cross. The prefix then shows how many user views or param views
  // exist: with one, Select opens its display directly ('-'); with two, it opens a list ('>').
  CommonContext full;
  full.instance_counts = {{InstanceListKind::Params, 1}, {InstanceListKind::Data, 1}};
  full.user_view_count = 1;
  full.view_pages = {1};
  full.set_count = 1;
  full.patcher_count = 1;
  for (const MenuItem& item : main_menu_items(full)) EXPECT_FALSE(item.crossed_out) << item.text;
  EXPECT_EQ(main_menu_items(full)[2].prefix, '-');
  EXPECT_EQ(main_menu_items(full)[3].prefix, '-');
  full.user_view_count = 2;
  // view_pages holds one entry per view, so {1, 2} means two views, not two pages.
  full.view_pages = {1, 2};
  EXPECT_EQ(main_menu_items(full)[2].prefix, '>');
  EXPECT_EQ(main_menu_items(full)[3].prefix, '>');
}

// Save stays usable without presets because it makes one. Save acts in place ('-'), while every
// other row opens a preset list ('>').
TEST(GraphPresetItems, LeaveOnlySaveWithoutPresets) {
  const auto none = graph_preset_items(0);
  const auto some = graph_preset_items(2);
  for (std::size_t i = 0; i < GRAPH_PRESET_ROWS; ++i) {
    SCOPED_TRACE(none[i].text);
    EXPECT_EQ(none[i].crossed_out, none[i].text != "Save");
    EXPECT_FALSE(some[i].crossed_out);
    EXPECT_EQ(none[i].prefix, none[i].text == "Save" ? '-' : '>');
  }
}

TEST(TransportItems, ShowTempoStateLocationSignatureAndSync) {
  StateFixture f;
  StateController& s = *f.state;
  s.transport().bpm = 120.0f;
  s.transport().jack_rolling = false;
  s.transport().bar = 3;
  s.transport().beat = 1;
  s.transport().beat_fraction = 0.5;
  s.transport().time_signature = {4.0f, 4.0f};
  s.transport().sync = false;
  const auto items = transport_items(s.transport());
  // Only the tempo row leads to another screen ('>'). The time signature row is marked 'x' because
  // Select does nothing there. Loc joins bar and beat plus fraction: bar 3, beat 1 and 0.5 give
  // "3:1.50".
  const std::pair<const char*, char> expected[] = {{"BPM: 120.0", '>'},
                                                   {"State: Paused", '-'},
                                                   {"Loc: 3:1.50", '-'},
                                                   {"TimeSig: 4/4", 'x'},
                                                   {"Sync: Off", '-'}};
  for (std::size_t i = 0; i < TRANSPORT_ROWS; ++i) {
    EXPECT_EQ(items[i].text, expected[i].first);
    EXPECT_EQ(items[i].prefix, expected[i].second);
  }
  s.transport().jack_rolling = true;
  s.transport().sync = true;
  // A fractional numerator keeps its decimal and a whole denominator drops it, so the result is
  // "6.5/8".
  s.transport().time_signature = {6.5f, 8.0f};
  EXPECT_EQ(transport_items(s.transport())[1].text, "State: Running");
  EXPECT_EQ(transport_items(s.transport())[3].text, "TimeSig: 6.5/8");
  EXPECT_EQ(transport_items(s.transport())[4].text, "Sync: On");
}

// Figures are padded so they end in the same column: 150.4 rounds to "150" and 22.5 to " 23". A
// single-digit charge of 5 gets two spaces, and the low flag puts "LOW" in the padding before the
// arrow.
TEST(StatusLabels, AlignTheFiguresInThreeColumns) {
  EXPECT_EQ(cpu_label(150.4), "Audio CPU:  150%");
  EXPECT_EQ(cpu_label(22.5), "Audio CPU:   23%");
  EXPECT_EQ(charge_label(80, 1, false), "Charge:    ↑ 80%");
  EXPECT_EQ(charge_label(80, 2, false), "Charge:    ↓ 80%");
  EXPECT_EQ(charge_label(5, 0, true), "Charge: LOW↓  5%");
  EXPECT_EQ(tempo_label(100.0f), "100.0 BPM");
}

}  // namespace
}  // namespace controller
