// The reverb top's number boxes: each reports its value and hands it to the section it feeds,
// at the top's current time.
#include "vornmatic.hpp"

namespace VORN {

using namespace reverb;

using Top = vornmatic<EXTERNALENGINE>;

// The octave section is given showNumber's return value, not v, so whatever showNumber does to the
// value is what the section receives.
void Top::numberobj_51_value_set(number v) {
  at(octave).numberobj_08_value_set(showNumber(numberobj_51, OBJ_OCTDAMP, v));
}
void Top::numberobj_52_value_set(number v) {
  // The volumes section takes three of these boxes: octave volume into its box 11 here, pitch
  // volume into 15 and reverb volume into 13 below.
  at(volumes).numberobj_11_value_set(showNumber(numberobj_52, OBJ_OCTVOL, v));
}
void Top::numberobj_53_value_set(number v) {
  at(mix).numberobj_10_value_set(showNumber(numberobj_53, OBJ_MIX, v));
}
void Top::numberobj_54_value_set(number v) {
  // Damp, decay, jitter, size and diff reach their section through map_params() instead of at(),
  // each on its own setter.
  map_params().numberobj_18_value_set(showNumber(numberobj_54, OBJ_DAMP, v));
}
void Top::numberobj_55_value_set(number v) {
  map_params().numberobj_20_value_set(showNumber(numberobj_55, OBJ_DECAY, v));
}
void Top::numberobj_56_value_set(number v) {
  at(volumes).numberobj_15_value_set(showNumber(numberobj_56, OBJ_PITCHVOL, v));
}
void Top::numberobj_57_value_set(number v) {
  at(volumes).numberobj_13_value_set(showNumber(numberobj_57, OBJ_REVVOL, v));
}
void Top::numberobj_58_value_set(number v) {
  map_params().numberobj_22_value_set(showNumber(numberobj_58, OBJ_JITTER, v));
}
void Top::numberobj_59_value_set(number v) {
  map_params().numberobj_24_value_set(showNumber(numberobj_59, OBJ_SIZE, v));
}
void Top::numberobj_60_value_set(number v) {
  map_params().diff_value_set(showNumber(numberobj_60, OBJ_DIFF, v));
}
void Top::numberobj_61_value_set(number v) {
  // Pitch and window both land in the pitch section, on its boxes 47 and 49.
  at(pitch).numberobj_47_value_set(showNumber(numberobj_61, OBJ_PITCH, v));
}
void Top::numberobj_62_value_set(number v) {
  at(chorus).numberobj_28_value_set(showNumber(numberobj_62, OBJ_CHORUS, v));
}
void Top::numberobj_63_value_set(number v) {
  at(feedback).numberobj_39_value_set(showNumber(numberobj_63, OBJ_FEEDBACK, v));
}
void Top::numberobj_64_value_set(number v) {
  at(pitch).numberobj_49_value_set(showNumber(numberobj_64, OBJ_WINDOW, v));
}
void Top::numberobj_65_value_set(number v) {
  at(delay).numberobj_43_value_set(showNumber(numberobj_65, OBJ_DELAY, v));
}

}  // namespace VORN

namespace VORN {

// The feedback section's time is moved first, so the semitone value set next is applied at this
// time and not at whatever time the section last held.
void vornmatic<EXTERNALENGINE>::feedback_pitch(MillisecondTime time, number st) {
  feedback.updateTime(time);
  feedback.numberobj_42_value_set(st);
}

// Passes this subpatcher's own currentTime up to the top, which owns the feedback section.
void VORNSubpatcher_1129::after_semitones(number st) {
  parentAs<vornmatic<EXTERNALENGINE>>()->feedback_pitch(currentTime, st);
}

}  // namespace VORN
