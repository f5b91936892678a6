// Silent stand-ins for the pitch chain, chorus, feedback path and octave layer: the sections'
// shapes, children, tags and the boxes the top feeds, with silent outputs.
#pragma once

#include <cstring>

#include "section.hpp"

namespace VORN::reverb {

// A section that only writes silence to its outputs.
template <class Self>
class Silent : public Section<Self> {
 public:
  void prepareToProcess(number rate, Index maxBlock, bool force) override {
    this->prepareBlockState(rate, maxBlock, force);
    this->prepareSections(rate, maxBlock, force);
  }
  void process(ConstSampleArray, Index, SampleArray outputs, Index numOutputs, Index n) override {
    this->beginBlock(n);
    for (Index k = 0; k < numOutputs; ++k)
      if (outputs && outputs[k]) std::memset(outputs[k], 0, n * sizeof(SampleValue));
    this->sampleCount += n;
  }
};

// A two-tap shifter's place ("Shift~", "Shift~[1]").
template <int Id>
class SilentShift final : public Silent<SilentShift<Id>> {
 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 4, .outputChannels = 1};
};

}  // namespace VORN::reverb

namespace VORN {

using VORNSubpatcher_1109 = reverb::SilentShift<1109>;
using VORNSubpatcher_1110 = reverb::SilentShift<1110>;
using VORNSubpatcher_1120 = reverb::SilentShift<1120>;
using VORNSubpatcher_1121 = reverb::SilentShift<1121>;

class VORNSubpatcher_1122 final : public reverb::Silent<VORNSubpatcher_1122> {
  friend SectionPatcher;
  friend PatcherCore;

 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 2, .outputChannels = 2};
  // The octdamp percentage ("Octave~/number_obj-15").
  void numberobj_08_value_set(number v) { damp_percent = v; }
  auto sections() {
    return std::tuple{SectionEntry{shift_1, "Shift~[1]"}, SectionEntry{shift, "Shift~"}};
  }

 private:
  number damp_percent = 0;
  VORNSubpatcher_1109 shift_1;
  VORNSubpatcher_1110 shift;
  static constexpr TagEntry TAGS[] = {
      {TAG_VALOUT, "valout"},
      {TAG_VALIN, "valin"},
      {TAG_FORMAT, "format"},
      {TAG_SETUP, "setup"},
      {sdbm("startupbang"), "startupbang"},
      {sdbm("Octave~/loadmess_obj-95"), "Octave~/loadmess_obj-95"},
      {sdbm("Octave~/loadmess_obj-115"), "Octave~/loadmess_obj-115"},
      {sdbm("Octave~/number_obj-12"), "Octave~/number_obj-12"},
      {sdbm("Octave~/number_obj-15"), "Octave~/number_obj-15"},
      {sdbm("Octave~/number_obj-89"), "Octave~/number_obj-89"},
      {sdbm("Octave~/number_obj-110"), "Octave~/number_obj-110"},
      {sdbm("Octave~/number_obj-112"), "Octave~/number_obj-112"},
      {sdbm("Octave~/number_obj-122"), "Octave~/number_obj-122"},
      {sdbm("Octave~/number_obj-124"), "Octave~/number_obj-124"},
      {sdbm("Octave~/number_obj-151"), "Octave~/number_obj-151"},
  };
};

class VORNSubpatcher_1129 final : public reverb::Silent<VORNSubpatcher_1129> {
  friend SectionPatcher;
  friend PatcherCore;

 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 2, .outputChannels = 2};
  // The pitch in semitones ("Pitch~/number_obj-89") and the window in ms ("Pitch~/number_obj-112").
  void numberobj_66_value_set(number v) { semitones = v; }
  void numberobj_69_value_set(number v) { window_ms = v; }
  auto sections() {
    return std::tuple{SectionEntry{shift_1, "Shift~[1]"}, SectionEntry{shift, "Shift~"}};
  }

 private:
  number semitones = 0;
  number window_ms = 0;
  VORNSubpatcher_1120 shift_1;
  VORNSubpatcher_1121 shift;
  static constexpr TagEntry TAGS[] = {
      {TAG_VALOUT, "valout"},
      {TAG_VALIN, "valin"},
      {TAG_FORMAT, "format"},
      {TAG_SETUP, "setup"},
      {sdbm("Pitch~/number_obj-89"), "Pitch~/number_obj-89"},
      {sdbm("Pitch~/number_obj-110"), "Pitch~/number_obj-110"},
      {sdbm("Pitch~/number_obj-112"), "Pitch~/number_obj-112"},
      {sdbm("Pitch~/number_obj-122"), "Pitch~/number_obj-122"},
      {sdbm("Pitch~/number_obj-124"), "Pitch~/number_obj-124"},
      {sdbm("Pitch~/number_obj-151"), "Pitch~/number_obj-151"},
  };
};

