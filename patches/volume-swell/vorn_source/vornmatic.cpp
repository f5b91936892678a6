// The volume swell patcher: set-up, data references, preparation, the wiring of one audio
// block, and the top's number boxes with the paths into the sections.
#include "vornmatic.hpp"

#include <cmath>

#include "tags.hpp"

namespace VORN {

using namespace swell;
using Swell = vornmatic<EXTERNALENGINE>;

// Names the default sine table and gives each of the four top number boxes the 0 to 100 percent
// range, matching the parameter limits so a box and its parameter agree on bounds.
void Swell::assignDefaults() {
  VORNDefaultSinus.setup("VORNDefaultSinus", 0);
  for (ops::NumberBox* box : {&numberobj_12, &numberobj_13, &numberobj_14, &numberobj_15})
    *box = ops::NumberBox::with_range(PARAM_MIN, PARAM_MAX);
  scopetilde_01 = {};
}

// Tells the engine about the top number boxes in two pairs, sizes the scope's outgoing list to the
// scope length with no entries in use, and then lets each section run its own set-up in a fixed
// order.
void Swell::initializeObjects() {
  announceNumberBoxes({NUMBER_LOOKAHEAD, NUMBER_TIME});
  scopetilde_01_values.allocate(0, ops::ScopeMonitor::LENGTH, false);
  announceNumberBoxes({NUMBER_SENSE, NUMBER_SLOPE});
  lookahead.initializeObjects();
  volumeRamp.initializeObjects();
  attackDetection.initializeObjects();
}

// Sections allocate their references first; the shared table is then finished here and announced
// as reference 0 even when it was not fresh.
void Swell::allocateDataRefs() {
  lookahead.allocateDataRefs();
  volumeRamp.allocateDataRefs();
  attackDetection.allocateDataRefs();

  DataRef& table = VORNDefaultSinus;
  // A table nobody asked a size for is left alone and not announced.
  if (table.requestedSize == 0) return;
  if (table.fresh) {
    // An untyped table only gets its type this pass; filling waits for a later pass where channels
    // is above zero.
    if (table.type.type == DataType::Untyped) {
      table.type.type = DataType::Sample;
      table.type.channels = 0;
      table.type.samplerate = 44100;
    } else if (table.type.channels > 0) {
      auto* values = reinterpret_cast<double*>(table.data);
      // Fills one cosine cycle over the frame count: with 512 frames, entry 0 is 1, entry 128 is
      // about 0 and entry 256 is -1.
      const std::size_t frames = table.size / sizeof(double) / table.type.channels;
      for (std::size_t i = 0; i < frames; ++i)
        values[i] = std::cos(2 * M_PI * double(i) / double(frames));
    }
  }
  getEngine()->sendDataRefUpdated(0);
}

void Swell::prepareToProcess(number rate, Index maxBlock, bool force) {
  // The scope is prepared again and its setup list re-sent, carrying the current sample rate, when
  // prepareBlockState returns true, when forced, or when the scope was never set up.
  if (prepareBlockState(rate, maxBlock, zeroBuffer, dummyBuffer, dL, dR, env) || force ||
      !scopetilde_01.set_up) {
    scopetilde_01.prepare();
    getEngine()->sendListMessage(TAG_SETUP, SCOPE_ENVELOPE,
                                 list(1, 1, sampleRate, 0, 1, 0, 0, 128, 1), currentTime);
  }
  prepareSections(rate, maxBlock, force);
}

void Swell::processBlock(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                         Index numOutputs, Index n) {
  const auto [in1, in2, out1, out2] =
      stereoChannels(inputs, numInputs, outputs, numOutputs, zeroBuffer, dummyBuffer);
  SampleValue* out3 = outputOrDummy(outputs, numOutputs, 2, dummyBuffer);

  const SampleValue* dry[] = {in1, in2};
  SampleValue* const delayed[] = {dL.data(), dR.data()};
  // Order matters: the sections fill the delayed pair and the envelope before the loops below
  // multiply them.
  lookahead.process(dry, 2, delayed, 2, n);
  attackDetection.process(dry, 2, nullptr, 0, n);
  SampleValue* const envelope[] = {env.data()};
  volumeRamp.process(nullptr, 0, envelope, 1, n);

  for (Index i = 0; i < n; ++i) out2[i] = dR[i] * env[i];
  for (Index i = 0; i < n; ++i) out1[i] = dL[i] * env[i];
  // The callback turns the scope's reading into a list, sends it as a monitor message, then
  // empties the list so no stale entries stay.
  scopetilde_01.process(env.data(), zeroBuffer.data(), long(n), [&](std::span<const double> r) {
    scopetilde_01_values.length = r.size();
    for (std::size_t i = 0; i < r.size(); ++i) scopetilde_01_values[i] = r[i];
    getEngine()->sendListMessage(MONITOR, SCOPE_ENVELOPE, scopetilde_01_values, currentTime);
    scopetilde_01_values.length = 0;
  });
  // The third output carries the bare envelope, unmultiplied.
  for (Index i = 0; i < n; ++i) out3[i] = env[i];
}

void Swell::numberobj_12_value_set(number v) {
  // Shows the value, advances the section's clock to the top's time, then passes on the value the
  // box stored rather than v, so the section sees what the box accepted.
  showNumber(numberobj_12, NUMBER_LOOKAHEAD, v);
  lookahead.updateTime(currentTime);
  lookahead.numberobj_02_value_set(numberobj_12.value);
}

void Swell::numberobj_13_value_set(number v) {
  showNumber(numberobj_13, NUMBER_TIME, v);
  volumeRamp.updateTime(currentTime);
  volumeRamp.numberobj_05_value_set(numberobj_13.value);
}

void Swell::numberobj_14_value_set(number v) {
  showNumber(numberobj_14, NUMBER_SENSE, v);
  attackDetection.updateTime(currentTime);
  attackDetection.numberobj_10_value_set(numberobj_14.value);
}

void Swell::numberobj_15_value_set(number v) {
  showNumber(numberobj_15, NUMBER_SLOPE, v);
  volumeRamp.updateTime(currentTime);
  volumeRamp.numberobj_06_value_set(numberobj_15.value);
}

void Swell::button_01_bangval_bang() {
  sendBangout(BUTTON_SWELL);
  volumeRamp.updateTime(currentTime);
  volumeRamp.button_01_bangval_bang();
}

// Only index 0 exists, matching getNumDataRefs; any other index gets null.
DataRef* Swell::getDataRef(DataRefIndex index) {
  return index == 0 ? &VORNDefaultSinus : nullptr;
}

// The library's factory: a new top patcher, constructed but not initialized.
PatcherInterface* createvornmatic() {
  return new Swell();
}

}  // namespace VORN
