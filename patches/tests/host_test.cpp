// The stand-in runner driving the test patcher: loading, start-up, timed events, presets,
// oversized blocks and allocation-free blocks.
#include "host/host.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>

#include "host_fixture.hpp"

namespace {

// Bumped by the replaced global operator new below; being atomic, it counts allocations from any
// thread, and tests compare a reading taken before a stretch of blocks with one taken after.
std::atomic<std::size_t> g_allocations{0};

}  // namespace

// Counts every allocation of the process, so a test can prove a stretch of blocks makes none.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++g_allocations;
  // A zero-size request asks malloc for one byte so that a non-null pointer comes back; a null
  // from malloc is turned into std::bad_alloc, as a throwing operator new must do.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Pairs with the malloc in operator new: memory from the replaced new has to go back through free.
void operator delete(void* p) noexcept {
  std::free(p);
}
// The sized form ignores the size and frees the same way, so whichever form the compiler calls
// matches the allocation.
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using vornhost::Host;
using vornhost::OutMessage;
using vornhost::testing::HostFixture;
using vornhost::testing::Stereo;
using Kind = vornhost::OutMessage::Kind;

using HostLoad = HostFixture;

// Each case must fail to load, and the error must contain its phrase: a missing file and a file
// that is not a library both fail at the loader, while libm opens but lacks the factory export.
TEST_F(HostLoad, NamesWhatIsMissing) {
  // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array; the created
  // directory's name comes back in it.
  char dir_template[] = "/tmp/vorn-host-test-XXXXXX";
  const std::string dir = mkdtemp(dir_template);
  const std::string text_file = dir + "/not-a-library.so";
  // A file that exists under a .so name but holds only text, so the loader meets something that is
  // not a library.
  std::ofstream(text_file) << "hello";

  struct Case {
    std::string path;
    std::string expected;
  };
  const Case CASES[] = {
      {dir + "/missing.so", "cannot load"},
      {text_file, "cannot load"},
      {"libm.so.6", "does not export GetPatcherFactoryFunction"},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_EQ(Host::load(c.path, error), nullptr);
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
  // The file goes before the directory, because std::remove only removes an empty directory.
  std::remove(text_file.c_str());
  std::remove(dir.c_str());
}

using HostRun = HostFixture;

// After one block: two setup announcements, the top number box before the meter's; two data-ref
// messages; one parameter message per index in index order, gain at its default 0.5; and one
// start-up list 1, 2, 3 on "listout".
TEST_F(HostRun, StartAnnouncesObjectsThenBangsEveryParameterInOrder) {
  auto host = load(TESTPATCH_A);
  host->start(48000, 128);
  Stereo audio(128);
  host->process(audio.ins, 2, audio.outs, 2, 128);

  const auto setups = of(Kind::Number, VORN::sdbm("setup"));
  ASSERT_EQ(setups.size(), 2u);
  EXPECT_EQ(host->tag_text(setups[0].message.object), "number_obj-1");
  EXPECT_EQ(host->tag_text(setups[1].message.object), "Meter~/number_obj-3");
  EXPECT_EQ(of(Kind::DataRef).size(), 2u);  // allocated in initialize, sized in prepare

  const auto params = of(Kind::Parameter);
  ASSERT_EQ(params.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(params[i].message.index, std::int64_t(i));
  EXPECT_EQ(params[0].message.value, 0.5);

  const auto lists = of(Kind::List, VORN::sdbm("listout"));
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].list, (std::vector<double>{1, 2, 3}));
}

