// The reverb's section base: a block's start.
#include "section.hpp"

#include "section_fixture.hpp"

namespace reverb_test {
namespace {

// A section whose blocks only start: begin_block(), beside updateTime() at the engine's time.
class TimeProbe final : public VORN::reverb::Section<TimeProbe> {
  friend VORN::SectionPatcher<TimeProbe>;
  friend VORN::PatcherCore<TimeProbe>;

 public:
  static constexpr VORN::PatcherShape SHAPE = {.inputChannels = 0, .outputChannels = 0};

  void prepareToProcess(VORN::number rate, VORN::Index maxBlock, bool force) override {
    prepareBlockState(rate, maxBlock, force);
  }
  void process(VORN::ConstSampleArray, VORN::Index, VORN::SampleArray, VORN::Index,
               VORN::Index n) override {
    begin_block(n);
  }
  // A block's start through updateTime(), which asks the engine for the offset.
  void startThroughUpdateTime(VORN::Index n) {
    vectorSize = n;
    updateTime(getEngine()->getCurrentTime());
  }
  VORN::Index offset() const { return sampleOffset; }
};

// Each start gives the engine's time and the offset updateTime() gives, after an event has moved
// both elsewhere, at any time and block size.
TEST(Section, ABlockStartsAtTheEnginesTimeWithNoOffset) {
  Rig<TimeProbe> probe(48000, 256);
  for (double now : {0.0, 0.1, 2.5, 1e9 + 0.3, 1e300, -5.0})
    for (VORN::Index n : {0, 1, 128, 256}) {
      SCOPED_TRACE(testing::Message() << now << " ms, " << n << " frames");
      probe.engine.now = now;
      VORN::Index offsets[2];
      double times[2];
      for (int way = 0; way < 2; ++way) {
        probe.section.updateTime(now + 2.5);  // an event 2.5 ms into the block
        if (way == 0)
          probe.section.process(nullptr, 0, nullptr, 0, n);
        else
          probe.section.startThroughUpdateTime(n);
        offsets[way] = probe.section.offset();
        times[way] = probe.section.getPatcherTime();
      }
      EXPECT_EQ(offsets[0], offsets[1]);
      EXPECT_EQ(offsets[0], 0);
      EXPECT_EQ(times[0], times[1]);
      EXPECT_EQ(times[0], now);
    }
}

}  // namespace
}  // namespace reverb_test
