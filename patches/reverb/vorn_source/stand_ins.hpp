// Silent stand-ins for the feedback path: the sections' shapes, children, tags
// and the boxes the top feeds, with silent outputs.
#pragma once

#include <cstring>

#include "section.hpp"

namespace VORN::reverb {

// A section that only writes silence to its outputs.
template <class Self>
class Silent : public Section<Self> {
 public:
  // Sets up the section's own block state first, then hands the same rate, block size and force
  // flag to its child sections.
  void prepareToProcess(number rate, Index maxBlock, bool force) override {
    this->prepareBlockState(rate, maxBlock, force);
    this->prepareSections(rate, maxBlock, force);
  }
  // Inputs are never read; each output channel is zeroed for n samples, and a null output array or
  // a null channel is skipped. All-zero bytes are +0.0 as IEEE doubles, so the outputs hold +0.
  void process(ConstSampleArray, Index, SampleArray outputs, Index numOutputs, Index n) override {
    this->beginBlock(n);
    for (Index k = 0; k < numOutputs; ++k)
      if (outputs && outputs[k]) std::memset(outputs[k], 0, n * sizeof(SampleValue));
    // The count advances by n as after any block, whether or not anything but silence was written.
    this->sampleCount += n;
  }
};

}  // namespace VORN::reverb

namespace VORN {

class VORNSubpatcher_1119 final : public reverb::Silent<VORNSubpatcher_1119> {
  friend SectionPatcher;
  friend PatcherCore;

 public:
  // Two inputs and two outputs; whatever arrives, both outputs carry silence.
  static constexpr PatcherShape SHAPE = {.inputChannels = 2, .outputChannels = 2};

 private:
  // Each entry pairs a tag with its text: the sdbm hash of the text for most, a shared TAG_
  // constant for valout, valin, format and setup.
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
  // Same two-in, two-out shape as its child gate.
  static constexpr PatcherShape SHAPE = {.inputChannels = 2, .outputChannels = 2};
  // The feedback percentage ("Feedback~/number_obj-16") and the pitch ("Feedback~/number_obj-34").
  void numberobj_37_value_set(number v) { percent = v; }
  // Each setter just stores the value it is given; nothing else happens on a set.
  void numberobj_38_value_set(number v) { semitones = v; }
  // The one child section, gate, listed under the name "Gate~".
  auto sections() { return std::tuple{SectionEntry{gate, "Gate~"}}; }

 private:
  number percent = 0;
  number semitones = 0;
  // Declared as a member, so the child lives and is destroyed with this section.
  VORNSubpatcher_1119 gate;
  // The first four entries reuse the shared TAG_ constants; the rest are this section's number
  // boxes, tagged by the sdbm hash of their full path.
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
