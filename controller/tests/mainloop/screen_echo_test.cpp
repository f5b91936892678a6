// Tests of the screen announcement rule and its OSC message.
#include "main/loop/screen_echo.hpp"

#include <gtest/gtest.h>

#include "main/osc/osc_socket.hpp"

namespace app {
namespace {

using controller::Screen;
using controller::ShownScreen;

// should_echo answers true when nothing was announced yet, when the screen differs, or when an
// argument the screen sends changes. For DeviceDataDisplay, a one-argument screen, a change in the
// second word (1,0 to 1,5) announces nothing.
TEST(ScreenEcho, AnnouncesNewScreensAndChangedArguments) {
  struct Case {
    const char* name;
    // The screen announced before; nullopt means none has been announced yet.
    std::optional<ShownScreen> last;
    ShownScreen shown;
    bool echo;
  };
  const Case cases[] = {
      {"first screen", std::nullopt, {Screen::Main}, true},
      {"same screen", ShownScreen{Screen::Main}, {Screen::Main}, false},
      {"other screen", ShownScreen{Screen::Main}, {Screen::About}, true},
      {"page change",
       ShownScreen{Screen::DeviceParamDisplay, 1, 0},
       {Screen::DeviceParamDisplay, 1, 1},
       true},
      {"instance change",
       ShownScreen{Screen::DeviceParamDisplay, 1, 0},
       {Screen::DeviceParamDisplay, 2, 0},
       true},
      {"same page",
       ShownScreen{Screen::ParamViewDisplay, 1, 2},
       {Screen::ParamViewDisplay, 1, 2},
       false},
      {"data load",
       ShownScreen{Screen::DeviceDataLoad, 0, 1},
       {Screen::DeviceDataLoad, 0, 2},
       true},
      {"second word of a one-argument screen",
       ShownScreen{Screen::DeviceDataDisplay, 1, 0},
       {Screen::DeviceDataDisplay, 1, 5},
       false},
      {"user view change",
       ShownScreen{Screen::UserViewDisplay, 0, 0},
       {Screen::UserViewDisplay, 1, 0},
       true},
  };
  for (const auto& c : cases) {
    // The cases share one EXPECT, so the trace names the case that failed.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(should_echo(c.last, c.shown), c.echo);
  }
}

// show_message sends only the arguments a screen carries. Power sends none though it holds 7 and
// 7, DeviceParamDisplay sends both, and UserViewDisplay sends only its first.
TEST(ScreenEcho, SendsTheScreensAddressWithItsIntegerArguments) {
  struct Case {
    ShownScreen shown;
    const char* address;
    std::vector<int32_t> args;
  };
  const Case cases[] = {
      {{Screen::Power, 7, 7}, "/vornctl/show/power", {}},
      {{Screen::DeviceParamDisplay, 3, 1}, "/vornctl/show/device/param/display", {3, 1}},
      {{Screen::UserViewDisplay, 2, 9}, "/vornctl/show/userview/display", {2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const std::vector<char> packet = show_message(c.shown);
    // Decoding the packet back checks that it parses and holds exactly one message.
    auto messages = decode_osc_packet(packet);
    ASSERT_TRUE(messages && messages->size() == 1);
    const auto& m = messages->front();
    EXPECT_STREQ(m.AddressPattern(), c.address);
    std::vector<int32_t> args;
    // Every argument is read as an int32, so a float or any other type here would not compare as
    // expected.
    for (auto a = m.ArgumentsBegin(); a != m.ArgumentsEnd(); ++a) args.push_back(a->AsInt32());
    EXPECT_EQ(args, c.args);
  }
}

}  // namespace
}  // namespace app