TEST_F(HostRun, ParameterTakesEffectFromTheBlockOfItsTime) {
  auto host = load(TESTPATCH_A);
  host->start(48000, 128);
  host->set_parameter(*host->parameter_index("gain"), 0.25, 10.0);  // in block 3 (8..10.67 ms)
  Stereo audio(4 * 128, 1.0);
  host->process(audio.ins, 2, audio.outs, 2, 4 * 128);
  // With input 1.0 and drive 0 the left output equals the gain. Blocks of 128 at 48 kHz last 2.667
  // ms, so the event at 10 ms lands in the block starting at sample 384, and the new gain applies
  // from that block's first sample rather than from sample 480.
  EXPECT_EQ(audio.left[3 * 128 - 1], 0.5);
  EXPECT_EQ(audio.left[3 * 128], 0.25);
  const auto params = of(Kind::Parameter);
  ASSERT_FALSE(params.empty());
  EXPECT_EQ(params.back().message.value, 0.25);
  EXPECT_DOUBLE_EQ(params.back().message.time, 8.0);  // the engine's time: the block start
  const auto valouts = of(Kind::Number, VORN::sdbm("valout"));
  EXPECT_DOUBLE_EQ(valouts.back().message.time, 10.0);  // the patch's time: the event's
}

// 96 samples at 48 kHz are 2 ms, and 480 samples make five blocks ending at 10 ms.
TEST_F(HostRun, ClockEventsArriveAtTheirTimesBetweenBlocks) {
  auto host = load(TESTPATCH_A);
  host->start(48000, 96);  // 2 ms blocks
  Stereo audio(480, 1.0);
  host->process(audio.ins, 2, audio.outs, 2, 480);
  const auto peaks = of(Kind::Number, VORN::sdbm("peak"));
  ASSERT_EQ(peaks.size(), 4u);  // the fifth block's report is due at 10 ms, after the last block
  for (std::size_t i = 0; i < peaks.size(); ++i) {
    SCOPED_TRACE(i);
    // Report i arrives at the end of block i, at 2, 4, 6 and 8 ms, carrying the peak of input 1.0
    // times the default gain 0.5.
    EXPECT_DOUBLE_EQ(peaks[i].message.time, 2.0 * double(i + 1));
    EXPECT_EQ(peaks[i].message.value, 0.5);
  }
  // What stays queued is the fifth block's report, due at 10 ms.
  EXPECT_EQ(host->engine().pending(), 1u);
}

TEST_F(HostRun, MidiControlChangeSetsTheGainAndShortMessagesAreIgnored) {
  auto host = load(TESTPATCH_A);
  host->start(48000, 128);
  // Status 0xB0 is a control change on channel 1, controller 1, value 127; the patch scales it by
  // 1/127, which gives the gain 1.0.
  const std::uint8_t cc[] = {0xB0, 0x01, 0x7F};
  host->send_midi(1.0, cc, 2);  // truncated: ignored
  Stereo audio(128);
  host->process(audio.ins, 2, audio.outs, 2, 128);
  // Two bytes make no complete message, so the gain keeps its default 0.5.
  EXPECT_EQ(host->patcher().getParameterValue(0), 0.5);
  host->send_midi(3.0, cc, 3);
  host->process(audio.ins, 2, audio.outs, 2, 128);
  EXPECT_EQ(host->patcher().getParameterValue(0), 1.0);
}

// Two fresh hosts given the same parameter and input must produce bit-identical samples.
TEST_F(HostRun, RendersDeterministically) {
  auto render = [this](std::vector<double>& left, std::vector<double>& right) {
    auto host = load(TESTPATCH_A);
    host->start(48000, 128);
    host->set_parameter(2, 2, 100);  // mode "full": the right channel delayed by 64 samples
    Stereo audio(48000);
    for (std::size_t i = 0; i < 48000; ++i)
      audio.left[i] = audio.right[i] = std::sin(double(i) * 0.05);
    host->process(audio.ins, 2, audio.outs, 2, 48000);
    left = audio.left;
    right = audio.right;
  };
  std::vector<double> l1, r1, l2, r2;
  render(l1, r1);
  render(l2, r2);
  EXPECT_EQ(l1, l2);
  EXPECT_EQ(r1, r2);
  // Half the input exactly: gain 0.5 and drive 1 + 0/100.
  EXPECT_EQ(l1[1000], 0.5 * std::sin(1000 * 0.05));
  // Mode 2 gives a delay of 2 * 32 = 64 samples, read back from the ring and scaled by the gain.
  EXPECT_EQ(r1[10000], 0.5 * std::sin((10000 - 64) * 0.05));
}

