// What the voice's sections share beyond the runtime's section base: the clock indices and
// tags, the zero and discard buffers, and the steps of a block and of a prepare.
#pragma once

#include "runtime/vorn.hpp"

namespace VORN::synth {

// Clock indices (sign-extended 32-bit patterns) and tags the sections share.
inline constexpr ClockId SNAPSHOT_CLOCK = 0x622A0C4F;
inline constexpr ClockId RAMP_END_CLOCK = -281953904;  // 0xEF31B990
inline constexpr ClockId STARTUP_CLOCK = -871642103;   // 0xCC0BCC09
inline constexpr MessageTag STARTUPBANG = sdbm("startupbang");

template <class Self>
class VoiceSection : public SectionPatcher<Self> {
  using Core = PatcherCore<Self>;

 public:
  static constexpr PatcherShape SHAPE = {.outputChannels = 1};

 protected:
  using Core::currentTime;
  using Core::invSampleRate;
  using Core::maxBlockSize;
  using Core::sampleCount;
  using Core::sampleOffset;
  using Core::sampleRate;
  using Core::vectorSize;

  // The time and block state as a section's initialize leaves it.
  void reset_block_state() {
    currentTime = 0;
    sampleOffset = 0;
    sampleCount = 0;
    vectorSize = maxBlockSize = 0;
    sampleRate = 44100;
    invSampleRate = 1 / 44100.0;
    prepared = false;
  }

  // Buffers grown (the zero and discard buffers with them), rates stored; true when the
  // section's operators must be set up again: on a change, when forced, or the first time.
  template <class... Buffers>
  bool prepare_voice_block(number rate, Index maxBlock, bool force, Buffers&... buffers) {
    const bool changed =
        this->prepareBlockState(rate, maxBlock, zeroBuffer, dummyBuffer, buffers...);
    const bool again = changed || force || !prepared;
    prepared = true;
    return again;
  }

  // The start of every process: the block length stored, the time brought to the engine's.
  void begin_block(Index n) {
    vectorSize = n;
    this->updateTime(this->getEngine()->getCurrentTime());
  }
  void end_block(Index n) { sampleCount += n; }

  // The end of the block of n samples being processed: the time of its reports.
  MillisecondTime block_end_time(Index n) const {
    return currentTime + double(n) * 1000 / sampleRate;
  }

  EventTarget* self_target() { return static_cast<PatcherEventTarget*>(this); }

  SignalBuffer zeroBuffer;
  SignalBuffer dummyBuffer;
  bool prepared = false;
};

}  // namespace VORN::synth
