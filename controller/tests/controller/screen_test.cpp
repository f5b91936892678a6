// The screen table: each screen's address leads back to it.
#include "controller/screen.hpp"

#include <gtest/gtest.h>

#include <string>

namespace controller {
namespace {

// Each SCREENS entry must sit at the index of its own Screen value, and its address must map back
// to that screen. An address missing from the table gives nullopt.
TEST(Screens, AddressesLeadBackToTheirScreens) {
  for (std::size_t i = 0; i < SCREEN_COUNT; ++i) {
    const ScreenInfo& info = SCREENS[i];
    SCOPED_TRACE(std::string(info.address));
    EXPECT_EQ(static_cast<std::size_t>(info.screen), i);
    EXPECT_EQ(screen_from_address(info.address), info.screen);
  }
  EXPECT_EQ(screen_from_address("/vornctl/show/graph"), std::nullopt);
  // Spot checks of one argument count and one address.
  EXPECT_EQ(screen_info(Screen::DeviceDataLoad).arg_count, 2);
  EXPECT_EQ(screen_info(Screen::UserViewDisplay).address, "/vornctl/show/userview/display");
}

}  // namespace
}  // namespace controller
