// "mono-voicing-logic": MIDI bytes parsed into notes, a held-note list with last-note priority,
// and from it the voice's gate and pitch, delivered at the event's sample.
#pragma once

#include "operators/midi_parser.hpp"
#include "section.hpp"

namespace VORN::synth {

// What the voice does with the gate and pitch of a note message (at the section's event time).
class NoteReceiver {
 public:
  virtual void gate_deliver(double gate, MillisecondTime time) = 0;
  virtual void pitch_deliver(double note, MillisecondTime time) = 0;

 protected:
  ~NoteReceiver() = default;
};

class VORNSubpatcher_305 final : public VoiceSection<VORNSubpatcher_305> {
 public:
  static constexpr PatcherShape SHAPE = {};

  void assignDefaults() {
    reset_block_state();
    midiparse_01 = {};
  }
  void prepareToProcess(number rate, Index maxBlock, bool force) override {
    prepare_voice_block(rate, maxBlock, force);
  }
  // No signal work: the block only moves the section's time and count.
  void process(ConstSampleArray, Index, SampleArray, Index, Index n) override {
    begin_block(n);
    end_block(n);
  }

  // One MIDI byte (0..255) at the section's current event time.
  void midiparse_01_midiin_set(double byte) {
    const auto m = midiparse_01.next(VORN_Math::vorn_saturate<int64_t>(byte));
    if (m.type == ops::MidiParser::Note) codebox_01_in1_set(m.a, m.b);
  }

  // A note message: velocity 0 releases. The gate goes out after every note message, the
  // pitch (the most recent note still held) whenever a note is held.
  void codebox_01_in1_set(double pitch, double velocity) {
    if (velocity != 0)
      press(pitch);
    else
      release(pitch);
    receiver->gate_deliver(count > 0 ? 1 : 0, currentTime);
    if (count > 0) receiver->pitch_deliver(held[0], currentTime);
  }

  NoteReceiver* receiver = nullptr;
  int held_count() const { return count; }

 private:
  void press(double pitch) {
    for (int i = 0; i < count; ++i)
      if (held[i] == pitch) return;
    if (count == MAX_HELD) return;
    for (int i = count; i > 0; --i) held[i] = held[i - 1];
    held[0] = pitch;
    ++count;
  }
  void release(double pitch) {
    for (int i = 0; i < count; ++i) {
      if (held[i] != pitch) continue;
      for (int j = i; j + 1 < count; ++j) held[j] = held[j + 1];
      --count;
      return;
    }
  }

  static constexpr int MAX_HELD = 128;  // one entry per MIDI pitch
  ops::MidiParser midiparse_01;
  double held[MAX_HELD] = {};  // most recent first
  int count = 0;
};

}  // namespace VORN::synth