// The host splits a 384-sample call into blocks of the prepared 128; calling the patcher directly
// with 384 frames must give the same samples.
TEST_F(HostRun, OversizedBlockIsProcessedInPieces) {
  Stereo reference(384, 0.0), direct(384, 0.0);
  for (std::size_t i = 0; i < 384; ++i) {
    reference.left[i] = reference.right[i] = direct.left[i] = direct.right[i] = double(i);
  }
  auto a = load(TESTPATCH_A);
  a->start(48000, 128);
  a->set_parameter(2, 1, 0);
  a->process(reference.ins, 2, reference.outs, 2, 384);

  auto b = load(TESTPATCH_A);
  b->start(48000, 128);
  b->set_parameter(2, 1, 0);
  // Delivers the queued mode change, which host->process would otherwise deliver, before the
  // patcher is called directly.
  b->deliver_events(1.0);
  b->patcher().process(direct.ins, 2, direct.outs, 2, 384);
  EXPECT_EQ(direct.left, reference.left);
  EXPECT_EQ(direct.right, reference.right);
}

TEST_F(HostRun, MissingChannelsReadZerosAndDiscardOutputs) {
  auto host = load(TESTPATCH_A);
  host->start(48000, 64);
  std::vector<double> left(64, 1.0), out(64, 7.0);
  const double* ins[] = {left.data()};
  // A null output pointer has nowhere to write, so that channel's output must be discarded rather
  // than written.
  double* outs[] = {nullptr, out.data()};
  host->process(ins, 1, outs, 2, 64);
  EXPECT_EQ(out, std::vector<double>(64, 0.0));  // the right input is missing: zeros
}

// A saved preset holds an id, one child per parameter by name, and section states under "__sps" by
// section name. Restoring it overrides later changes, a partial preset changes only the parameter
// it names, an empty one changes nothing, and a JSON round trip reproduces the text.
TEST_F(HostRun, PresetRoundTripsThroughTheNestedState) {
  auto host = load(TESTPATCH_A);
  host->start(48000, 128);
  host->set_parameter(0, 0.75, 0);
  host->set_parameter(1, 40, 0);
  host->deliver_events(1);

  vornhost::PresetState saved;
  host->get_preset(saved);
  EXPECT_EQ(saved.text("__presetid"), "vorn");
  ASSERT_NE(saved.child("gain"), nullptr);
  EXPECT_EQ(saved.child("gain")->number("value"), 0.75);
  ASSERT_NE(saved.child("__sps"), nullptr);
  EXPECT_NE(saved.child("__sps")->child("Meter~"), nullptr);

  host->set_parameter(0, 0.1, 1);
  host->set_parameter(1, 5, 1);
  // These values are delivered first, so the restore below is seen to replace them.
  host->deliver_events(2);
  host->set_preset(saved, 2);
  EXPECT_EQ(host->patcher().getParameterValue(0), 0.75);
  EXPECT_EQ(host->patcher().getParameterValue(1), 40);

  vornhost::PresetState partial;
  partial.getSubState("drive").setFloat("value", 10);
  host->set_preset(partial, 3);
  EXPECT_EQ(host->patcher().getParameterValue(0), 0.75);
  EXPECT_EQ(host->patcher().getParameterValue(1), 10);

  vornhost::PresetState empty;
  host->set_preset(empty, 4);
  EXPECT_EQ(host->patcher().getParameterValue(1), 10);

  vornhost::PresetState reread;
  std::string error;
  ASSERT_TRUE(reread.from_json(saved.to_json(), error)) << error;
  EXPECT_EQ(reread.to_json(), saved.to_json());
}

