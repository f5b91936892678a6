// Object ids of the reverb's top number boxes (sdbm hashes of their texts).
#pragma once

#include "runtime/vorn.hpp"

namespace VORN::reverb {

// Each tag is the sdbm value of the box's text, evaluated at compile time; the trailing name is
// the member of the top patcher that holds the box, matching the pairs in its NUMBER_BOXES table.
inline constexpr MessageTag OBJ_OCTDAMP = sdbm("number_obj-106");  // numberobj_51
inline constexpr MessageTag OBJ_OCTVOL = sdbm("number_obj-95");    // numberobj_52
inline constexpr MessageTag OBJ_MIX = sdbm("number_obj-23");       // numberobj_53
inline constexpr MessageTag OBJ_DAMP = sdbm("number_obj-42");      // numberobj_54
inline constexpr MessageTag OBJ_DECAY = sdbm("number_obj-36");     // numberobj_55
inline constexpr MessageTag OBJ_PITCHVOL = sdbm("number_obj-94");  // numberobj_56
inline constexpr MessageTag OBJ_REVVOL = sdbm("number_obj-89");    // numberobj_57
inline constexpr MessageTag OBJ_JITTER = sdbm("number_obj-54");    // numberobj_58
inline constexpr MessageTag OBJ_SIZE = sdbm("number_obj-38");      // numberobj_59
inline constexpr MessageTag OBJ_DIFF = sdbm("number_obj-40");      // numberobj_60
inline constexpr MessageTag OBJ_PITCH = sdbm("number_obj-21");     // numberobj_61
inline constexpr MessageTag OBJ_CHORUS = sdbm("number_obj-69");    // numberobj_62
inline constexpr MessageTag OBJ_FEEDBACK = sdbm("number_obj-73");  // numberobj_63
inline constexpr MessageTag OBJ_WINDOW = sdbm("number_obj-9");     // numberobj_64
inline constexpr MessageTag OBJ_DELAY = sdbm("number_obj-15");     // numberobj_65

// The same fifteen tags, each paired with the text it was hashed from, listed by the number in the
// text (9, 15, 21, … 106) rather than in the order of the constants above; a text changed in one
// place must be changed in the other, or a pair's tag and text disagree.
inline constexpr TagEntry TOP_TAGS[] = {
    {OBJ_WINDOW, "number_obj-9"},    {OBJ_DELAY, "number_obj-15"},
    {OBJ_PITCH, "number_obj-21"},    {OBJ_MIX, "number_obj-23"},
    {OBJ_DECAY, "number_obj-36"},    {OBJ_SIZE, "number_obj-38"},
    {OBJ_DIFF, "number_obj-40"},     {OBJ_DAMP, "number_obj-42"},
    {OBJ_JITTER, "number_obj-54"},   {OBJ_CHORUS, "number_obj-69"},
    {OBJ_FEEDBACK, "number_obj-73"}, {OBJ_REVVOL, "number_obj-89"},
    {OBJ_PITCHVOL, "number_obj-94"}, {OBJ_OCTVOL, "number_obj-95"},
    {OBJ_OCTDAMP, "number_obj-106"},
};

}  // namespace VORN::reverb
