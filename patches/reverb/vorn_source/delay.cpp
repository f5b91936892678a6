// "Delay~": the ms-to-samples boxes and the two crossfading delay lines.
#include "delay.hpp"

#include "operator_blocks.hpp"

namespace VORN {

using namespace reverb;

// The rings take data references 4 and 5. Both targets start at 0 samples, and clearing setupDone
// makes the first prepareToProcess() prepare both lines.
void VORNSubpatcher_1128::assignDefaults() {
  name_ring(delaytilde_09_del_bufferobj, delaytilde_09_del_buffer, "delaytilde_09_del_bufferobj",
            4);
  name_ring(delaytilde_10_del_bufferobj, delaytilde_10_del_buffer, "delaytilde_10_del_bufferobj",
            5);
  delaytilde_09 = delaytilde_10 = {};
  delaytilde_09.target = delaytilde_10.target = 0;
  delaytilde_09_setupDone = delaytilde_10_setupDone = false;
  numberobj_43 = numberobj_44 = {};
  sampleRate = 44100;
  invSampleRate = 1 / sampleRate;
}

// Both boxes are set to float format before they are announced.
void VORNSubpatcher_1128::initializeObjects() {
  numberobj_43.format = numberobj_44.format = ops::NumberBox::FLOAT_FORMAT;
  announceNumberBoxes({DELAY_NUMBER_MS, DELAY_NUMBER_SAMPLES});
}

// The ring is sized for 1000 ms at the current rate. restart() gets the crossfade length in
// samples, sampleRate * CROSSFADE_MS / 1000, saturated into int64.
void VORNSubpatcher_1128::prepare_line(ops::DelayLine& line, Float64BufferRef& view) {
  const int64_t maxDelay = ops::DelayLine::max_delay_for(sampleRate, 1000);
  line.restart(ops::saturate_to_int64(sampleRate * CROSSFADE_MS * 0.001));
  prepare_ring(line, view, maxDelay, ops::DelayLine::ring_size_for(maxDelay));
}

// As in the tap sections: both lines are prepared when prepareBlockState() returns true, or on the
// first call after defaults.
void VORNSubpatcher_1128::prepareToProcess(number rate, Index maxBlock, bool force) {
  const bool again = prepareBlockState(rate, maxBlock, force, zeroBuffer, dummyBuffer);
  if (again || !delaytilde_09_setupDone) {
    prepare_line(delaytilde_09, delaytilde_09_del_buffer);
    delaytilde_09_setupDone = true;
  }
  if (again || !delaytilde_10_setupDone) {
    prepare_line(delaytilde_10, delaytilde_10_del_buffer);
    delaytilde_10_setupDone = true;
  }
}

void VORNSubpatcher_1128::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                                  Index numOutputs, Index n) {
  begin_block(n);
  const auto [inL, inR, outL, outR] =
      stereoChannels(inputs, numInputs, outputs, numOutputs, zeroBuffer, dummyBuffer);
  // A channel without an output (its samples heard by nobody) only takes its input in.
  if (outL == dummyBuffer.data())
    reverb::delay_write_block(delaytilde_09, inL, n);
  else
    reverb::delay_block(delaytilde_09, inL, outL, n);
  // Same choice for the right line: write-only when its output is dummyBuffer.
  if (outR == dummyBuffer.data())
    reverb::delay_write_block(delaytilde_10, inR, n);
  else
    reverb::delay_block(delaytilde_10, inR, outR, n);
  sampleCount += n;
}

// The ring size comes from sampleRate as it is at allocation time, which is 44100 before any
// prepareToProcess(). prepare_line() later recomputes the size from the rate in use.
void VORNSubpatcher_1128::allocateDataRefs() {
  const int64_t frames =
      ops::DelayLine::ring_size_for(ops::DelayLine::max_delay_for(sampleRate, 1000));
  allocate_ring(delaytilde_09_del_buffer, frames);
  allocate_ring(delaytilde_10_del_buffer, frames);
}

DataRef* VORNSubpatcher_1128::getDataRef(DataRefIndex index) {
  switch (index) {
    case 4:
      return &delaytilde_09_del_bufferobj;
    case 5:
      return &delaytilde_10_del_bufferobj;
    default:
      return nullptr;
  }
}

// The time is updated first, then only the line whose reference changed is rebound.
void VORNSubpatcher_1128::processDataViewUpdate(DataRefIndex index, MillisecondTime time) {
  updateTime(time);
  if (index == 4) rebind_ring(delaytilde_09, delaytilde_09_del_buffer);
  if (index == 5) rebind_ring(delaytilde_10, delaytilde_10_del_buffer);
}

// The ms box feeds the samples box. Example: 250 ms at 48000 Hz gives 250 * 48000 * 0.001 = 12000
// samples.
void VORNSubpatcher_1128::numberobj_43_value_set(number v) {
  v = showNumber(numberobj_43, DELAY_NUMBER_MS, v);
  samples_value_set(v * sampleRate * 0.001);
}

// Both lines share one target: the value showNumber() returns, in samples.
void VORNSubpatcher_1128::samples_value_set(number v) {
  v = showNumber(numberobj_44, DELAY_NUMBER_SAMPLES, v);
  delaytilde_09.target = v;
  delaytilde_10.target = v;
}

}  // namespace VORN
