// The volume swell patcher: set-up, data references, preparation and the wiring of one audio
// block.
#include "vornmatic.hpp"

#include <cmath>

#include "tags.hpp"

namespace VORN {

using namespace swell;
using Swell = vornmatic<EXTERNALENGINE>;

void Swell::updateTime(MillisecondTime time) {
  _currentTime = time;
  sampleOffsetIntoNextAudioBuffer = sampleOffsetOf(time, getEngine()->getCurrentTime(), sr, vs);
}

void Swell::initialize() {
  VORNDefaultSinus.setup("VORNDefaultSinus", 0);
  for (ops::Parameter& p : parameters) p = {PARAM_MIN, PARAM_MAX};
  const number controllers[] = {1, 3, 2, 4};
  const ParameterIndex targets[] = {LOOKAHEAD, TIME, SENSE, SLOPE};
  for (int i = 0; i < 4; ++i) {
    ctlin[i] = {};
    ctlin[i].controller = controllers[i];
    ctlin[i].parameter = targets[i];
  }
  for (ops::NumberBox* box : {&numberobj_12, &numberobj_13, &numberobj_14, &numberobj_15})
    *box = ops::NumberBox::with_range(PARAM_MIN, PARAM_MAX);
  sr = 44100;
  invsr = 1 / sr;
  vs = maxvs = 0;
  scopetilde_01 = {};

  Section* sections[] = {&lookahead, &volumeRamp, &attackDetection};
  for (Section* section : sections) {
    section->engine = engine;
    section->patcher = static_cast<PatcherEventTarget*>(this);
    section->initialize();
    section->parameterOffset = NUM_PARAMETERS;
  }

  initializeObjects();
  allocateDataRefs();
  updateTime(getEngine()->getCurrentTime());

  paramInitIndices.length = 0;
  paramInitOrder.length = 0;
  for (Index i = 0; i < NUM_PARAMETERS; ++i) {
    paramInitIndices.push(i);
    paramInitOrder.push(i + 1);
  }
  listquicksort(paramInitOrder, paramInitIndices, 0, Int(NUM_PARAMETERS) - 1);
  for (Index i = 0; i < NUM_PARAMETERS; ++i)
    getEngine()->scheduleParameterBang(paramInitIndices[i], 0);
  isInitialized = true;
}

void Swell::initializeObjects() {
  EngineInterface* e = getEngine();
  e->sendNumMessage(SETUP, NUMBER_LOOKAHEAD, 1, _currentTime);
  e->sendNumMessage(SETUP, NUMBER_TIME, 1, _currentTime);
  scopetilde_01_values.allocate(0, ops::ScopeMonitor::LENGTH, false);
  e->sendNumMessage(SETUP, NUMBER_SENSE, 1, _currentTime);
  e->sendNumMessage(SETUP, NUMBER_SLOPE, 1, _currentTime);
  lookahead.initializeObjects();
  volumeRamp.initializeObjects();
  attackDetection.initializeObjects();
}

void Swell::allocateDataRefs() {
  lookahead.allocateDataRefs();
  volumeRamp.allocateDataRefs();
  attackDetection.allocateDataRefs();

  DataRef& table = VORNDefaultSinus;
  if (table.requestedSize == 0) return;
  if (table.fresh) {
    if (table.type.type == DataType::Untyped) {
      table.type.type = DataType::Sample;
      table.type.channels = 0;
      table.type.samplerate = 44100;
    } else if (table.type.channels > 0) {
      auto* values = reinterpret_cast<double*>(table.data);
      const std::size_t frames = table.size / sizeof(double) / table.type.channels;
      for (std::size_t i = 0; i < frames; ++i)
        values[i] = std::cos(2 * M_PI * double(i) / double(frames));
    }
  }
  getEngine()->sendDataRefUpdated(0);
}

void Swell::prepareToProcess(number sampleRate, Index maxBlockSize, bool force) {
  if (maxBlockSize > maxvs || !didAllocateSignals) {
    for (SignalBuffer* b : {&zeroBuffer, &dummyBuffer, &dL, &dR, &env}) b->resize(maxBlockSize);
    didAllocateSignals = true;
  }
  bool changed = false;
  if (sampleRate != sr || maxBlockSize != maxvs) {
    vs = maxvs = maxBlockSize;
    sr = sampleRate;
    invsr = 1 / sampleRate;
    changed = true;
  }
  if (changed || force || !scopetilde_01.set_up) {
    scopetilde_01.prepare();
    getEngine()->sendListMessage(SETUP, SCOPE_ENVELOPE, list(1, 1, sr, 0, 1, 0, 0, 128, 1),
                                 _currentTime);
  }
  lookahead.prepareToProcess(sampleRate, maxBlockSize, force);
  volumeRamp.prepareToProcess(sampleRate, maxBlockSize, force);
  attackDetection.prepareToProcess(sampleRate, maxBlockSize, force);
}

void Swell::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
                    Index n) {
  // A block above the prepared maximum would overrun the signal buffers: run it in pieces.
  if (splitOversizedBlock<3>(inputs, numInputs, outputs, numOutputs, n, maxvs,
                             [this](auto ins, Index ni, auto outs, Index no, Index len) {
                               process(ins, ni, outs, no, len);
                             }))
    return;
  vs = n;
  updateTime(getEngine()->getCurrentTime());
  const SampleValue* in1 = inputOrZero(inputs, numInputs, 0, zeroBuffer);
  const SampleValue* in2 = inputOrZero(inputs, numInputs, 1, zeroBuffer);
  SampleValue* out1 = outputOrDummy(outputs, numOutputs, 0, dummyBuffer);
  SampleValue* out2 = outputOrDummy(outputs, numOutputs, 1, dummyBuffer);
  SampleValue* out3 = outputOrDummy(outputs, numOutputs, 2, dummyBuffer);

  const SampleValue* dry[] = {in1, in2};
  SampleValue* const delayed[] = {dL.data(), dR.data()};
  lookahead.process(dry, 2, delayed, 2, n);
  attackDetection.process(dry, 2, nullptr, 0, n);
  SampleValue* const envelope[] = {env.data()};
  volumeRamp.process(nullptr, 0, envelope, 1, n);

  for (Index i = 0; i < n; ++i) out2[i] = dR[i] * env[i];
  for (Index i = 0; i < n; ++i) out1[i] = dL[i] * env[i];
  scopetilde_01.process(env.data(), zeroBuffer.data(), long(n), [&](std::span<const double> r) {
    scopetilde_01_values.length = r.size();
    for (std::size_t i = 0; i < r.size(); ++i) scopetilde_01_values[i] = r[i];
    getEngine()->sendListMessage(MONITOR, SCOPE_ENVELOPE, scopetilde_01_values, _currentTime);
    scopetilde_01_values.length = 0;
  });
  for (Index i = 0; i < n; ++i) out3[i] = env[i];
  audioProcessSampleCount += n;
}

DataRef* Swell::getDataRef(DataRefIndex index) {
  return index == 0 ? &VORNDefaultSinus : nullptr;
}

// The library's factory: a new top patcher, constructed but not initialized.
PatcherInterface* createvornmatic() {
  return new Swell();
}

}  // namespace VORN
