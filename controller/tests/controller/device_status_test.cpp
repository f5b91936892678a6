// Tests of the device's status reply turning into controller events.
#include "controller/device_status.hpp"

#include <gtest/gtest.h>

#include "top_screens_fixture.hpp"

namespace controller {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(DeviceStatus, PowerButtonDuringSplashOpensStartupMenuAndAcknowledges) {
  StateFixture f;
  // The first reply arrives while the top state is still the splash. It leaves the startup menu
  // open with entry 0 highlighted, and the device command comes first, ahead of the plugged,
  // low-battery and charge values.
  handle_sysex(*f.state, Bytes{0x00, 0x21, 0x1D, 0x01, 0x01, 0x3A, 0x68, 0x4B});
  EXPECT_EQ(f.state->machines().top_machine.state, TopState(top::StartupMenu{0}));
  const std::vector<Cmd> want{cmd::DeviceCommand{2}, cmd::SetPlugged{true},
                              cmd::SetLowBattery{true}, cmd::SetCharge{75}};
  EXPECT_EQ(f.commands(), want);
}

TEST(DeviceStatus, PowerOffWinsAndPowersDownAtOnce) {
  StateFixture f;
  // With this body the machine goes straight to PoweringDown, and the message built by
  // midi::device_command(1) is sent to the device within the same call.
  handle_sysex(*f.state, Bytes{0x00, 0x21, 0x1D, 0x01, 0x01, 0x3A, 0x18});
  EXPECT_EQ(f.state->machines().top_machine.state, TopState(top::PoweringDown{}));
  const auto power_down = midi::device_command(1);
  EXPECT_EQ(f.sent_to_device(), (std::vector<midi::Midi>(power_down.begin(), power_down.end())));
  const std::vector<Cmd> want{cmd::DeviceCommand{5}, cmd::SetPlugged{false}};
  EXPECT_EQ(f.commands(), want);  // low battery unchanged, no charge byte
}

TEST(DeviceStatus, ReportsOtherBodiesAndIgnoresBareReplies) {
  StateFixture f;
  // Stderr is captured because a body that is not a status reply is only reported there, printed
  // as decimal bytes, so 0x7E shows as 126.
  testing::internal::CaptureStderr();
  // A status header with no body after it changes no state and queues no command.
  handle_sysex(*f.state, Bytes{0x00, 0x21, 0x1D, 0x01, 0x01, 0x3A});
  handle_sysex(*f.state, Bytes{0x7E, 0x00, 0x06, 0x02});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "unhandled sysex [126, 0, 6, 2]\n");
  EXPECT_TRUE(f.commands().empty());
  EXPECT_EQ(f.state->machines().top_machine.state, TopState(top::Splash{}));
}

}  // namespace
}  // namespace controller