// Processing before start leaves the buffers untouched, a clock event at a NaN time is delivered
// at once, and unknown indexes or tags come back as defaults.
TEST_F(HostRun, OddRequestsNeitherHangNorCrash) {
  auto host = load(TESTPATCH_A);
  Stereo audio(64, 1.0);
  host->process(audio.ins, 2, audio.outs, 2, 64);  // before start: nothing happens
  EXPECT_EQ(audio.left[0], 1.0);
  host->start(48000, 64);
  host->engine().scheduleClockEvent(nullptr, 5, std::nan(""));  // due at once
  host->process(audio.ins, 2, audio.outs, 2, 64);
  EXPECT_EQ(host->engine().pending(), 1u);  // only the block's own peak report is left

  VORN::ParameterInfo info{};
  info.min = 123;
  host->patcher().getParameterInfo(99, &info);
  // Index 99 names no parameter, so the info struct is left as it was.
  EXPECT_EQ(info.min, 123);
  EXPECT_STREQ(host->patcher().getParameterName(99), "bogus");
  EXPECT_EQ(host->patcher().getParameterValue(99), 0);
  EXPECT_EQ(host->patcher().getDataRef(4), nullptr);
  EXPECT_STREQ(host->patcher().resolveTag(12345), "");
  // For an unknown index, conversion and constraint both pass the value through unchanged.
  EXPECT_EQ(host->patcher().convertToNormalizedParameterValue(99, 7), 7);
  EXPECT_EQ(host->patcher().constrainParameterValue(99, 7), 7);
}

// Tempo and transport come back as outport numbers stamped with their own event times, 5 and 6 ms,
// not with the start of the block.
TEST_F(HostRun, TransportEventsArriveAtTheirTimes) {
  auto host = load(TESTPATCH_A);
  host->start(48000, 128);
  host->send_tempo(140, 5);
  host->send_transport(VORN::RUNNING, 6);
  Stereo audio(4 * 128);
  host->process(audio.ins, 2, audio.outs, 2, 4 * 128);
  const auto tempo = of(Kind::Number, VORN::sdbm("tempo"));
  const auto transport = of(Kind::Number, VORN::sdbm("transport"));
  ASSERT_EQ(tempo.size(), 1u);
  ASSERT_EQ(transport.size(), 1u);
  EXPECT_EQ(tempo[0].message.value, 140);
  EXPECT_EQ(tempo[0].message.time, 5);
  // RUNNING arrives as the number 1.
  EXPECT_EQ(transport[0].message.value, 1);
  EXPECT_EQ(transport[0].message.time, 6);
}

// With mode 1 the delay is 32; a 16-frame buffer gives mask 15, and (write - 32) & 15 equals write
// & 15, the slot just written, so the right output is the current input times 0.5.
TEST_F(HostRun, BufferReplacedByTheRunnerIsRemeasured) {
  auto host = load(TESTPATCH_A);
  host->start(48000, 128);
  host->set_parameter(2, 1, 0);  // the right channel delayed by 32 samples
  Stereo audio(128, 1.0);
  host->process(audio.ins, 2, audio.outs, 2, 128);

  ASSERT_NE(host->replace_data(0, 16, 1), nullptr);  // shorter than the delay: it wraps inside
  // 16 frames of 8-byte doubles make 128 bytes.
  EXPECT_EQ(host->patcher().getDataRef(0)->size, 16u * 8);
  Stereo ramp(128);
  for (std::size_t i = 0; i < 128; ++i) ramp.left[i] = ramp.right[i] = double(i);
  host->process(ramp.ins, 2, ramp.outs, 2, 128);
  for (std::size_t i = 0; i < 128; ++i) ASSERT_EQ(ramp.right[i], 0.5 * double(i)) << i;

  // Ten frames are not a power of two, so the mask becomes 0 and the right channel outputs zeros.
  ASSERT_NE(host->replace_data(0, 10, 1), nullptr);  // not a power of two: no ring, silence
  Stereo ones(128, 1.0);
  host->process(ones.ins, 2, ones.outs, 2, 128);
  EXPECT_EQ(ones.right, std::vector<double>(128, 0.0));
  // Index 7 names no data reference, so nothing is lent.
  EXPECT_EQ(host->replace_data(7, 10, 1), nullptr);
}

