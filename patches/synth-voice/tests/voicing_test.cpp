// Mono voicing and the controller bindings of the voice, through the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "voice_host.hpp"

namespace {

using namespace synthtest;

// Equal-tempered frequencies of MIDI notes 60, 62 and 64, with note 69 at 440 Hz.
constexpr double NOTE_60 = 261.62556541047064;
constexpr double NOTE_62 = 293.66476781512034;
constexpr double NOTE_64 = 329.6275567895753;

// The frequency sounding over the next half second.
double sounding(VoiceHost& v) {
  // Runs 24000 samples (half a second at 48 kHz), so each call also moves the voice's clock
  // forward.
  return frequency_of(v.run(24000), v.rate());
}

TEST(MonoVoicing, LastNotePriorityWithoutRetrigger) {
  VoiceHost v;
  v.note_on(60, 0);
  v.run(24000);  // sustain reached
  // Only the amplitude reports made after this point are checked below.
  const std::size_t before = v.reports("amplitude_modulated").size();
  v.note_on(64, v.now());
  EXPECT_NEAR(cents(sounding(v), NOTE_64), 0, 0.1);
  const auto levels = v.reports("amplitude_modulated");
  // The level stays at the sustain 0.5 through the new note, so a legato note does not restart the
  // envelope.
  for (std::size_t k = before; k < levels.size(); ++k) EXPECT_NEAR(levels[k], 0.5, 1e-3);
  v.note_off(64, v.now());
  EXPECT_NEAR(cents(sounding(v), NOTE_60), 0, 0.1);
  v.note_off(60, v.now());
  v.run(24000);
  // Releasing 64 falls back to the still-held 60. Once 60 is released and the release has run, the
  // output is exactly zero.
  EXPECT_EQ(peak(v.run(4800)), 0);
}

TEST(MonoVoicing, VelocityZeroIsANoteOff) {
  VoiceHost v;
  v.note_on(60, 0);
  // A note-on with velocity 0 at 300 ms must end the note; one second later nothing sounds.
  v.note_on(60, 300, 0);
  v.run(48000);
  EXPECT_EQ(peak(v.run(4800)), 0);
}

TEST(MonoVoicing, RunningStatusPlaysEveryNote) {
  VoiceHost v;
  // One status byte followed by two note pairs is two note-ons; the last one, 62, is the one that
  // sounds. The 0x80 message below releases both in the same way.
  v.midi(0, {0x90, 60, 100, 62, 100});
  v.run(4800);
  EXPECT_NEAR(cents(sounding(v), NOTE_62), 0, 0.1);
  v.midi(v.now(), {0x80, 62, 0, 60, 0});
  v.run(24000);
  EXPECT_EQ(peak(v.run(4800)), 0);
}

TEST(MonoVoicing, ChannelsShareOneHeldList) {
  VoiceHost v;
  v.note_on(60, 0, 100, 1);
  v.note_on(64, 0, 100, 16);
  v.run(4800);
  // The note-off arrives on channel 3 but still releases 64, which was played on channel 16, so
  // the channel is ignored.
  v.note_off(64, v.now(), 3);
  v.run(4800);
  EXPECT_NEAR(cents(sounding(v), NOTE_60), 0, 0.1);
}

TEST(MonoVoicing, RealTimeBytesNeverDropAPendingNote) {
  VoiceHost v;
  // 0xF8 and 0xFE are real-time bytes. Placed inside a message, they leave the note's data bytes
  // to be read as if they were absent.
  v.midi(0, {0x90, 60, 0xF8, 100});
  v.run(4800);
  EXPECT_NEAR(cents(sounding(v), NOTE_60), 0, 0.1);
  v.midi(v.now(), {0x80, 0xFE, 60, 0xF8, 0});  // a lost Note Off would hang the note
  v.run(24000);
  EXPECT_EQ(peak(v.run(4800)), 0);
}

TEST(MonoVoicing, OtherStatusBytesDropThePendingNote) {
  VoiceHost v;
  // 0xF0 between the note and its velocity abandons the message, so no note ever starts.
  v.midi(0, {0x90, 60, 0xF0, 100});
  EXPECT_EQ(peak(v.run(9600)), 0);
}

TEST(ControllerBindings, ControllerZeroSetsEveryParameterButGlideTime) {
  VoiceHost v;
  v.set("glide_time", 123, 0);
  v.run(128);
  // Clears the start-up record so only the parameters set by the controller are counted.
  v.sent.clear();
  v.midi(v.now(), {0xB5, 0, 0});
  v.note_on(60, v.now());
  const auto out = v.run(9600);
  std::vector<std::int64_t> order;
  for (const Sent& s : v.find(Kind::Parameter)) order.push_back(s.index);
  // 29 indices in the order the setters run, so one of the 30 parameters is absent.
  const std::vector<std::int64_t> SETTER_ORDER = {8,  25, 1,  9,  29, 10, 26, 11, 0, 2,
                                                  3,  27, 12, 13, 14, 15, 4,  5,  6, 24,
                                                  19, 7,  16, 17, 18, 20, 21, 22, 23};
  EXPECT_EQ(order, SETTER_ORDER);
  EXPECT_EQ(v.value("amplitude"), 0);
  EXPECT_EQ(v.value("filter_freq"), 20);
  EXPECT_EQ(v.value("osc_pitch"), -48);
  EXPECT_EQ(v.value("lfo_freq"), 0.1);
  EXPECT_EQ(v.value("glide_time"), 123);
  // The first 4800 samples are skipped while the amplitude change takes effect.
  EXPECT_EQ(peak(std::vector<double>(out.begin() + 4800, out.end())), 0);  // amplitude 0
}

// Controller value 127 maps to just under each maximum. The stepped lfo_shape still reaches its
// top step 3, while amplitude ends a hair under 1.
TEST(ControllerBindings, FullControllerValueLandsBelowTheMaxima) {
  VoiceHost v;
  v.midi(0, {0xB0, 0, 127});
  v.run(128);
  EXPECT_EQ(v.value("lfo_shape"), 3);
  EXPECT_NEAR(v.value("amplitude"), 0.999999999996, 1e-15);
}

TEST(ControllerBindings, OtherControllersAndShortEventsDoNothing) {
  VoiceHost v;
  v.run(128);
  v.sent.clear();
  v.midi(v.now(), {0xB0, 1, 0});
  // A controller message missing its value byte is ignored, as is controller 1, so amplitude keeps
  // its initial 1.
  v.midi(v.now(), {0xB0, 0});
  v.run(128);
  EXPECT_TRUE(v.find(Kind::Parameter).empty());
  EXPECT_EQ(v.value("amplitude"), 1);
}

}  // namespace
