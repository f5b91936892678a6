// "Blur~": ring set-up of the eight allpasses and the two diffusion chains.
#include "blur.hpp"

#include <cmath>
#include <cstdint>

#include "operator_blocks.hpp"

namespace VORN {

namespace {

// Per stage of a chain, in processing order: time in ms (not scaled by size) and gain.
constexpr double STAGE_MS[4] = {4.76, 3.58, 12.73, 9.3};
// Indexed as 3 - s % 4 for stage s. Since chain_of puts stage 4 * channel + 3 - k at chain
// position k, position k gets STAGE_GAIN[k], matching STAGE_MS[k]. For example, channel 1 position
// 0 is stage 7, and 3 - 7 % 4 = 0 gives 0.75.
constexpr double STAGE_GAIN[4] = {0.75, 0.75, 0.625, 0.625};

// Names 2s and 2s + 1 are stage s's feed-forward and feedback rings, announced as data references
// 4 + 2s and 5 + 2s, which covers indexes 4..19.
const char* const RING_NAMES[16] = {
    "allpass_tilde_01_feedForward_bufferobj", "allpass_tilde_01_feedBack_bufferobj",
    "allpass_tilde_02_feedForward_bufferobj", "allpass_tilde_02_feedBack_bufferobj",
    "allpass_tilde_03_feedForward_bufferobj", "allpass_tilde_03_feedBack_bufferobj",
    "allpass_tilde_04_feedForward_bufferobj", "allpass_tilde_04_feedBack_bufferobj",
    "allpass_tilde_05_feedForward_bufferobj", "allpass_tilde_05_feedBack_bufferobj",
    "allpass_tilde_06_feedForward_bufferobj", "allpass_tilde_06_feedBack_bufferobj",
    "allpass_tilde_07_feedForward_bufferobj", "allpass_tilde_07_feedBack_bufferobj",
    "allpass_tilde_08_feedForward_bufferobj", "allpass_tilde_08_feedBack_bufferobj"};

}  // namespace

// Clears every stage's operator and setupDone, so the next prepareToProcess sets up each ring.
void VORNSubpatcher_1111::assignDefaults() {
  for (int s = 0; s < STAGES; ++s) {
    Stage& stage = allpass_tilde[s];
    name_ring(stage.feedForwardRef, stage.feedForward, RING_NAMES[2 * s], 4 + 2 * s);
    name_ring(stage.feedBackRef, stage.feedBack, RING_NAMES[2 * s + 1], 5 + 2 * s);
    stage.op = {};
    stage.op.gain = STAGE_GAIN[3 - s % 4];
    stage.setupDone = false;
  }
  sampleRate = 44100;
  invSampleRate = 1 / sampleRate;
}

// When prepareBlockState returns false, stages already set up keep their rings. The chains are
// measured on every call either way.
void VORNSubpatcher_1111::prepareToProcess(number rate, Index maxBlock, bool force) {
  const bool again =
      prepareBlockState(rate, maxBlock, force, work1, work2, zeroBuffer, dummyBuffer);
  for (int s = 0; s < STAGES; ++s) {
    Stage& stage = allpass_tilde[s];
    if (!again && stage.setupDone) continue;
    prepare_ring(stage.op.feed_forward, stage.feedForward, ops::Allpass::MAX_DELAY,
                 ops::Allpass::FRAMES);
    prepare_ring(stage.op.feed_back, stage.feedBack, ops::Allpass::MAX_DELAY, ops::Allpass::FRAMES);
    stage.setupDone = true;
  }
  measure_chains();
}

// Chains run their stages in reverse: channel 0 through stages 3, 2, 1, 0 and channel 1 through 7,
// 6, 5, 4.
void VORNSubpatcher_1111::chain_of(Index channel, ops::Allpass* (&chain)[4]) {
  for (int k = 0; k < 4; ++k) chain[k] = &allpass_tilde[4 * channel + 3 - k].op;
}

// Records whether each chain's four stages' rings are apart, and whether all eight across both
// chains are, for process to pick its path.
void VORNSubpatcher_1111::measure_chains() {
  ops::Allpass* chains[2][4];
  for (Index channel = 0; channel < 2; ++channel) {
    chain_of(channel, chains[channel]);
    chainApart[channel] = ops::chain_rings_apart(chains[channel], 4);
  }
  bothApart = ops::chain_rings_apart(&chains[0][0], 8);
}

void VORNSubpatcher_1111::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                                  Index numOutputs, Index n) {
  begin_block(n);
  const double sr = sampleRate;
  const SampleValue* in[2];
  SampleValue* out[2];
  ops::Allpass* chains[2][4];
  for (Index channel = 0; channel < 2; ++channel) {
    in[channel] = inputOrZero(inputs, numInputs, channel, zeroBuffer);
    out[channel] = outputOrDummy(outputs, numOutputs, channel, dummyBuffer);
    chain_of(channel, chains[channel]);
  }
  // The two-channel pair path runs only when all eight stages' rings are apart, and falls back
  // whenever allpass_chain_pair returns false.
  if (!(bothApart && reverb::allpass_chain_pair(chains[0], chains[1], STAGE_MS, in[0], in[1],
                                                out[0], out[1], n, sr)))
    for (Index channel = 0; channel < 2; ++channel) {
      // In one loop, or stage by stage over the block where the rings overlap.
      ops::Allpass* const* chain = chains[channel];
      if (chainApart[channel] &&
          reverb::allpass_chain_block(chain, STAGE_MS, in[channel], out[channel], n, sr))
        continue;
      const SampleValue* x = in[channel];
      // Stages ping-pong through the two work buffers: stage 2 reads work2 and can overwrite
      // work1, which stage 1 has already consumed. The last stage writes the output.
      SampleValue* targets[4] = {work1.data(), work2.data(), work1.data(), out[channel]};
      for (int k = 0; k < 4; ++k) {
        reverb::allpass_block(*chain[k], x, STAGE_MS[k], targets[k], n, sr);
        x = targets[k];
      }
    }
  // Advanced once per block, whichever path ran.
  sampleCount += n;
}

void VORNSubpatcher_1111::allocateDataRefs() {
  for (Stage& stage : allpass_tilde) {
    allocate_ring(stage.feedForward, ops::Allpass::FRAMES);
    allocate_ring(stage.feedBack, ops::Allpass::FRAMES);
  }
}

// Index 9, for example, gives stage (9 - 4) / 2 = 2, and its odd offset selects the feedback ring.
// Indexes outside 4..19 give null.
DataRef* VORNSubpatcher_1111::getDataRef(DataRefIndex index) {
  if (index < 4 || index > 19) return nullptr;
  Stage& stage = allpass_tilde[(index - 4) / 2];
  return (index - 4) % 2 == 0 ? &stage.feedForwardRef : &stage.feedBackRef;
}

// The time is updated before the range check. After a ring is rebound the chains are measured
// again, since its new buffer can change whether rings overlap.
void VORNSubpatcher_1111::processDataViewUpdate(DataRefIndex index, MillisecondTime time) {
  updateTime(time);
  if (index < 4 || index > 19) return;
  Stage& stage = allpass_tilde[(index - 4) / 2];
  if ((index - 4) % 2 == 0)
    rebind_ring(stage.op.feed_forward, stage.feedForward);
  else
    rebind_ring(stage.op.feed_back, stage.feedBack);
  measure_chains();
}

}  // namespace VORN
