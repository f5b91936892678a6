// Message tags, object ids and clock indices of the tuner patcher and its Convert section.
#pragma once

#include "runtime/vorn.hpp"

namespace VORN::tuner {

// Outports (sent with object id 0).
constexpr MessageTag TAG_PITCH = sdbm("pitch");
constexpr MessageTag TAG_CENTS = sdbm("cents");
constexpr MessageTag TAG_VELOCITY = sdbm("velocity");

// Objects of the top patcher.
constexpr MessageTag OBJ_NUMBER_13 = sdbm("number_obj-13");    // note out
constexpr MessageTag OBJ_NUMBER_18 = sdbm("number_obj-18");    // detected frequency
constexpr MessageTag OBJ_NUMBER_41 = sdbm("number_obj-41");    // threshold in %
constexpr MessageTag OBJ_NUMBER_59 = sdbm("number_obj-59");    // gain in dB
constexpr MessageTag OBJ_NUMBER_96 = sdbm("number_obj-96");    // gain in %
constexpr MessageTag OBJ_NUMBER_97 = sdbm("number_obj-97");    // smoothing in %
constexpr MessageTag OBJ_NUMBER_111 = sdbm("number_obj-111");  // linear gain
constexpr MessageTag OBJ_NUMBER_114 = sdbm("number_obj-114");  // threshold in dB
constexpr MessageTag OBJ_NUMBER_116 = sdbm("number_obj-116");  // cents out
constexpr MessageTag OBJ_NUMBER_117 = sdbm("number_obj-117");  // linear threshold
constexpr MessageTag OBJ_NUMBER_128 = sdbm("number_obj-128");  // detected amplitude
constexpr MessageTag OBJ_NUMBER_141 = sdbm("number_obj-141");  // velocity out
constexpr MessageTag OBJ_BUTTON_98 = sdbm("button_obj-98");
constexpr MessageTag OBJ_BUTTON_100 = sdbm("button_obj-100");
constexpr MessageTag OBJ_BUTTON_142 = sdbm("button_obj-142");

// Objects of the Convert section.
constexpr MessageTag OBJ_CONVERT_NUMBER_2 = sdbm("Convert/number_obj-2");      // window length
constexpr MessageTag OBJ_CONVERT_NUMBER_12 = sdbm("Convert/number_obj-12");    // nearest note
constexpr MessageTag OBJ_CONVERT_NUMBER_13 = sdbm("Convert/number_obj-13");    // changed note
constexpr MessageTag OBJ_CONVERT_NUMBER_27 = sdbm("Convert/number_obj-27");    // median Hz
constexpr MessageTag OBJ_CONVERT_NUMBER_43 = sdbm("Convert/number_obj-43");    // fractional note
constexpr MessageTag OBJ_CONVERT_NUMBER_66 = sdbm("Convert/number_obj-66");    // signed fraction
constexpr MessageTag OBJ_CONVERT_NUMBER_79 = sdbm("Convert/number_obj-79");    // rounded fraction
constexpr MessageTag OBJ_CONVERT_NUMBER_116 = sdbm("Convert/number_obj-116");  // cents
constexpr MessageTag OBJ_CONVERT_NUMBER_133 = sdbm("Convert/number_obj-133");  // velocity
constexpr MessageTag OBJ_CONVERT_NUMBER_139 = sdbm("Convert/number_obj-139");  // sqrt amplitude
constexpr MessageTag OBJ_CONVERT_NUMBER_141 = sdbm("Convert/number_obj-141");  // changed velocity
constexpr MessageTag OBJ_CONVERT_NUMBER_146 = sdbm("Convert/number_obj-146");  // amplitude
constexpr MessageTag OBJ_CONVERT_NUMBER_147 = sdbm("Convert/number_obj-147");  // accepted Hz
constexpr MessageTag OBJ_CONVERT_BUTTON_98 = sdbm("Convert/button_obj-98");
constexpr MessageTag OBJ_CONVERT_BUTTON_100 = sdbm("Convert/button_obj-100");
constexpr MessageTag OBJ_CONVERT_BUTTON_142 = sdbm("Convert/button_obj-142");

// Clock indices of the top patcher's own events.
constexpr ClockId CLOCK_FREQUENCY = 0x17210FD7;
constexpr ClockId CLOCK_AMPLITUDE = 0x6AE2537A;
constexpr ClockId CLOCK_ONSET = 0x211F30BD;
constexpr ClockId CLOCK_GAIN_RAMP_END = 0xFC4D4C4F;

constexpr TagEntry TOP_TAGS[] = {
    {TAG_PITCH, "pitch"},
    {TAG_CENTS, "cents"},
    {TAG_VELOCITY, "velocity"},
    {OBJ_NUMBER_13, "number_obj-13"},
    {OBJ_NUMBER_18, "number_obj-18"},
    {OBJ_NUMBER_41, "number_obj-41"},
    {OBJ_NUMBER_59, "number_obj-59"},
    {OBJ_NUMBER_96, "number_obj-96"},
    {OBJ_NUMBER_97, "number_obj-97"},
    {OBJ_NUMBER_111, "number_obj-111"},
    {OBJ_NUMBER_114, "number_obj-114"},
    {OBJ_NUMBER_116, "number_obj-116"},
    {OBJ_NUMBER_117, "number_obj-117"},
    {OBJ_NUMBER_128, "number_obj-128"},
    {OBJ_NUMBER_141, "number_obj-141"},
    {OBJ_BUTTON_98, "button_obj-98"},
    {OBJ_BUTTON_100, "button_obj-100"},
    {OBJ_BUTTON_142, "button_obj-142"},
};

constexpr TagEntry CONVERT_TAGS[] = {
    {OBJ_CONVERT_NUMBER_2, "Convert/number_obj-2"},
    {OBJ_CONVERT_NUMBER_12, "Convert/number_obj-12"},
    {OBJ_CONVERT_NUMBER_13, "Convert/number_obj-13"},
    {OBJ_CONVERT_NUMBER_27, "Convert/number_obj-27"},
    {OBJ_CONVERT_NUMBER_43, "Convert/number_obj-43"},
    {OBJ_CONVERT_NUMBER_66, "Convert/number_obj-66"},
    {OBJ_CONVERT_NUMBER_79, "Convert/number_obj-79"},
    {OBJ_CONVERT_NUMBER_116, "Convert/number_obj-116"},
    {OBJ_CONVERT_NUMBER_133, "Convert/number_obj-133"},
    {OBJ_CONVERT_NUMBER_139, "Convert/number_obj-139"},
    {OBJ_CONVERT_NUMBER_141, "Convert/number_obj-141"},
    {OBJ_CONVERT_NUMBER_146, "Convert/number_obj-146"},
    {OBJ_CONVERT_NUMBER_147, "Convert/number_obj-147"},
    {OBJ_CONVERT_BUTTON_98, "Convert/button_obj-98"},
    {OBJ_CONVERT_BUTTON_100, "Convert/button_obj-100"},
    {OBJ_CONVERT_BUTTON_142, "Convert/button_obj-142"},
};

}  // namespace VORN::tuner
