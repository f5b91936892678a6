// A section that reports one value of its blocks every 16 ms as its outport number message:
// sampled on the snapshot grid, scheduled as a clock event at the block's end, sent when the
// engine hands the event back.
#pragma once

#include "operators/snapshot_report.hpp"
#include "section.hpp"

namespace VORN::synth {

template <class Self>
class ReportingSection : public VoiceSection<Self> {
 public:
  explicit ReportingSection(const char* outport)
      : outportText(outport), outportTag(sdbm(outport)) {}

  void processClockEvent(MillisecondTime time, ClockId index, bool, ParameterValue value) override {
    this->updateTime(time);
    if (index == SNAPSHOT_CLOCK)
      this->getEngine()->sendNumMessage(outportTag, 0, value, this->currentTime);
  }
  ConstCharPointer resolveTag(MessageTag tag) const override {
    if (tag == 0) return "";
    return tag == outportTag ? outportText : nullptr;
  }

 protected:
  void reset_report() { snapshot = {}; }
  // The values due in this block of n, each a clock event at the block's end.
  void report(const SampleValue* values, Index n) {
    const MillisecondTime end = this->block_end_time(n);
    snapshot.run(values, int64_t(n), this->sampleRate, [&](double v) {
      this->getEngine()->scheduleClockEventWithValue(this->self_target(), SNAPSHOT_CLOCK, end, v);
    });
  }

 private:
  const char* outportText;
  MessageTag outportTag;
  ops::SnapshotReport snapshot;
};

}  // namespace VORN::synth
