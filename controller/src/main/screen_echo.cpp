// Screen announcement rules and encoding.
#include "main/screen_echo.hpp"

#include <oscpack/osc/OscOutboundPacketStream.h>

#include <array>
#include <string>

namespace app {

using controller::Screen;
using controller::ShownScreen;

// An echo is due when nothing was shown yet or the screen changed. For the same screen, only as
// many arguments as its screen_info counts are compared, so a screen without arguments is never
// echoed twice in a row.
bool should_echo(const std::optional<ShownScreen>& last, const ShownScreen& shown) {
  if (!last || last->screen != shown.screen) return true;
  switch (controller::screen_info(shown.screen).arg_count) {
    case 2: return last->arg0 != shown.arg0 || last->arg1 != shown.arg1;
    case 1: return last->arg0 != shown.arg0;
    default: return false;
  }
}

// Encodes one OSC message into a fixed 128-byte buffer: the screen's address, then arg_count int32
// arguments (two at most), and returns only the bytes used.
std::vector<char> show_message(const ShownScreen& shown) {
  const auto& info = controller::screen_info(shown.screen);
  std::array<char, 128> buffer;
  osc::OutboundPacketStream out(buffer.data(), buffer.size());
  out << osc::BeginMessage(std::string(info.address).c_str());
  if (info.arg_count >= 1) out << osc::int32(shown.arg0);
  if (info.arg_count >= 2) out << osc::int32(shown.arg1);
  out << osc::EndMessage;
  return {out.Data(), out.Data() + out.Size()};
}

}  // namespace app
