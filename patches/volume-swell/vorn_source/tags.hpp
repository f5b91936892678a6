// Message tags and object ids of the volume swell patch (sdbm hashes of their texts).
#pragma once

#include "runtime/vorn.hpp"

namespace VORN::swell {

// Message words (beside the runtime's TAG_VALIN ... TAG_BANGOUT).
inline constexpr MessageTag MONITOR = sdbm("monitor");
// Tag of the bang message sent when a rise passes the gap test.
inline constexpr MessageTag ATTACK = sdbm("attack");

// Objects of the top patcher.
inline constexpr MessageTag NUMBER_LOOKAHEAD = sdbm("number_obj-29");
// Each id is the hash of the object's text, so renaming an object in that text changes its id.
inline constexpr MessageTag NUMBER_SENSE = sdbm("number_obj-110");
inline constexpr MessageTag NUMBER_TIME = sdbm("number_obj-119");
inline constexpr MessageTag NUMBER_SLOPE = sdbm("number_obj-24");
inline constexpr MessageTag BUTTON_SWELL = sdbm("button_obj-102");
inline constexpr MessageTag SCOPE_ENVELOPE = sdbm("scope~_obj-10");

// Objects of "Lookahead~".
inline constexpr MessageTag LA_NUMBER_SAMPLES = sdbm("Lookahead~/number_obj-10");
// The Lookahead section shows its numbers under these ids and announces them from
// initializeObjects.
inline constexpr MessageTag LA_NUMBER_PERCENT = sdbm("Lookahead~/number_obj-6");
inline constexpr MessageTag LA_NUMBER_MS = sdbm("Lookahead~/number_obj-31");

// Objects of "VolumeRamp~".
inline constexpr MessageTag VR_BUTTON = sdbm("VolumeRamp~/button_obj-3");
// The two scope ids receive both the setup list and the monitor reports of VolumeRamp~.
inline constexpr MessageTag VR_SCOPE_COSINE = sdbm("VolumeRamp~/scope~_obj-1");
inline constexpr MessageTag VR_SCOPE_ENVELOPE = sdbm("VolumeRamp~/scope~_obj-11");
inline constexpr MessageTag VR_NUMBER_TIME = sdbm("VolumeRamp~/number_obj-8");
inline constexpr MessageTag VR_NUMBER_MS = sdbm("VolumeRamp~/number_obj-121");
inline constexpr MessageTag VR_NUMBER_SLOPE = sdbm("VolumeRamp~/number_obj-84");
inline constexpr MessageTag VR_NUMBER_WARP = sdbm("VolumeRamp~/number_obj-22");

// Objects of "AttackDetection~".
inline constexpr MessageTag AD_NUMBER_SENSE = sdbm("AttackDetection~/number_obj-61");
// The section prefix keeps these ids apart from top-patcher objects of the same name. For example,
// number_obj-29 is both NUMBER_LOOKAHEAD and, prefixed, AD_NUMBER_OFFSET.
inline constexpr MessageTag AD_NUMBER_GAP = sdbm("AttackDetection~/number_obj-58");
inline constexpr MessageTag AD_NUMBER_OFFSET = sdbm("AttackDetection~/number_obj-29");
inline constexpr MessageTag AD_NUMBER_SINCE_FALL = sdbm("AttackDetection~/number_obj-74");
inline constexpr MessageTag AD_TOGGLE_GATE = sdbm("AttackDetection~/toggle_obj-64");
inline constexpr MessageTag AD_TOGGLE_ACCEPT = sdbm("AttackDetection~/toggle_obj-16");
// Button ids under which the rise, fall and accepted-attack bangouts are sent.
inline constexpr MessageTag AD_BUTTON_RISE = sdbm("AttackDetection~/button_obj-78");
inline constexpr MessageTag AD_BUTTON_FALL = sdbm("AttackDetection~/button_obj-80");
inline constexpr MessageTag AD_BUTTON_ATTACK = sdbm("AttackDetection~/button_obj-53");

}  // namespace VORN::swell
