// The rotary speaker's parameter table and its top number boxes, which hand each parameter's
// value to the entry boxes of its sections.
#include "vornmatic.hpp"

namespace VORN {

namespace {

using Top = vornmatic<EXTERNALENGINE>;

// The nine names of a multiplier parameter, indexed 0..8: index 4 is "x1", the lower indices
// divide and the higher ones multiply.
const char* MULTIPLIERS[] = {"/4", "/3", "/2", "/1.5", "x1", "x1.5", "x2", "x3", "x4"};

// Builds a percentage parameter over min..100, with min 0 unless given (the pan and balance rows
// pass -100), no enumerated names and the unit "%".
constexpr ParameterSpec percent(const char* id, const char* display, double min = 0) {
  return {id, min, 100, 0, 1, 0, nullptr, display, "%"};
}
// Builds an enumerated parameter over 0..8 whose 9 matches the nine MULTIPLIERS entries, so each
// integer value names one of them.
constexpr ParameterSpec multiplier(const char* id, const char* display) {
  return {id, 0, 8, 0, 1, 9, MULTIPLIERS, display, "Mult"};
}

}  // namespace

// A row's position here is the parameter's index, and each row pairs the spec with the setter of
// the top number box that receives it; box numbers do not follow the rows, so rate goes to box 40
// and ratehigh to box 45.
const ParameterRow<Top> Top::PARAMETERS[13] = {
    {percent("rate", "Rate"), &Top::numberobj_40_value_set},
    {multiplier("ratehigh", "RateHigh"), &Top::numberobj_45_value_set},
    {multiplier("ratelow", "RateLow"), &Top::numberobj_43_value_set},
    {percent("panhigh", "PanHigh", -100), &Top::numberobj_51_value_set},
    {percent("panlow", "PanLow", -100), &Top::numberobj_52_value_set},
    {percent("drivehigh", "DriveHigh"), &Top::numberobj_48_value_set},
    {percent("drivelow", "DriveLow"), &Top::numberobj_49_value_set},
    {percent("flanging", "Flanging"), &Top::numberobj_47_value_set},
    {percent("phasing", "Phasing"), &Top::numberobj_44_value_set},
    {percent("balance", "Balance", -100), &Top::numberobj_50_value_set},
    {percent("xover", "Xover"), &Top::numberobj_41_value_set},
    {percent("color", "Color"), &Top::numberobj_46_value_set},
    {percent("mix", "Mix"), &Top::numberobj_42_value_set},
};

namespace {
// Each tag is the sdbm hash of the name that TAGS pairs it with, so a name changed here must
// change there too.
constexpr MessageTag OBJ_RATE = sdbm("number_obj-141");
constexpr MessageTag OBJ_XOVER = sdbm("number_obj-152");
constexpr MessageTag OBJ_MIX = sdbm("number_obj-44");
constexpr MessageTag OBJ_RATELOW = sdbm("number_obj-182");
constexpr MessageTag OBJ_PHASING = sdbm("number_obj-41");
constexpr MessageTag OBJ_RATEHIGH = sdbm("number_obj-177");
constexpr MessageTag OBJ_COLOR = sdbm("number_obj-31");
constexpr MessageTag OBJ_FLANGING = sdbm("number_obj-16");
constexpr MessageTag OBJ_DRIVEHIGH = sdbm("number_obj-53");
constexpr MessageTag OBJ_DRIVELOW = sdbm("number_obj-47");
constexpr MessageTag OBJ_BALANCE = sdbm("number_obj-61");
constexpr MessageTag OBJ_PANHIGH = sdbm("number_obj-102");
constexpr MessageTag OBJ_PANLOW = sdbm("number_obj-35");
}  // namespace

// Resolves tags to names: the four message tags, then the thirteen boxes ordered by the number in
// their name; the count must stay 4 plus the number of boxes.
const TagEntry Top::TAGS[17] = {
    {TAG_VALOUT, "valout"},           {TAG_VALIN, "valin"},
    {TAG_FORMAT, "format"},           {TAG_SETUP, "setup"},
    {OBJ_FLANGING, "number_obj-16"},  {OBJ_COLOR, "number_obj-31"},
    {OBJ_PANLOW, "number_obj-35"},    {OBJ_PHASING, "number_obj-41"},
    {OBJ_MIX, "number_obj-44"},       {OBJ_DRIVELOW, "number_obj-47"},
    {OBJ_DRIVEHIGH, "number_obj-53"}, {OBJ_BALANCE, "number_obj-61"},
    {OBJ_PANHIGH, "number_obj-102"},  {OBJ_RATE, "number_obj-141"},
    {OBJ_XOVER, "number_obj-152"},    {OBJ_RATEHIGH, "number_obj-177"},
    {OBJ_RATELOW, "number_obj-182"},
};

// Ties each box's tag to its member and setter, ordered by member number 40..52; these are the
// same thirteen setters as in PARAMETERS, in a different order.
const NumberBoxRow<Top> Top::NUMBER_BOXES[13] = {
    {OBJ_RATE, &Top::numberobj_40, &Top::numberobj_40_value_set},
    {OBJ_XOVER, &Top::numberobj_41, &Top::numberobj_41_value_set},
    {OBJ_MIX, &Top::numberobj_42, &Top::numberobj_42_value_set},
    {OBJ_RATELOW, &Top::numberobj_43, &Top::numberobj_43_value_set},
    {OBJ_PHASING, &Top::numberobj_44, &Top::numberobj_44_value_set},
    {OBJ_RATEHIGH, &Top::numberobj_45, &Top::numberobj_45_value_set},
    {OBJ_COLOR, &Top::numberobj_46, &Top::numberobj_46_value_set},
    {OBJ_FLANGING, &Top::numberobj_47, &Top::numberobj_47_value_set},
    {OBJ_DRIVEHIGH, &Top::numberobj_48, &Top::numberobj_48_value_set},
    {OBJ_DRIVELOW, &Top::numberobj_49, &Top::numberobj_49_value_set},
    {OBJ_BALANCE, &Top::numberobj_50, &Top::numberobj_50_value_set},
    {OBJ_PANHIGH, &Top::numberobj_51, &Top::numberobj_51_value_set},
    {OBJ_PANLOW, &Top::numberobj_52, &Top::numberobj_52_value_set},
};

// The boxes' ranges: those of their parameters, except 0..5 for the two multipliers (so "x2"
// to "x4" reach LFO~ as "x1.5") and -100..100 for the two drives.
void Top::assignDefaults() {
  numberobj_40 = ops::NumberBox::with_range(0, 100);
  numberobj_41 = ops::NumberBox::with_range(0, 100);
  numberobj_42 = ops::NumberBox::with_range(0, 100);
  numberobj_43 = ops::NumberBox::with_range(0, 5);
  numberobj_44 = ops::NumberBox::with_range(0, 100);
  numberobj_45 = ops::NumberBox::with_range(0, 5);
  numberobj_46 = ops::NumberBox::with_range(0, 100);
  numberobj_47 = ops::NumberBox::with_range(0, 100);
  numberobj_48 = ops::NumberBox::with_range(-100, 100);
  numberobj_49 = ops::NumberBox::with_range(-100, 100);
  numberobj_50 = ops::NumberBox::with_range(-100, 100);
  numberobj_51 = ops::NumberBox::with_range(-100, 100);
  numberobj_52 = ops::NumberBox::with_range(-100, 100);
  VORNDefaultSinus.setup("VORNDefaultSinus", 0);
  globaltransport.reset();
  transport_set_up = false;
}

// Every setter follows one pattern: show updates the top box and returns whether the value travels
// on, and only then does feed pass v into one entry box of a section, which may map it further, as
// Xover~ maps percent to Hz.
void Top::numberobj_40_value_set(number v) {
  if (show(numberobj_40, OBJ_RATE, v)) feed(lfo, &VORNSubpatcher_1067::numberobj_09_value_set, v);
}
void Top::numberobj_41_value_set(number v) {
  if (show(numberobj_41, OBJ_XOVER, v))
    feed(xover, &VORNSubpatcher_1068::numberobj_15_value_set, v);
}
void Top::numberobj_42_value_set(number v) {
  if (show(numberobj_42, OBJ_MIX, v)) feed(mix, &VORNSubpatcher_1064::numberobj_01_value_set, v);
}
// Rate, RateLow and RateHigh all go to the one lfo section, into its boxes 09, 10 and 13.
void Top::numberobj_43_value_set(number v) {
  if (show(numberobj_43, OBJ_RATELOW, v))
    feed(lfo, &VORNSubpatcher_1067::numberobj_10_value_set, v);
}
void Top::numberobj_44_value_set(number v) {
  // One phasing value drives two sections, the high band's before the low band's; a false show
  // skips both.
  if (!show(numberobj_44, OBJ_PHASING, v)) return;
  feed(phasing_high, &VORNSubpatcher_1077::percent_value_set, v);
  feed(phasing_low, &VORNSubpatcher_1073::percent_value_set, v);
}
void Top::numberobj_45_value_set(number v) {
  if (show(numberobj_45, OBJ_RATEHIGH, v))
    feed(lfo, &VORNSubpatcher_1067::numberobj_13_value_set, v);
}
void Top::numberobj_46_value_set(number v) {
  if (show(numberobj_46, OBJ_COLOR, v))
    feed(color, &VORNSubpatcher_1065::numberobj_04_value_set, v);
}
void Top::numberobj_47_value_set(number v) {
  // As with phasing, one value feeds the high and then the low flanging section.
  if (!show(numberobj_47, OBJ_FLANGING, v)) return;
  feed(flanging_high, &VORNSubpatcher_1075::percent_value_set, v);
  feed(flanging_low, &VORNSubpatcher_1071::percent_value_set, v);
}
// Each band has its own drive parameter, box and section; nothing links the two.
void Top::numberobj_48_value_set(number v) {
  if (show(numberobj_48, OBJ_DRIVEHIGH, v))
    feed(drive_high, &VORNSubpatcher_1074::percent_value_set, v);
}
void Top::numberobj_49_value_set(number v) {
  if (show(numberobj_49, OBJ_DRIVELOW, v))
    feed(drive_low, &VORNSubpatcher_1066::percent_value_set, v);
}
void Top::numberobj_50_value_set(number v) {
  if (show(numberobj_50, OBJ_BALANCE, v))
    feed(balance, &VORNSubpatcher_1069::numberobj_17_value_set, v);
}
void Top::numberobj_51_value_set(number v) {
  // Pan reaches the rotation sections through their pan entry, high to rotation_high and low to
  // rotation_low.
  if (show(numberobj_51, OBJ_PANHIGH, v))
    feed(rotation_high, &VORNSubpatcher_1076::pan_value_set, v);
}
void Top::numberobj_52_value_set(number v) {
  if (show(numberobj_52, OBJ_PANLOW, v)) feed(rotation_low, &VORNSubpatcher_1072::pan_value_set, v);
}

}  // namespace VORN
