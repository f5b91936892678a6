// Change-only sending of button LED layouts and knob colours.
#include "midi/leds.hpp"

#include <algorithm>

namespace midi {

void LedCache::apply(LedLayout layout, DeviceTx& tx) {
  // Only the LEDs in the cache are visited, so layout entries for other Control Changes are never
  // sent. When a layout names a Control Change twice, its first entry wins.
  for (auto& [cc, current] : colours_) {
    const auto named =
        std::find_if(layout.begin(), layout.end(), [&](auto& e) { return e.first == cc; });
    const ZorpColor wanted = named == layout.end() ? LED_OFF : named->second;
    if (wanted == current) continue;
    current = wanted;
    tx.send(led_colour(cc, wanted));
  }
}

void KnobColours::send_changed(DeviceTx& tx) {
  for (int k = 0; k < KNOB_COUNT; ++k) {
    // The colour is recorded as sent before the send, so a dropped send is not retried until the
    // wanted colour changes.
    if (wanted[k] == sent[k]) continue;
    sent[k] = wanted[k];
    tx.send(knob_colour(k, wanted[k]));
  }
}

}  // namespace midi
