// Screen announcement rules and encoding.
#include "main/loop/screen_echo.hpp"

#include "util/osc_packet.hpp"

namespace app {

using controller::Screen;
using controller::ShownScreen;

// Only the arguments the screen declares are compared. A repeated screen with no arguments is
// never announced, and on a one-argument screen a change of arg1 alone, say 1 to 2 with arg0 at 3,
// gives false.
bool should_echo(const std::optional<ShownScreen>& last, const ShownScreen& shown) {
  if (!last || last->screen != shown.screen) return true;
  switch (controller::screen_info(shown.screen).arg_count) {
    case 2:
      return last->arg0 != shown.arg0 || last->arg1 != shown.arg1;
    case 1:
      return last->arg0 != shown.arg0;
    default:
      return false;
  }
}

// Arguments beyond arg_count are left out, and each argument sent is narrowed to int32_t.
std::vector<char> show_message(const ShownScreen& shown) {
  const auto& info = controller::screen_info(shown.screen);
  std::vector<util::OscOutArg> args;
  if (info.arg_count >= 1) args.emplace_back(int32_t(shown.arg0));
  if (info.arg_count >= 2) args.emplace_back(int32_t(shown.arg1));
  return util::osc_packet(info.address, args);
}

}  // namespace app
