// What the reverb's sections add to the runtime's section base: preparation that also counts
// force and the first call, blocks timed at the engine's clock, delay rings on data references,
// and ramps that report their end with their own clock index.
#pragma once

#include <cmath>
#include <cstdint>

#include "operators/delay_line.hpp"
#include "operators/line.hpp"
#include "operators/number_box.hpp"
#include "runtime/vorn.hpp"
#include "tags.hpp"

namespace VORN::reverb {

template <class Self>
class Section : public SectionPatcher<Self> {
  using Core = PatcherCore<Self>;

 public:
  // The boxes of these sections have no range: a "valin" that is not a number is dropped (it
  // changes nothing but the time), and so is an infinite one unless the box's chain turns it
  // into a finite value (takes_infinity of the box's section names those boxes).
  void processNumMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                         number payload) override {
    if (tag == TAG_VALIN &&
        (std::isnan(payload) || (std::isinf(payload) && !box_takes_infinity(objectId)))) {
      this->updateTime(time);
      return;
    }
    Core::processNumMessage(tag, objectId, time, payload);
  }

  // A section hides this with its own for the boxes that take an infinite "valin".
  static constexpr bool takes_infinity(MessageTag) { return false; }
  // The same for the boxes of this section and of its children.
  bool box_takes_infinity(MessageTag objectId) {
    bool takes = Self::takes_infinity(objectId);
    this->forEachSection([&](auto& child, const char*) {
      if constexpr (requires { child.box_takes_infinity(objectId); })
        takes = takes || child.box_takes_infinity(objectId);
    });
    return takes;
  }

 protected:
  // The buffers grow and the block state is stored as the runtime's base does. True when the
  // section's operators must be prepared again: on a change, on force and on the first call.
  template <class... Buffers>
  bool prepareBlockState(number rate, Index maxBlock, bool force, Buffers&... buffers) {
    const bool changed = Core::prepareBlockState(rate, maxBlock, buffers...);
    const bool again = changed || force || !prepared;
    prepared = true;
    return again;
  }

  // Starts a block of n samples at the engine's time: updateTime() at that time, whose sample
  // offset is then 0, without asking the engine again.
  void begin_block(Index n) {
    this->vectorSize = n;
    this->currentTime = this->getEngine()->getCurrentTime();
    this->sampleOffset = 0;
  }

  // Names a ring data reference and binds a view to it.
  static void name_ring(DataRef& ref, Float64BufferRef& view, const char* name,
                        DataRefIndex index) {
    ref.setup(name, index);
    view = new Float64Buffer(ref);
  }

  // Gives a ring's data reference the memory of `frames` one-channel frames (a request only
  // grows), zeroes fresh memory and announces it: the allocation at initialize().
  void allocate_ring(Float64BufferRef& view, int64_t frames) {
    view->requestSize(std::size_t(frames), 1);
    view->allocateIfNeeded();
    DataRef& ref = *view->ref;
    if (ref.requestedSize == 0) return;
    if (ref.fresh) ref.clear();
    this->getEngine()->sendDataRefUpdated(ref.index);
  }

  // Sizes a ring to `frames` one-channel frames, announces it, binds the line to it and clears
  // it; the line reads at most maxDelay samples back.
  void prepare_ring(ops::DelayLine& line, Float64BufferRef& view, int64_t maxDelay,
                    int64_t frames) {
    line.max_delay = maxDelay;
    view->requestSize(std::size_t(frames), 1);
    view->allocateIfNeeded();
    view->setSize(std::size_t(frames));
    this->getEngine()->sendDataRefUpdated(view->ref->index);
    rebind_ring(line, view);
    line.clear();
  }

  // Re-reads a view the runner may have replaced and re-measures the line on it.
  static void rebind_ring(ops::DelayLine& line, Float64BufferRef& view) {
    view->reInit();
    line.bind(view->data, int64_t(view->frames));
  }

  // A new ramp target from the current event's sample on.
  void ramp_to(ops::Line& ramp, number value) {
    const double list[] = {value};
    const double counter = double(this->sampleCount);
    ramp.set_segments(list, counter, counter + double(this->sampleOffset), this->sampleRate);
  }

  // Runs a ramp over the block; when its last segment ends, the engine gets a clock event with
  // the ramp's own index at the end of the block.
  void perform_ramp(ops::Line& ramp, ClockId clock, SampleValue* out, Index n) {
    if (ramp.perform(out, long(n), double(this->sampleCount)))
      this->getEngine()->scheduleClockEventWithValue(
          static_cast<PatcherEventTarget*>(this), clock,
          this->currentTime + double(n) * 1000 / this->sampleRate, 0);
  }

 private:
  bool prepared = false;
};

}  // namespace VORN::reverb
