// What the device's LEDs are known to show, so that only changes are sent: the button LED
// cache with its layouts, and the colours of the eight parameter knobs.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <utility>

#include "midi/device_protocol.hpp"
#include "midi/device_tx.hpp"

namespace midi {

// A layout names the colour of some button LEDs (by Control Change number); a managed LED it
// does not name is off.
using LedLayout = std::span<const std::pair<uint8_t, ZorpColor>>;
inline constexpr std::array<std::pair<uint8_t, ZorpColor>, 1> LAYOUT_BACK_LIT{
    {{CC_BACK, LED_BACK_LIT}}};
inline constexpr LedLayout LAYOUT_DARK{};

// The button LEDs the controller manages (only Back's) with the colour last sent to each, and
// the identifier of the screen layout applied last (0: none known).
class LedCache {
 public:
  // Sends (BF cc colour) for each managed LED whose colour the layout changes, and records it.
  // LEDs the layout names but the cache does not manage are not sent.
  void apply(LedLayout layout, DeviceTx& tx);
  // A screen about to draw: applies its layout unless its identifier (non-zero, one per
  // screen) was the last one applied.
  void apply_screen(uint32_t layout_id, LedLayout layout, DeviceTx& tx) {
    if (layout_id_ == layout_id) return;
    apply(layout, tx);
    layout_id_ = layout_id;
  }
  // The next screen applies its layout again.
  void forget_layout() { layout_id_ = 0; }
  // Forgets what the device shows: every managed LED counts as off, no layout as applied.
  void reset() {
    colours_ = {{CC_BACK, LED_OFF}};
    layout_id_ = 0;
  }
  const std::unordered_map<uint8_t, ZorpColor>& colours() const { return colours_; }
  uint32_t layout_id() const { return layout_id_; }

 private:
  std::unordered_map<uint8_t, ZorpColor> colours_{{CC_BACK, LED_OFF}};
  uint32_t layout_id_ = 0;
};

// The eight knob LEDs: what each should show this frame and what was last sent. The sent
// table starts at white so that every knob goes out once after start.
struct KnobColours {
  std::array<Rgb, KNOB_COUNT> wanted{};
  std::array<Rgb, KNOB_COUNT> sent = filled(Rgb{255, 255, 255});

  // Sends the colour message of every knob whose wanted colour differs from the sent one,
  // knobs 0 to 7, and records it as sent (also when the send was dropped).
  void send_changed(DeviceTx& tx);
  // Forgets what was sent, so every knob whose wanted colour is not black goes out again.
  void forget_sent() { sent = filled(Rgb{}); }

 private:
  static constexpr std::array<Rgb, KNOB_COUNT> filled(Rgb c) {
    std::array<Rgb, KNOB_COUNT> a{};
    a.fill(c);
    return a;
  }
};

}  // namespace midi
