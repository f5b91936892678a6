// "Pitch~" and "Octave~": block flow, start-up messages and the octave layer's low-pass.
#include "pitch_octave.hpp"

#include "operator_blocks.hpp"

namespace VORN {

// Each block starts the shifters' block state, then the shifters write straight into the host
// outputs, since Pitch~ has nothing after them. The sample count then moves on by n.
void VORNSubpatcher_1129::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                                  Index numOutputs, Index n) {
  begin_block(n);
  // A missing output channel gets dummyBuffer, so run_shifters can always write two channels. With
  // no outputs, both pointers share the one dummy.
  SampleValue* outL = outputOrDummy(outputs, numOutputs, 0, dummyBuffer);
  SampleValue* outR = outputOrDummy(outputs, numOutputs, 1, dummyBuffer);
  run_shifters(inputs, numInputs, outL, outR, n);
  sampleCount += n;
}

void VORNSubpatcher_1122::assignDefaults() {
  assign_chain_defaults();
  // The two start-up values: -12 semitones, which is an octave down, and a 125 ms window. The
  // clock events or start-up bangs set up by this section send them on.
  loadmess_01 = ops::StartupMessage::of(-12);
  loadmess_02 = ops::StartupMessage::of(125);
  numberobj_07 = numberobj_08 = {};
  cutoffRamp = {};
  // Before any octdamp or cutoff value arrives, the cutoff ramp holds 2700 Hz.
  cutoffRamp.value = 2700;
  cutoffRamp.default_time_ms = RAMP_MS;
  cutoffRamp.keep_time = true;
  onepole_left = onepole_right = {};
}

void VORNSubpatcher_1122::initializeObjects() {
  announce_chain();
  announceNumberBoxes({OBJ_CUTOFF, OBJ_DAMP});
}

void VORNSubpatcher_1122::scheduleStartupEvents() {
  // The time is updated first, so both start-up clock events fall at the section's current time.
  updateTime(getEngine()->getCurrentTime());
  getEngine()->scheduleClockEvent(static_cast<PatcherEventTarget*>(this), CLOCK_LOADMESS_SEMITONES,
                                  currentTime);
  getEngine()->scheduleClockEvent(static_cast<PatcherEventTarget*>(this), CLOCK_LOADMESS_WINDOW,
                                  currentTime);
}

void VORNSubpatcher_1122::prepareToProcess(number rate, Index maxBlock, bool force) {
  // The two one-poles are reset only when prepare_chain returns true. Otherwise they keep their
  // state across the prepare.
  if (prepare_chain(rate, maxBlock, force, cutoff)) {
    onepole_left.reset();
    onepole_right.reset();
  }
  prepareSections(rate, maxBlock, force);
}

void VORNSubpatcher_1122::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                                  Index numOutputs, Index n) {
  begin_block(n);
  SampleValue* outL = outputOrDummy(outputs, numOutputs, 0, dummyBuffer);
  SampleValue* outR = outputOrDummy(outputs, numOutputs, 1, dummyBuffer);
  // The shifted pair goes to the shiftedL/shiftedR scratch buffers and not to the outputs, because
  // the low-pass still follows.
  run_shifters(inputs, numInputs, shiftedL.data(), shiftedR.data(), n);
  // The ramp has to fill cutoff for all n frames before one_pole_pair reads them, one cutoff per
  // frame.
  perform_ramp(cutoffRamp, CLOCK_CUTOFF_RAMP, cutoff.data(), n);
  reverb::one_pole_pair(onepole_left, onepole_right, shiftedL.data(), shiftedR.data(),
                        cutoff.data(), outL, outR, n, sampleRate);
  sampleCount += n;
}

void VORNSubpatcher_1122::processClockEvent(MillisecondTime time, ClockId index, bool,
                                            ParameterValue) {
  updateTime(time);
  // The two checks are independent. A clock index that matches neither start-up event does
  // nothing.
  if (index == CLOCK_LOADMESS_SEMITONES) loadmess_01_message_bang();
  if (index == CLOCK_LOADMESS_WINDOW) loadmess_02_message_bang();
}

void VORNSubpatcher_1122::processBangMessage(MessageTag tag, MessageTag objectId,
                                             MillisecondTime time) {
  updateTime(time);
  // Any bang other than the start-up bang is ignored, whatever its object.
  if (tag != reverb::STARTUPBANG) return;
  if (objectId == OBJ_LOADMESS_SEMITONES) loadmess_01_message_bang();
  if (objectId == OBJ_LOADMESS_WINDOW) loadmess_02_message_bang();
}

void VORNSubpatcher_1122::numberobj_08_value_set(number v) {
  // The octdamp value is shown in its box first. scale_01 then maps the shown value to a cutoff in
  // Hz, which goes down the same path as a typed cutoff.
  numberobj_07_value_set(scale_01.map(showNumber(numberobj_08, OBJ_DAMP, v)));
}

void VORNSubpatcher_1122::numberobj_07_value_set(number v) {
  // The cutoff box shows the value, and that value becomes the ramp's new target rather than a
  // jump.
  ramp_to(cutoffRamp, showNumber(numberobj_07, OBJ_CUTOFF, v));
}

}  // namespace VORN
