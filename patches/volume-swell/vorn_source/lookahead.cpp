// "Lookahead~": the percent-to-samples path and the two crossfading delay lines.
#include "lookahead.hpp"

#include "tags.hpp"

namespace VORN {

using namespace swell;

void VORNSubpatcher_875::initialize() {
  delaytilde_01_del_bufferobj.setup("delaytilde_01_del_bufferobj", 1);
  delaytilde_02_del_bufferobj.setup("delaytilde_02_del_bufferobj", 2);
  delaytilde_01_del_buffer = new Float64Buffer(delaytilde_01_del_bufferobj);
  delaytilde_02_del_buffer = new Float64Buffer(delaytilde_02_del_bufferobj);
  delaytilde_01 = {};
  delaytilde_02 = {};
  delaytilde_01_setupDone = delaytilde_02_setupDone = false;
  numberobj_01 = numberobj_02 = numberobj_03 = {};
  sr = 44100;
  invsr = 1 / sr;
  parameterOffset = 0;
  isInitialized = true;
}

void VORNSubpatcher_875::sizeLine(ops::DelayLine& line, Float64BufferRef& view) {
  line.max_delay = ops::DelayLine::max_delay_for(sr, MAX_DELAY_MS);
  view->requestSize(std::size_t(ops::DelayLine::ring_size_for(line.max_delay)), 1);
}

void VORNSubpatcher_875::initializeObjects() {
  sizeLine(delaytilde_01, delaytilde_01_del_buffer);
  sizeLine(delaytilde_02, delaytilde_02_del_buffer);
  getEngine()->sendNumMessage(SETUP, LA_NUMBER_SAMPLES, 1, _currentTime);
  getEngine()->sendNumMessage(SETUP, LA_NUMBER_PERCENT, 1, _currentTime);
  getEngine()->sendNumMessage(SETUP, LA_NUMBER_MS, 1, _currentTime);
}

void VORNSubpatcher_875::allocateDataRefs() {
  Float64BufferRef* views[] = {&delaytilde_01_del_buffer, &delaytilde_02_del_buffer};
  for (Float64BufferRef* view : views) {
    (*view)->allocateIfNeeded();
    DataRef& ref = *(*view)->ref;
    if (ref.requestedSize == 0) continue;
    if (ref.fresh) ref.clear();
    (*view)->updateCachedSize();
    getEngine()->sendDataRefUpdated(ref.index);
  }
  delaytilde_01.bind(delaytilde_01_del_buffer->data, int64_t(delaytilde_01_del_buffer->frames));
  delaytilde_02.bind(delaytilde_02_del_buffer->data, int64_t(delaytilde_02_del_buffer->frames));
}

void VORNSubpatcher_875::prepareLine(ops::DelayLine& line, Float64BufferRef& view,
                                     DataRefIndex index) {
  sizeLine(line, view);
  line.current = -1;
  line.crossfade_length = ops::saturate_to_int64(sr * CROSSFADE_MS * 0.001);
  if (view->channels == 0) view->requestedChannels = 1;
  view->allocateIfNeeded();
  view->setSize(std::size_t(ops::DelayLine::ring_size_for(line.max_delay)));
  view->reInit();
  getEngine()->sendDataRefUpdated(index);
  line.bind(view->data, int64_t(view->frames));
  if (line.ring != nullptr) line.clear();
}

void VORNSubpatcher_875::prepareToProcess(number sampleRate, Index maxBlockSize, bool force) {
  const bool again = prepareBlockState(sampleRate, maxBlockSize, force, zeroBuffer, dummyBuffer);
  if (again || !delaytilde_01_setupDone) {
    prepareLine(delaytilde_01, delaytilde_01_del_buffer, 1);
    delaytilde_01_setupDone = true;
  }
  if (again || !delaytilde_02_setupDone) {
    prepareLine(delaytilde_02, delaytilde_02_del_buffer, 2);
    delaytilde_02_setupDone = true;
  }
}

void VORNSubpatcher_875::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                                 Index numOutputs, Index n) {
  vs = n;
  updateTime(getEngine()->getCurrentTime());
  const SampleValue* in1 = inputOrZero(inputs, numInputs, 0, zeroBuffer);
  const SampleValue* in2 = inputOrZero(inputs, numInputs, 1, zeroBuffer);
  SampleValue* out1 = outputOrDummy(outputs, numOutputs, 0, dummyBuffer);
  SampleValue* out2 = outputOrDummy(outputs, numOutputs, 1, dummyBuffer);
  for (Index i = 0; i < n; ++i) out1[i] = delaytilde_01.process(in1[i]);
  for (Index i = 0; i < n; ++i) out2[i] = delaytilde_02.process(in2[i]);
  audioProcessSampleCount += n;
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

ConstCharPointer VORNSubpatcher_875::resolveTag(MessageTag tag) const {
  static constexpr TagEntry TABLE[] = {
      {LA_NUMBER_SAMPLES, "Lookahead~/number_obj-10"},
      {LA_NUMBER_PERCENT, "Lookahead~/number_obj-6"},
      {LA_NUMBER_MS, "Lookahead~/number_obj-31"},
      {VALOUT, "valout"},
      {VALIN, "valin"},
      {FORMAT, "format"},
      {SETUP, "setup"},
  };
  return findTag(TABLE, tag);
}

void VORNSubpatcher_875::sendValue(MessageTag object, number value) {
  getEngine()->sendNumMessage(VALOUT, object, value, _currentTime);
}

void VORNSubpatcher_875::numberobj_02_value_set(number v) {
  sendValue(LA_NUMBER_PERCENT, numberobj_02.set(v));
  numberobj_03_value_set(scale_01.map(numberobj_02.value));
}

void VORNSubpatcher_875::numberobj_03_value_set(number v) {
  sendValue(LA_NUMBER_MS, numberobj_03.set(v));
  numberobj_01_value_set(numberobj_03.value * sr * 0.001);
}

void VORNSubpatcher_875::numberobj_01_value_set(number v) {
  sendValue(LA_NUMBER_SAMPLES, numberobj_01.set(v));
  delaytilde_01.target = numberobj_01.value;
  delaytilde_02.target = numberobj_01.value;
}

void VORNSubpatcher_875::processNumMessage(MessageTag tag, MessageTag objectId,
                                           MillisecondTime time, number payload) {
  updateTime(time);
  ops::NumberBox* box = nullptr;
  void (VORNSubpatcher_875::*enter)(number) = nullptr;
  switch (objectId) {
    case LA_NUMBER_PERCENT:
      box = &numberobj_02;
      enter = &VORNSubpatcher_875::numberobj_02_value_set;
      break;
    case LA_NUMBER_MS:
      box = &numberobj_03;
      enter = &VORNSubpatcher_875::numberobj_03_value_set;
      break;
    case LA_NUMBER_SAMPLES:
      box = &numberobj_01;
      enter = &VORNSubpatcher_875::numberobj_01_value_set;
      break;
    default:
      return;
  }
  if (tag == FORMAT) box->set_format(payload);
  if (tag == VALIN && std::isfinite(payload)) (this->*enter)(payload);
}

void VORNSubpatcher_875::processDataViewUpdate(DataRefIndex index, MillisecondTime time) {
  updateTime(time);
  if (index == 1) {
    delaytilde_01_del_buffer->reInit();
    delaytilde_01.bind(delaytilde_01_del_buffer->data, int64_t(delaytilde_01_del_buffer->frames));
  } else if (index == 2) {
    delaytilde_02_del_buffer->reInit();
    delaytilde_02.bind(delaytilde_02_del_buffer->data, int64_t(delaytilde_02_del_buffer->frames));
  }
}

}  // namespace VORN
