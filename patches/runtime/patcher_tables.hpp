// The rows a generated class declares its interface with: parameters, Control Change bindings,
// number boxes, buttons, sections and the port and channel counts. The bases in patcher_core.hpp,
// top_patcher.hpp and section_patcher.hpp implement the interface's slots from them.
#pragma once

#include <tuple>

#include "operators/number_box.hpp"
#include "runtime/parameters.hpp"
#include "runtime/types.hpp"

namespace VORN {

// Port and channel counts of a class (what getNumMidiInputPorts and the like answer).
struct PatcherShape {
  Index midiInputs = 0;
  Index midiOutputs = 0;
  Index inputChannels = 0;
  Index outputChannels = 0;
};

// One parameter of a top class, in parameter index order. The setter of the row clamps (and
// rounds an enumeration), stores, reports the value, tells the engine of a changed state and
// then hands the stored value to forward, the object the parameter drives (its number box).
template <class Self>
struct ParameterRow {
  ParameterSpec spec;
  void (Self::*forward)(number) = nullptr;
  bool reportStateAfterForward = false;  // notifyStateChanged after forward instead of before
};

// A 7-bit controller value times this is the normalized value (1/127 to twelve digits).
inline constexpr number MIDI_SCALE = 0.007874015748;

// A Control Change binding: controller number and channel (1..16) it answers, -1 for any; the
// factor from the controller value to a normalized value; the parameter it sets. Bindings are
// offered a message in table order and every one that matches sets its parameter.
struct ControlChange {
  number controller;
  number channel;
  ParameterIndex parameter;
  number scale = MIDI_SCALE;
};

// What "valin" lets through to a box's setter: everything (the box's own operator decides), all
// but a NaN (the boxes that follow a top's parameters: the value stays), or finite values only
// (boxes whose successors must never see an infinity).
enum class ValinGuard { None, DropNaN, DropNonFinite };

// A number box that "valin" (with its setter) and "format" (on its box) reach by object id.
// box may be null for a box whose format nobody sets.
template <class Self>
struct NumberBoxRow {
  MessageTag objectId;
  ops::NumberBox Self::*box;
  void (Self::*set)(number);
};

// A button that "bangin" reaches by object id: bang, the class's own button operation (which
// sends its "bangout" and passes the bang on), or when null a plain "bangout" with its id.
template <class Self>
struct ButtonRow {
  MessageTag objectId;
  void (Self::*bang)() = nullptr;
};

// A sub-patcher held by value and its section name (the preset key under "__sps"). A class
// lists its children in child order:
//   auto sections() { return std::tuple{SectionEntry{lookahead, "Lookahead~"}, ...}; }
template <class Section>
struct SectionEntry {
  Section& section;
  const char* name;
};

}  // namespace VORN
