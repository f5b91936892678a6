// "Lookahead~": the percent-to-samples path and the two crossfading delay lines.
#include "lookahead.hpp"

#include "tags.hpp"

namespace VORN {

using namespace swell;

// Data ref indices 1 and 2 are the ones getDataRef and processDataViewUpdate answer to.
void VORNSubpatcher_875::assignDefaults() {
  delaytilde_01_del_bufferobj.setup("delaytilde_01_del_bufferobj", 1);
  delaytilde_02_del_bufferobj.setup("delaytilde_02_del_bufferobj", 2);
  delaytilde_01_del_buffer = new Float64Buffer(delaytilde_01_del_bufferobj);
  delaytilde_02_del_buffer = new Float64Buffer(delaytilde_02_del_bufferobj);
  delaytilde_01 = {};
  delaytilde_02 = {};
  delaytilde_01_setupDone = delaytilde_02_setupDone = false;
  numberobj_01 = numberobj_02 = numberobj_03 = {};
}

// The maximum delay is fixed at 100 ms whatever the target, so the ring size depends only on the
// sample rate, and changing the target never resizes it.
void VORNSubpatcher_875::size_line(ops::DelayLine& line, Float64BufferRef& view) {
  line.max_delay = ops::DelayLine::max_delay_for(sampleRate, MAX_DELAY_MS);
  view->requestSize(std::size_t(ops::DelayLine::ring_size_for(line.max_delay)), 1);
}

void VORNSubpatcher_875::initializeObjects() {
  size_line(delaytilde_01, delaytilde_01_del_buffer);
  size_line(delaytilde_02, delaytilde_02_del_buffer);
  announceNumberBoxes({LA_NUMBER_SAMPLES, LA_NUMBER_PERCENT, LA_NUMBER_MS});
}

void VORNSubpatcher_875::allocateDataRefs() {
  Float64BufferRef* views[] = {&delaytilde_01_del_buffer, &delaytilde_02_del_buffer};
  for (Float64BufferRef* view : views) {
    (*view)->allocateIfNeeded();
    DataRef& ref = *(*view)->ref;
    // A buffer with no requested size is skipped, with no clearing and no announcement, though
    // both lines are still bound below.
    if (ref.requestedSize == 0) continue;
    if (ref.fresh) ref.clear();
    (*view)->updateCachedSize();
    getEngine()->sendDataRefUpdated(ref.index);
  }
  delaytilde_01.bind(delaytilde_01_del_buffer->data, int64_t(delaytilde_01_del_buffer->frames));
  delaytilde_02.bind(delaytilde_02_del_buffer->data, int64_t(delaytilde_02_del_buffer->frames));
}

void VORNSubpatcher_875::prepare_line(ops::DelayLine& line, Float64BufferRef& view,
                                      DataRefIndex index) {
  size_line(line, view);
  // Restarting takes the crossfade length from 50 ms; at 48000 Hz that is 2400 samples.
  line.restart(ops::saturate_to_int64(sampleRate * CROSSFADE_MS * 0.001));
  // A buffer without channels is asked for one, so each ring is laid out as a single channel.
  if (view->channels == 0) view->requestedChannels = 1;
  view->allocateIfNeeded();
  view->setSize(std::size_t(ops::DelayLine::ring_size_for(line.max_delay)));
  view->reInit();
  getEngine()->sendDataRefUpdated(index);
  line.bind(view->data, int64_t(view->frames));
  // Clearing is skipped when binding leaves the line without a ring.
  if (line.ring != nullptr) line.clear();
}

void VORNSubpatcher_875::prepareToProcess(number rate, Index maxBlock, bool force) {
  const bool again = prepareBlockState(rate, maxBlock, zeroBuffer, dummyBuffer) || force;
  // The setup flags make the first call prepare both lines even when the block state reports no
  // change.
  if (again || !delaytilde_01_setupDone) {
    prepare_line(delaytilde_01, delaytilde_01_del_buffer, 1);
    delaytilde_01_setupDone = true;
  }
  if (again || !delaytilde_02_setupDone) {
    prepare_line(delaytilde_02, delaytilde_02_del_buffer, 2);
    delaytilde_02_setupDone = true;
  }
}

void VORNSubpatcher_875::processBlock(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                                      Index numOutputs, Index n) {
  const auto [in1, in2, out1, out2] =
      stereoChannels(inputs, numInputs, outputs, numOutputs, zeroBuffer, dummyBuffer);
  // Left and right run through separate lines that share one target, so both channels stay delayed
  // by the same amount.
  for (Index i = 0; i < n; ++i) out1[i] = delaytilde_01.process(in1[i]);
  for (Index i = 0; i < n; ++i) out2[i] = delaytilde_02.process(in2[i]);
}

DataRef* VORNSubpatcher_875::getDataRef(DataRefIndex index) {
  switch (index) {
    case 1:
      return &delaytilde_01_del_bufferobj;
    case 2:
      return &delaytilde_02_del_bufferobj;
    default:
      return nullptr;
  }
}

void VORNSubpatcher_875::numberobj_02_value_set(number v) {
  showNumber(numberobj_02, LA_NUMBER_PERCENT, v);
  numberobj_03_value_set(scale_01.map(numberobj_02.value));
}

void VORNSubpatcher_875::numberobj_03_value_set(number v) {
  showNumber(numberobj_03, LA_NUMBER_MS, v);
  // Milliseconds become samples at the current rate: 50 ms at 48000 Hz gives 2400 samples.
  numberobj_01_value_set(numberobj_03.value * sampleRate * 0.001);
}

void VORNSubpatcher_875::numberobj_01_value_set(number v) {
  showNumber(numberobj_01, LA_NUMBER_SAMPLES, v);
  // Both lines receive the same target. A new value is only stored here; each line's process call
  // moves toward it.
  delaytilde_01.target = numberobj_01.value;
  delaytilde_02.target = numberobj_01.value;
}

void VORNSubpatcher_875::processDataViewUpdate(DataRefIndex index, MillisecondTime time) {
  SectionPatcher::processDataViewUpdate(index, time);
  if (index == 1) {
    // The buffer is reread and the line rebound, since its storage may have moved.
    delaytilde_01_del_buffer->reInit();
    delaytilde_01.bind(delaytilde_01_del_buffer->data, int64_t(delaytilde_01_del_buffer->frames));
  } else if (index == 2) {
    delaytilde_02_del_buffer->reInit();
    delaytilde_02.bind(delaytilde_02_del_buffer->data, int64_t(delaytilde_02_del_buffer->frames));
  }
}

}  // namespace VORN
