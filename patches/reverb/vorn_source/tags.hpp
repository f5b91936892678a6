// Message tags and object ids of the reverb patch (sdbm hashes of their texts).
#pragma once

#include "runtime/vorn.hpp"

namespace VORN::reverb {

// Message words.
inline constexpr MessageTag STARTUPBANG = sdbm("startupbang");

// "Mix~".
inline constexpr MessageTag MIX_NUMBER_FRACTION = sdbm("Mix~/number_obj-5");
// Each tag is the sdbm hash of its object's full path, computed at compile time, so it matches
// only a text spelled exactly the same, as in the sections' TAGS tables.
inline constexpr MessageTag MIX_NUMBER_PERCENT = sdbm("Mix~/number_obj-8");

// "Volumes~".
inline constexpr MessageTag VOLUMES_NUMBER_OCT_PERCENT = sdbm("Volumes~/number_obj-36");
// Percent and gain boxes come in pairs, one pair for each volume: octave, reverb and pitch.
inline constexpr MessageTag VOLUMES_NUMBER_OCT_GAIN = sdbm("Volumes~/number_obj-39");
inline constexpr MessageTag VOLUMES_NUMBER_REV_PERCENT = sdbm("Volumes~/number_obj-112");
inline constexpr MessageTag VOLUMES_NUMBER_REV_GAIN = sdbm("Volumes~/number_obj-151");
inline constexpr MessageTag VOLUMES_NUMBER_PITCH_PERCENT = sdbm("Volumes~/number_obj-14");
inline constexpr MessageTag VOLUMES_NUMBER_PITCH_GAIN = sdbm("Volumes~/number_obj-17");

// "Delay~".
inline constexpr MessageTag DELAY_NUMBER_MS = sdbm("Delay~/number_obj-112");
// Same "Delay~" prefix; only the object id tells this tag apart from the one above.
inline constexpr MessageTag DELAY_NUMBER_SAMPLES = sdbm("Delay~/number_obj-151");

// "Reverb~/MapParams".
inline constexpr MessageTag MAP_NUMBER_DAMP = sdbm("Reverb~/MapParams/number_obj-9");
// All ten map tags share the "Reverb~/MapParams/" prefix, but the hash covers the whole path, so
// the prefix alone never identifies them.
inline constexpr MessageTag MAP_NUMBER_CUTOFF = sdbm("Reverb~/MapParams/number_obj-4");
inline constexpr MessageTag MAP_NUMBER_DECAY = sdbm("Reverb~/MapParams/number_obj-2");
inline constexpr MessageTag MAP_NUMBER_DECAY_GAIN = sdbm("Reverb~/MapParams/number_obj-26");
inline constexpr MessageTag MAP_NUMBER_JITTER = sdbm("Reverb~/MapParams/number_obj-54");
inline constexpr MessageTag MAP_NUMBER_JITTER_MS = sdbm("Reverb~/MapParams/number_obj-67");
inline constexpr MessageTag MAP_NUMBER_SIZE = sdbm("Reverb~/MapParams/number_obj-23");
inline constexpr MessageTag MAP_NUMBER_SIZE_FACTOR = sdbm("Reverb~/MapParams/number_obj-21");
inline constexpr MessageTag MAP_NUMBER_DIFF = sdbm("Reverb~/MapParams/number_obj-18");
inline constexpr MessageTag MAP_NUMBER_SPREAD = sdbm("Reverb~/MapParams/number_obj-16");

// Clock indices of the ramps' end-of-list events.
inline constexpr ClockId CLOCK_RAMP_1 = -62043057;
// Unlike the tags above, these are literal values rather than sdbm hashes of a text, so renaming a
// ramp leaves its id unchanged.
inline constexpr ClockId CLOCK_RAMP_2 = -444440180;
inline constexpr ClockId CLOCK_RAMP_3 = -1621164530;
inline constexpr ClockId CLOCK_RAMP_4 = -2003561653;
inline constexpr ClockId CLOCK_RAMP_5 = 1114681293;

}  // namespace VORN::reverb