class VORNSubpatcher_1126 final : public reverb::Silent<VORNSubpatcher_1126> {
  friend SectionPatcher;
  friend PatcherCore;

 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 2, .outputChannels = 2};
  // The chorus percentage ("Chorus~/number_obj-18").
  void numberobj_27_value_set(number v) { percent = v; }

 private:
  number percent = 0;
  static constexpr TagEntry TAGS[] = {
      {TAG_VALOUT, "valout"},
      {TAG_VALIN, "valin"},
      {TAG_FORMAT, "format"},
      {TAG_SETUP, "setup"},
      {sdbm("Chorus~/number_obj-6"), "Chorus~/number_obj-6"},
      {sdbm("Chorus~/number_obj-18"), "Chorus~/number_obj-18"},
      {sdbm("Chorus~/number_obj-22"), "Chorus~/number_obj-22"},
  };
};

class VORNSubpatcher_1119 final : public reverb::Silent<VORNSubpatcher_1119> {
  friend SectionPatcher;
  friend PatcherCore;

 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 2, .outputChannels = 2};

 private:
  static constexpr TagEntry TAGS[] = {
      {sdbm("mode"), "mode"},
      {sdbm("assign"), "assign"},
      {sdbm("monitor"), "monitor"},
      {sdbm("sig"), "sig"},
      {sdbm("startupbang"), "startupbang"},
      {TAG_VALOUT, "valout"},
      {TAG_VALIN, "valin"},
      {TAG_FORMAT, "format"},
      {TAG_SETUP, "setup"},
      {sdbm("Feedback~/Gate~/loadmess_obj-5"), "Feedback~/Gate~/loadmess_obj-5"},
      {sdbm("Feedback~/Gate~/loadmess_obj-11"), "Feedback~/Gate~/loadmess_obj-11"},
      {sdbm("Feedback~/Gate~/loadmess_obj-30"), "Feedback~/Gate~/loadmess_obj-30"},
      {sdbm("Feedback~/Gate~/loadmess_obj-40"), "Feedback~/Gate~/loadmess_obj-40"},
      {sdbm("Feedback~/Gate~/number_obj-20"), "Feedback~/Gate~/number_obj-20"},
      {sdbm("Feedback~/Gate~/number_obj-22"), "Feedback~/Gate~/number_obj-22"},
      {sdbm("Feedback~/Gate~/number_obj-25"), "Feedback~/Gate~/number_obj-25"},
      {sdbm("Feedback~/Gate~/number_obj-31"), "Feedback~/Gate~/number_obj-31"},
      {sdbm("Feedback~/Gate~/number_obj-43"), "Feedback~/Gate~/number_obj-43"},
      {sdbm("Feedback~/Gate~/number_obj-44"), "Feedback~/Gate~/number_obj-44"},
      {sdbm("Feedback~/Gate~/number_obj-50"), "Feedback~/Gate~/number_obj-50"},
      {sdbm("Feedback~/Gate~/number_obj-58"), "Feedback~/Gate~/number_obj-58"},
      {sdbm("Feedback~/Gate~/number~_obj-12"), "Feedback~/Gate~/number~_obj-12"},
  };
};

class VORNSubpatcher_1127 final : public reverb::Silent<VORNSubpatcher_1127> {
  friend SectionPatcher;
  friend PatcherCore;

 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 2, .outputChannels = 2};
  // The feedback percentage ("Feedback~/number_obj-16") and the pitch ("Feedback~/number_obj-34").
  void numberobj_37_value_set(number v) { percent = v; }
  void numberobj_38_value_set(number v) { semitones = v; }
  auto sections() { return std::tuple{SectionEntry{gate, "Gate~"}}; }

 private:
  number percent = 0;
  number semitones = 0;
  VORNSubpatcher_1119 gate;
  static constexpr TagEntry TAGS[] = {
      {TAG_VALOUT, "valout"},
      {TAG_VALIN, "valin"},
      {TAG_FORMAT, "format"},
      {TAG_SETUP, "setup"},
      {sdbm("Feedback~/number_obj-16"), "Feedback~/number_obj-16"},
      {sdbm("Feedback~/number_obj-34"), "Feedback~/number_obj-34"},
      {sdbm("Feedback~/number_obj-40"), "Feedback~/number_obj-40"},
      {sdbm("Feedback~/number_obj-42"), "Feedback~/number_obj-42"},
      {sdbm("Feedback~/number_obj-47"), "Feedback~/number_obj-47"},
  };
};

}  // namespace VORN
