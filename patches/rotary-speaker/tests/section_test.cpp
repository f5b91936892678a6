// What the rotary's sections share: a signal monitor's "mode" and "sig" messages reach the
// monitor of their box id and no other.
#include "section.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "drive_section.hpp"
#include "flanging_section.hpp"
#include "lfo_section.hpp"
#include "phasing_section.hpp"
#include "rotation_section.hpp"
#include "section_rig.hpp"

namespace rotary_test {
namespace {

using VORN::MessageTag;
using namespace VORN::rotary;

// For each monitor id a fresh section gets "mode" and "sig"; only that monitor may change, then a
// list "sig" takes effect, a list "mode" does not, and an unknown id finds no monitor.
template <class S>
void expect_monitors_routed(const std::vector<MessageTag>& monitors) {
  const MessageTag mode = VORN::sdbm("mode"), sig = VORN::sdbm("sig");
  for (MessageTag id : monitors) {
    SCOPED_TRACE(id);
    SectionRig<S> rig;
    S& s = rig.section;
    ASSERT_NE(s.monitor_of(id), nullptr);
    std::vector<ops::SignalMonitor> before;
    // Copies taken before any message, to tell later whether the other monitors kept their mode
    // and generator.
    for (MessageTag other : monitors) before.push_back(*s.monitor_of(other));
    // "mode" 1 gives output mode 0, 2 output mode 1: the one the monitor is not in.
    const int flipped = 1 - s.monitor_of(id)->mode;
    // The value is flipped + 1, i.e. 1 or 2, the message form of output modes 0 and 1.
    s.processNumMessage(mode, id, 0, flipped + 1);
    s.processNumMessage(sig, id, 0, 0.25);
    for (std::size_t k = 0; k < monitors.size(); ++k) {
      SCOPED_TRACE(monitors[k]);
      const bool addressed = monitors[k] == id;
      EXPECT_EQ(s.monitor_of(monitors[k])->mode, addressed ? flipped : before[k].mode);
      EXPECT_EQ(s.monitor_of(monitors[k])->generator, addressed ? 0.25 : before[k].generator);
    }
    // A "sig" list sets the generator to its first value; the 9.0 after it does not show in the
    // generator.
    s.processListMessage(sig, id, 0, VORN::list(0.5, 9.0));
    EXPECT_EQ(s.monitor_of(id)->generator, 0.5);
    // The generator stays at 0.5, so a list "mode" must not be taken as a "sig".
    s.processListMessage(mode, id, 0, VORN::list(0.75));  // only "sig" comes as a list
    EXPECT_EQ(s.monitor_of(id)->generator, 0.5);
  }
  // A temporary rig shows that an id naming no box yields a null monitor.
  EXPECT_EQ(SectionRig<S>().section.monitor_of(VORN::sdbm("no such box")), nullptr);
}

// Four sections with one to three monitors each; each id is checked against its section's other
// monitors.
TEST(RotarySection, RoutesModeAndSigToTheMonitorOfTheirBox) {
  expect_monitors_routed<VORNSubpatcher_1071>(
      {FlangingLowNames::GAIN_MONITOR, FlangingLowNames::DELAY_MONITOR});
  expect_monitors_routed<VORNSubpatcher_1077>(
      {PhasingHighNames::GAIN_MONITOR, PhasingHighNames::SWEEP_MONITOR});
  expect_monitors_routed<VORNSubpatcher_1066>(
      {DriveLowNames::MONITOR_10, DriveLowNames::MONITOR_11, DriveLowNames::MONITOR_19});
  expect_monitors_routed<VORNSubpatcher_1076>({RotationHighNames::GAIN_MONITOR});
}

// LFO~ outputs its two bands' phases as signals and takes none in; each phasing, flanging and
// rotation section takes one phase in, and DriveLow~ neither takes nor gives one.
TEST(RotarySection, CountsTheRotorPhasesAsSignalParameters) {
  struct Case {
    const char* name;
    std::unique_ptr<VORN::PatcherInterface> section;
    VORN::Index in, out;
  };
  const Case cases[] = {
      {"LFO~", std::make_unique<VORNSubpatcher_1067>(), 0, 2},
      {"PhasingLow~", std::make_unique<VORNSubpatcher_1073>(), 1, 0},
      {"FlangingLow~", std::make_unique<VORNSubpatcher_1071>(), 1, 0},
      {"RotationLow~", std::make_unique<VORNSubpatcher_1072>(), 1, 0},
      {"PhasingHigh~", std::make_unique<VORNSubpatcher_1077>(), 1, 0},
      {"FlangingHigh~", std::make_unique<VORNSubpatcher_1075>(), 1, 0},
      {"RotationHigh~", std::make_unique<VORNSubpatcher_1076>(), 1, 0},
      {"DriveLow~", std::make_unique<VORNSubpatcher_1066>(), 0, 0},
  };
  // The cases are iterated by reference because a Case holds a unique_ptr, which cannot be copied.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.section->getNumSignalInParameters(), c.in);
    EXPECT_EQ(c.section->getNumSignalOutParameters(), c.out);
  }
}

}  // namespace
}  // namespace rotary_test
