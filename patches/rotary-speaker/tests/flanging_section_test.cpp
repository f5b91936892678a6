// FlangingLow~ on its own: the neutral comb, the swept delay, its lines and its monitors.
#include "flanging_section.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "section_rig.hpp"

namespace rotary_test {
namespace {

using Flanging = VORN::rotary::VORNSubpatcher_1071;

// With the percent never set, each output is 0.7 times the sample plus the one before; the first
// sample has nothing before it, and the rotor phase input has no effect.
TEST(FlangingSection, AtZeroAddsEachSampleToTheOneBefore) {
  SectionRig<Flanging> rig;
  const auto x = noise(600, 4), phase = noise(600, 5);
  const auto out = rig.run({x, x, phase});
  EXPECT_EQ(out[0][0], 0.7 * x[0]);
  for (std::size_t i = 1; i < x.size(); ++i) ASSERT_EQ(out[0][i], 0.7 * (x[i] + x[i - 1])) << i;
  // Both channels are fed the same x, so their outputs are identical.
  EXPECT_EQ(out[1], out[0]);
}

TEST(FlangingSection, ReportsItsGain) {
  struct Case {
    double percent, gain;
  };
  for (Case c : {Case{0, 0.7}, Case{50, 0.775}, Case{100, 1.0}}) {
    SCOPED_TRACE(c.percent);
    SectionRig<Flanging> rig;
    rig.section.percent_value_set(c.percent);
    // 0.2 s of silence at 48 kHz lets the reported gain settle before the last report is read.
    rig.run({constant(9600, 0), constant(9600, 0), constant(9600, 0)});
    EXPECT_NEAR(rig.monitored("FlangingLow~/number~_obj-12").back(), c.gain, 1e-12);
  }
}

// Where an impulse comes out at flanging 100 with the rotor held at phase 0 (full depth).
std::size_t impulse_delay(double rate) {
  SectionRig<Flanging> rig(rate, 128);
  rig.section.percent_value_set(100);
  // Half a second of silence lets the depth settle before the impulse arrives, with the phase
  // input held at 0.
  const std::size_t settle = std::size_t(rate / 2);
  rig.run({constant(settle, 0), constant(settle, 0), constant(settle, 0)});
  std::vector<double> x(1024, 0.0);
  x[0] = 1;
  const auto out = rig.run({x, x, constant(x.size(), 0)});
  std::size_t at = 1;
  // Index 0 is skipped because the input's own sample comes out there; the largest later sample
  // marks the delay.
  for (std::size_t i = 1; i < out[0].size(); ++i)
    if (std::fabs(out[0][i]) > std::fabs(out[0][at])) at = i;
  return at;
}

TEST(FlangingSection, DelaysTwoMillisecondsAtFullDepthUpTo384Samples) {
  // 2 ms at 48000 Hz is 96 samples; at 192000 Hz it would be 384, the line's cap.
  EXPECT_EQ(impulse_delay(48000), 96u);
  EXPECT_EQ(impulse_delay(192000), 384u);
}

TEST(FlangingSection, HasTwoLinesOf512FramesAndRemeasuresAReplacedOne) {
  SectionRig<Flanging> rig;
  ASSERT_EQ(rig.section.getNumDataRefs(), 2u);
  EXPECT_EQ(rig.section.getDataRef(0), nullptr);
  VORN::DataRef* left = rig.section.getDataRef(1);
  ASSERT_NE(left, nullptr);
  EXPECT_STREQ(left->name, "delaytilde_01_del_bufferobj");
  EXPECT_EQ(left->size, 512u * 8);
  // The runner lends a shorter block: reads and writes stay inside it.
  std::vector<double> lent(100, 0.0);
  left->freeMemory();
  left->data = reinterpret_cast<char*>(lent.data());
  // The lent block holds 100 doubles, far fewer than 512 frames, and processDataViewUpdate must
  // remeasure it before the run.
  left->size = left->allocatedSize = lent.size() * sizeof(double);
  left->type.channels = 1;
  rig.section.processDataViewUpdate(1, 0);
  rig.section.percent_value_set(100);
  const auto out = rig.run({noise(4800, 6), noise(4800, 7), noise(4800, 8)});
  for (double v : out[0]) ASSERT_TRUE(std::isfinite(v));
  left->data = nullptr;  // not ours to free
  left->size = left->allocatedSize = 0;
}

TEST(FlangingSection, PrepareAnnouncesTheRightLineThenTheLeftThenTheScopes) {
  SectionRig<Flanging> rig;
  rig.sent.clear();
  // Preparing at a new rate is what sends the references and the scope setups, in the order
  // checked below.
  rig.prepare(96000, 128);
  std::vector<std::string> got;
  for (const Message& m : rig.sent) {
    if (m.kind == vornhost::OutMessage::Kind::DataRef)
      got.push_back("ref " + std::to_string(m.index));
    if (m.kind == vornhost::OutMessage::Kind::List && m.tag == VORN::sdbm("setup"))
      got.push_back(rig.section.resolveTag(m.object));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"ref 2", "ref 1", "FlangingLow~/scope~_obj-36",
                                           "FlangingLow~/scope~_obj-23"}));
}

}  // namespace
}  // namespace rotary_test
