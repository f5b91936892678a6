// Tests of the change-only LED and knob colour sends.
#include "midi/leds.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace midi {
namespace {

// ring is declared before tx, so it is built first and tx can bind to it. sent() drains the ring,
// so each call returns only the records queued since the previous call.
struct LedsTest : ::testing::Test {
  std::unique_ptr<rt::MidiRing> ring = std::make_unique<rt::MidiRing>();
  DeviceTx tx{*ring};

  std::vector<Midi> sent() {
    std::vector<Midi> out;
    while (auto m = ring->pop()) out.push_back(*m);
    return out;
  }
};

// Screen ids handed to apply_screen; the two list screens share the back-lit layout.
constexpr uint32_t LIST_SCREEN = 7, OTHER_LIST_SCREEN = 8, MAIN_MENU = 2;

TEST_F(LedsTest, SendsBackLedOnlyWhenItsColourChanges) {
  LedCache leds;
  leds.apply_screen(MAIN_MENU, LAYOUT_DARK, tx);
  // A fresh cache already counts the back LED as dark, so a dark layout sends nothing.
  EXPECT_TRUE(sent().empty());

  leds.apply_screen(LIST_SCREEN, LAYOUT_BACK_LIT, tx);
  EXPECT_EQ(sent(), (std::vector<Midi>{{0xBF, 0x33, 0x7B}}));
  leds.apply_screen(LIST_SCREEN, LAYOUT_BACK_LIT, tx);
  // Repeating the layout, even on a different screen, sends nothing: the cache compares colours,
  // not screens.
  leds.apply_screen(OTHER_LIST_SCREEN, LAYOUT_BACK_LIT, tx);
  EXPECT_TRUE(sent().empty());

  leds.apply_screen(MAIN_MENU, LAYOUT_DARK, tx);
  // Going back to dark sends one record with colour 0.
  EXPECT_EQ(sent(), (std::vector<Midi>{{0xBF, 0x33, 0x00}}));
}

TEST_F(LedsTest, ResendsAfterReset) {
  LedCache leds;
  leds.apply_screen(LIST_SCREEN, LAYOUT_BACK_LIT, tx);
  sent();
  // reset forgets what was sent, so the same back-lit layout goes out again.
  leds.reset();
  leds.apply_screen(LIST_SCREEN, LAYOUT_BACK_LIT, tx);
  EXPECT_EQ(sent(), (std::vector<Midi>{{0xBF, 0x33, 0x7B}}));

  leds.reset();
  // After reset the cache is back to its dark start, so dark still sends nothing.
  leds.apply_screen(MAIN_MENU, LAYOUT_DARK, tx);
  EXPECT_TRUE(sent().empty());
}

TEST_F(LedsTest, IgnoresUnmanagedLeds) {
  LedCache leds;
  const std::pair<uint8_t, ZorpColor> layout[] = {{3, 100}, {CC_BACK, 5}};
  // LED 3 is not managed: it is neither sent nor cached, which leaves one entry in colours().
  leds.apply(layout, tx);
  EXPECT_EQ(sent(), (std::vector<Midi>{{0xBF, 0x33, 0x05}}));
  EXPECT_EQ(leds.colours().size(), 1u);
}

TEST_F(LedsTest, SendsEveryKnobOnceThenOnlyChanges) {
  KnobColours knobs;
  knobs.send_changed(tx);
  // Eight knobs with six records each gives 48 records.
  EXPECT_EQ(sent().size(), 8u * 6u);  // all start white-as-sent, all want black
  knobs.send_changed(tx);
  EXPECT_TRUE(sent().empty());

  knobs.wanted[3] = {0, 128, 255};
  // Changing one knob sends just that knob's six records; three of them are checked byte for byte.
  knobs.send_changed(tx);
  auto records = sent();
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(records[2], (Midi{0x3B, 0x10, 74}));
  EXPECT_EQ(records[3], (Midi{0x01, 0x00, 0x00}));
  EXPECT_EQ(records[4], (Midi{0x01, 0x7F, 0x01}));

  // After forget_sent only knob 3, which wants a non-black colour, resends: 1 × 6 records.
  knobs.forget_sent();
  knobs.send_changed(tx);
  EXPECT_EQ(sent().size(), 6u);  // only the knob that wants a colour
}

}  // namespace
}  // namespace midi
