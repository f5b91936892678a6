// What every section of the rotary speaker shares beyond the runtime's section base: boxes that
// drop what they cannot hold, 10 ms value ramps queued at the event's sample and played per
// block, and the pass-through of a stage.
#pragma once

#include <cmath>
#include <cstring>
#include <span>

#include "operators/line.hpp"
#include "operators/number_box.hpp"
#include "runtime/section_patcher.hpp"
#include "runtime/vorn.hpp"

namespace VORN::rotary {

// Clock index of a value ramp's end (0xfc4d4c4f widened as a signed 32-bit value).
inline constexpr ClockId CLOCK_RAMP_END = -62043057;

// A ramp of 10 ms that keeps its time, starting at value.
inline ops::Line tenMillisecondRamp(double value) {
  ops::Line line;
  line.value = value;
  line.default_time_ms = 10;
  line.keep_time = true;
  return line;
}

// A box takes v and reports what it holds as "valout" at time; false when it drops v and keeps
// its old value (a NaN, or an infinity at a box without a range).
inline bool showNumber(EngineInterface* engine, ops::NumberBox& box, MessageTag objectId,
                       number& v, MillisecondTime time) {
  if (std::isnan(v) || (std::isinf(v) && !box.ranged)) return false;
  v = box.set(v);
  engine->sendNumMessage(TAG_VALOUT, objectId, v, time);
  return true;
}

template <class Self>
class Section : public SectionPatcher<Self> {
 protected:
  bool show(ops::NumberBox& box, MessageTag objectId, number& v) {
    return showNumber(this->getEngine(), box, objectId, v, this->currentTime);
  }

  // A new target for a ramp, from the current event's sample on.
  void queueRamp(ops::Line& line, number target) {
    const double list[] = {target};
    const auto counter = static_cast<double>(this->sampleCount);
    line.set_segments(list, counter, counter + static_cast<double>(this->sampleOffset),
                      this->sampleRate);
  }

  // n samples of a ramp; the end of its last segment is reported as a clock event at the end
  // of the block.
  void renderRamp(ops::Line& line, double* out, Index n) {
    if (line.perform(out, static_cast<long>(n), static_cast<double>(this->sampleCount)))
      this->getEngine()->scheduleClockEventWithValue(
          this, CLOCK_RAMP_END, this->currentTime + double(n) * this->invSampleRate * 1000, 0);
  }

  // Block start: block size, time, and the channels (zero and dummy buffers for missing ones).
  template <std::size_t NumIn, std::size_t NumOut>
  void beginBlock(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                  Index numOutputs, Index n, const SampleValue* (&in)[NumIn],
                  SampleValue* (&out)[NumOut]) {
    this->vectorSize = n;
    this->updateTime(this->getEngine()->getCurrentTime());
    for (std::size_t k = 0; k < NumIn; ++k) in[k] = inputOrZero(inputs, numInputs, k, zeroBuffer);
    for (std::size_t k = 0; k < NumOut; ++k)
      out[k] = outputOrDummy(outputs, numOutputs, k, dummyBuffer);
  }

  static void copy(const SampleValue* from, SampleValue* to, Index n) {
    if (from != to) std::memmove(to, from, n * sizeof(SampleValue));
  }

  SignalBuffer zeroBuffer;
  SignalBuffer dummyBuffer;
};

}  // namespace VORN::rotary
