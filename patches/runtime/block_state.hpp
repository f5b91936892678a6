// Time and block state every generated class keeps, the signal buffers it sizes in
// prepareToProcess, and the choice of zero/dummy buffers for missing channels.
#pragma once

#include <cstdlib>
#include <cstring>

#include "runtime/interfaces.hpp"
#include "runtime/math.hpp"

namespace VORN {

// Sample offset in the current block of an event at time (ms), measured against the engine's
// current time: rounded halves away from zero, at most blockSize - 1, at least 0.
inline Index sampleOffsetOf(MillisecondTime time, MillisecondTime engineTime, SampleRate sampleRate,
                            Index blockSize) {
  double offset = VORN_Math::vorn_fround((time - engineTime) * sampleRate * 0.001);
  if (offset >= double(blockSize)) offset = double(blockSize) - 1;
  if (!(offset > 0)) offset = 0;  // negative, NaN, or an empty block
  return Index(offset);
}

// Owned array of doubles for one internal signal connection; only prepareToProcess resizes it,
// to the prepared maximum block.
class SignalBuffer {
 public:
  SignalBuffer() = default;
  SignalBuffer(const SignalBuffer&) = delete;
  SignalBuffer& operator=(const SignalBuffer&) = delete;
  ~SignalBuffer() { std::free(data_); }

  // The prepared maximum becomes n samples: the first min(n, old maximum) keep their contents,
  // the samples from the old maximum up to n are zero (also where a block shrank and grows
  // again into memory it held before). The memory never shrinks.
  void resize(Index n) {
    if (n > size_) {
      auto* grown = static_cast<SampleValue*>(std::realloc(data_, n * sizeof(SampleValue)));
      if (!grown) return;
      data_ = grown;
      size_ = n;
    }
    if (n > prepared_) std::memset(data_ + prepared_, 0, (n - prepared_) * sizeof(SampleValue));
    prepared_ = n;
  }
  void clear() {
    if (data_) std::memset(data_, 0, size_ * sizeof(SampleValue));
  }

  SampleValue* data() { return data_; }
  const SampleValue* data() const { return data_; }
  Index size() const { return size_; }
  SampleValue& operator[](Index i) { return data_[i]; }

 private:
  SampleValue* data_ = nullptr;
  Index size_ = 0;      // samples of memory
  Index prepared_ = 0;  // the prepared maximum block
};

// Input channel k of a process call, or the zero buffer when the runner gave none.
inline const SampleValue* inputOrZero(ConstSampleArray inputs, Index numInputs, Index k,
                                      const SignalBuffer& zero) {
  return k < numInputs && inputs && inputs[k] ? inputs[k] : zero.data();
}

// Output channel k of a process call, or the dummy buffer that discards it.
inline SampleValue* outputOrDummy(SampleArray outputs, Index numOutputs, Index k,
                                  SignalBuffer& dummy) {
  return k < numOutputs && outputs && outputs[k] ? outputs[k] : dummy.data();
}

// The two channels in and out of a stereo process call: missing inputs read the zero buffer,
// missing outputs write into the dummy buffer.
struct StereoChannels {
  const SampleValue* inL;
  const SampleValue* inR;
  SampleValue* outL;
  SampleValue* outR;
};
inline StereoChannels stereoChannels(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                                     Index numOutputs, const SignalBuffer& zero,
                                     SignalBuffer& dummy) {
  return {inputOrZero(inputs, numInputs, 0, zero), inputOrZero(inputs, numInputs, 1, zero),
          outputOrDummy(outputs, numOutputs, 0, dummy),
          outputOrDummy(outputs, numOutputs, 1, dummy)};
}

}  // namespace VORN

namespace VORN {

// Runs a block longer than the prepared maximum as consecutive pieces of at most maxBlock
// frames (processPiece(inputs, numInputs, outputs, numOutputs, frames) for each piece), so the
// signal buffers are never overrun. Returns false when the block fits and the caller processes
// it itself. Before the first prepareToProcess (maxBlock 0) the outputs are silenced.
template <Index MaxChannels, typename ProcessPiece>
bool splitOversizedBlock(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                         Index numOutputs, Index n, Index maxBlock, ProcessPiece&& processPiece) {
  if (n <= maxBlock) return false;
  if (maxBlock == 0) {
    for (Index k = 0; k < numOutputs; ++k)
      if (outputs && outputs[k]) std::memset(outputs[k], 0, n * sizeof(SampleValue));
    return true;
  }
  const SampleValue* ins[MaxChannels] = {};
  SampleValue* outs[MaxChannels] = {};
  const Index nin = numInputs < MaxChannels ? numInputs : MaxChannels;
  const Index nout = numOutputs < MaxChannels ? numOutputs : MaxChannels;
  for (Index done = 0; done < n; done += maxBlock) {
    const Index len = n - done < maxBlock ? n - done : maxBlock;
    for (Index k = 0; k < nin; ++k) ins[k] = inputs && inputs[k] ? inputs[k] + done : nullptr;
    for (Index k = 0; k < nout; ++k) outs[k] = outputs && outputs[k] ? outputs[k] + done : nullptr;
    processPiece(ins, nin, outs, nout, len);
  }
  return true;
}

}  // namespace VORN