// The engine slots that patches call, taken by raw index from the host engine's table.
TEST(HostEngineSlots, ReachTheHostsMethods) {
  vornhost::HostEngine engine;
  std::vector<Kind> seen;
  engine.set_sink([&](const OutMessage& m) { seen.push_back(m.kind); });
  engine.set_time(12.5);
  void* self = &engine;
  // The engine's first pointer-sized word is read as the address of its function table; entries
  // are then called as plain functions whose first argument is the object.
  void** table = *reinterpret_cast<void***>(self);
  // The null pointer passed in carries only the signature to which entry i is cast.
  auto slot = [&](std::size_t i, auto* signature) {
    return reinterpret_cast<decltype(signature)>(table[i]);
  };
  slot(0, (void (*)(void*, void*, long, double)) nullptr)(self, nullptr, 1, 20.0);
  slot(1, (void (*)(void*, void*, long, double, double)) nullptr)(self, nullptr, 2, 21.0, 0.5);
  slot(7, (void (*)(void*, long)) nullptr)(self, 3);
  slot(8, (void (*)(void*, double)) nullptr)(self, 120.0);
  slot(9, (void (*)(void*, std::uint32_t)) nullptr)(self, 1);
  slot(10, (void (*)(void*, double)) nullptr)(self, 4.0);
  slot(11, (void (*)(void*, long, long)) nullptr)(self, 3, 4);
  slot(12, (void (*)(void*, std::uint32_t, std::uint32_t, double, double)) nullptr)(self, 1, 2, 3.0,
                                                                                    4.0);
  // A one-element list, passed to slot 13 by address.
  VORN::list payload(1.0);
  slot(13, (void (*)(void*, std::uint32_t, std::uint32_t, const void*, double)) nullptr)(
      self, 1, 2, &payload, 4.0);
  slot(14, (void (*)(void*, std::uint32_t, std::uint32_t, double)) nullptr)(self, 1, 2, 4.0);
  slot(15, (void (*)(void*, std::size_t, bool, double)) nullptr)(self, 0, false, 1.0);
  slot(17, (void (*)(void*, std::size_t, double)) nullptr)(self, 0, 0.0);
  EXPECT_EQ(slot(20, (double (*)(void*)) nullptr)(self), 12.5);
  slot(21, (void (*)(void*)) nullptr)(self);

  // Fourteen calls yield ten kinds in call order, so some slots report nothing to the sink.
  // Afterwards the engine holds three pending events and has counted one state change.
  EXPECT_EQ(seen, (std::vector<Kind>{Kind::DataRef, Kind::Tempo, Kind::Transport, Kind::BeatTime,
                                     Kind::TimeSignature, Kind::Number, Kind::List, Kind::Bang,
                                     Kind::Parameter, Kind::StateChanged}));
  EXPECT_EQ(engine.pending(), 3u);
  EXPECT_EQ(engine.state_changes(), 1u);
}

TEST_F(HostRun, NoAllocationPerBlock) {
  auto host = load(TESTPATCH_A);
  std::size_t reports = 0;
  // Replaces the fixture's sink, which copies every message into growing vectors, so that only the
  // patcher and the host are measured.
  host->set_message_sink([&](const OutMessage&) { ++reports; });
  host->start(48000, 128);
  Stereo audio(128, 0.5);
  // Sixteen blocks let any first-use allocation happen before the count is taken.
  for (int i = 0; i < 16; ++i) host->process(audio.ins, 2, audio.outs, 2, 128);  // warm up
  const std::size_t before = g_allocations.load();
  for (int i = 0; i < 1000; ++i) host->process(audio.ins, 2, audio.outs, 2, 128);
  EXPECT_EQ(g_allocations.load(), before);
  // More than 1000 reports show that the blocks ran and sent messages while allocating nothing.
  EXPECT_GT(reports, 1000u);
}

}  // namespace
