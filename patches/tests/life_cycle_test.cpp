// Every patch library through the runner's life cycle, driven only through its exports: a block
// that shrinks and grows again, prepares at rates no audio hardware runs at, events before the
// first prepare, data references at initialize, every sample rate, a rate change while sounding,
// and huge or non-finite values from outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/host.hpp"
#include "runtime/tags.hpp"

namespace {

using vornhost::Host;
using vornhost::OutMessage;
using Kind = OutMessage::Kind;
using Signal = std::vector<double>;

struct Library {
  const char* name;
  const char* path;
  std::vector<std::pair<const char*, double>> sound;  // parameters of its sound
};

const Library LIBRARIES[] = {
    {"reverb", REVERB_LIBRARY, {{"decay", 100}, {"size", 0}, {"revvol", 100}, {"mix", 100}}},
    {"rotary_speaker", ROTARY_LIBRARY, {}},
    {"synth_voice",
     SYNTH_LIBRARY,
     {{"filter_resonance", 1},
      {"filter_env_amt", 1},
      {"osc_pw_env_amt", 1},
      {"osc_pitch_lfo_amt", 48}}},
    {"tuner", TUNER_LIBRARY, {}},
    {"volume_swell", SWELL_LIBRARY, {}},
};

constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
constexpr double INF_VALUE = std::numeric_limits<double>::infinity();

// The clock that seeds the libraries' noise stands still (fixed_clock.cpp), before any library
// loads.
const bool CLOCK_FIXED = setenv("VORN_HOST_CLOCK", "1000", 1) == 0;

// A copy of the library file of its own, so that each runner's patcher has its own library
// globals (random generator, logger) and two runners give the same samples.
std::string private_copy(const char* path) {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "life_cycle_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    return std::filesystem::path(pattern);
  }();
  static const struct Cleanup {
    ~Cleanup() { std::filesystem::remove_all(folder); }
  } cleanup;
  static int copies = 0;
  const auto copy = folder / (std::to_string(copies++) + ".so");
  std::filesystem::copy_file(path, copy);
  return copy.string();
}

// One library on the host with its messages and log lines collected.
class Runner {
 public:
  explicit Runner(const Library& library) : library_(library) {
    EXPECT_TRUE(CLOCK_FIXED);
    std::string error;
    host_ = Host::load(private_copy(library.path), error);
    if (!host_) throw std::runtime_error(error);
    host_->set_message_sink([this](const OutMessage& m) { sent.push_back(m); });
    host_->set_log_sink([this](VORN::LogLevel, const char* text) { logs.emplace_back(text); });
  }

  Host& host() { return *host_; }
  VORN::PatcherInterface& patcher() { return host_->patcher(); }

  // Started at rate and block with the library's sound set and a note held.
  void start(double rate, std::size_t block = 128) {
    host_->start(rate, block);
    set_sound();
  }
  void set_sound() {
    for (const auto& [id, value] : library_.sound)
      if (auto index = host_->parameter_index(id)) host_->set_parameter(*index, value, now());
    const std::uint8_t note_on[] = {0x90, 89, 100};
    host_->send_midi(now(), note_on, 3);
  }
  double now() const { return host_->now_ms(); }

  // Seconds of a 440 Hz sine of amplitude (0: silence) on the audio inputs (not the rotary
  // speaker's external phase), in calls of block frames; the outputs, one signal per channel.
  std::vector<Signal> play(double seconds, double amplitude = 0.25, std::size_t block = 128) {
    const double rate = host_->sample_rate();
    const auto frames = std::size_t(std::llround(seconds * rate));
    const std::size_t nin = patcher().getNumInputChannels();
    const std::size_t nout = patcher().getNumOutputChannels();
    std::vector<Signal> in(std::max<std::size_t>(nin, 1), Signal(block, 0.0));
    std::vector<Signal> out(nout, Signal(frames));
    std::vector<Signal> piece(nout, Signal(block));
    std::vector<const double*> ins(nin);
    std::vector<double*> outs(nout);
    for (std::size_t done = 0; done < frames; done += block) {
      const std::size_t n = std::min(block, frames - done);
      for (std::size_t i = 0; i < n; ++i) {
        const double x = amplitude * std::sin(2 * std::numbers::pi * 440 * double(phase_++) / rate);
        for (std::size_t k = 0; k < std::min<std::size_t>(nin, 2); ++k) in[k][i] = x;
      }
      for (std::size_t k = 0; k < nin; ++k) ins[k] = in[k].data();
      for (std::size_t k = 0; k < nout; ++k) outs[k] = piece[k].data();
      host_->process(ins.data(), nin, outs.data(), nout, n);
      for (std::size_t k = 0; k < nout; ++k)
        std::copy_n(piece[k].begin(), n, out[k].begin() + std::ptrdiff_t(done));
    }
    return out;
  }

  // Every object id the patcher names in its messages, and the tags of its inports.
  std::set<VORN::MessageTag> objects() const {
    std::set<VORN::MessageTag> ids;
    for (const OutMessage& m : sent)
      if ((m.kind == Kind::Number || m.kind == Kind::Bang || m.kind == Kind::List) && m.object)
        ids.insert(m.object);
    return ids;
  }
  std::vector<VORN::MessageTag> inports() {
    std::vector<VORN::MessageTag> tags;
    for (VORN::Index i = 0; i < patcher().getNumMessages(); ++i) {
      const VORN::MessageInfo& info = patcher().getMessageInfo(i);
      if (info.kind == VORN::Inport) tags.push_back(VORN::sdbm(info.tag));
    }
    return tags;
  }

  std::vector<OutMessage> sent;
  std::vector<std::string> logs;

 private:
  const Library& library_;
  std::unique_ptr<Host> host_;
  std::uint64_t phase_ = 0;
};

double peak(const Signal& x, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  double p = 0;
  for (std::size_t i = from; i < std::min(to, x.size()); ++i) p = std::max(p, std::fabs(x[i]));
  return p;
}
std::size_t non_finite(const std::vector<Signal>& y) {
  std::size_t count = 0;
  for (const Signal& s : y)
    count +=
        std::size_t(std::count_if(s.begin(), s.end(), [](double v) { return !std::isfinite(v); }));
  return count;
}
double peak(const std::vector<Signal>& y) {
  double p = 0;
  for (const Signal& s : y) p = std::max(p, peak(s));
  return p;
}

// A bound no library's output reaches from an input of 0.25 at any setting.
constexpr double BOUND = 100;

class LifeCycle : public ::testing::TestWithParam<Library> {};

TEST_P(LifeCycle, ABlockThatGrowsAgainStartsFromZeros) {
  // Sound in blocks of 256, then 200 silent blocks of 128: one runner goes on in blocks of 128,
  // the other grows its block to 256 again, where the old sound is still in the memory.
  Runner grown(GetParam());
  Runner kept(GetParam());
  for (Runner* r : {&grown, &kept}) {
    r->start(48000, 256);
    r->play(1, 0.25, 256);
    r->host().prepare(48000, 128);
    r->play(200 * 128 / 48000.0, 0, 128);
  }
  grown.host().prepare(48000, 256);
  const std::vector<Signal> a = grown.play(256 / 48000.0, 0, 256);
  const std::vector<Signal> b = kept.play(256 / 48000.0, 0, 128);
  // One block of 256 may sound a little unlike two of 128 (controls that move once a block);
  // frames 128-255 may differ from the other runner's as much as frames 0-127 do, a few times
  // over, but a replay of the old sound there is far louder than the tail.
  for (std::size_t k = 0; k < a.size(); ++k) {
    SCOPED_TRACE(k);
    double first = 0, second = 0;
    for (std::size_t i = 0; i < 128; ++i) first = std::max(first, std::fabs(a[k][i] - b[k][i]));
    for (std::size_t i = 128; i < 256; ++i) second = std::max(second, std::fabs(a[k][i] - b[k][i]));
    EXPECT_LE(second, 4 * first + 0.01 * peak(b[k]) + 1e-9);
  }
}

// Rates a runner may offer at a prepare: those of audio hardware, 8 kHz to 768 kHz, are taken;
// any other is refused.
struct PrepareRate {
  double rate;
  bool taken;
};
constexpr PrepareRate PREPARE_RATES[] = {
    {0, false},      {-48000, false}, {NAN_VALUE, false}, {INF_VALUE, false}, {7999, false},
    {768001, false}, {1e20, false},   {4.9e-324, false},  {8000, true},       {768000, true}};

TEST_P(LifeCycle, APrepareAtAnUnusableRateLeavesNothingBehind) {
  for (const PrepareRate c : PREPARE_RATES) {
    if (c.taken) continue;
    const double bad = c.rate;
    SCOPED_TRACE(bad);
    Runner with(GetParam());
    Runner without(GetParam());
    for (Runner* r : {&with, &without}) r->start(48000);
    const auto a0 = with.play(0.5);
    const auto b0 = without.play(0.5);
    ASSERT_EQ(a0, b0);
    const std::size_t lines = with.logs.size();
    with.host().prepare(bad, 128);
    EXPECT_EQ(with.logs.size(), lines + 1);
    EXPECT_EQ(with.patcher().getSampleRate(), 48000);  // the previous prepare holds
    for (Runner* r : {&with, &without}) r->host().prepare(48000, 128);
    EXPECT_EQ(with.play(1), without.play(1));

    // Before the first good prepare as well.
    Runner late(GetParam());
    Runner fresh(GetParam());
    late.host().initialize();
    late.host().prepare(bad, 128);
    late.host().prepare(48000, 128);
    late.set_sound();
    fresh.start(48000);
    EXPECT_EQ(late.play(1), fresh.play(1));
  }
}

TEST_P(LifeCycle, TakesTheRatesOfAudioHardwareToTheirEnds) {
  for (const PrepareRate c : PREPARE_RATES) {
    if (!c.taken) continue;
    SCOPED_TRACE(c.rate);
    Runner r(GetParam());
    r.start(48000);
    r.play(0.1);
    const std::size_t lines = r.logs.size();
    r.host().prepare(c.rate, 128);
    EXPECT_EQ(r.logs.size(), lines);
    EXPECT_EQ(r.patcher().getSampleRate(), c.rate);
    const auto y = r.play(0.2);
    EXPECT_EQ(non_finite(y), 0u);
    EXPECT_LE(peak(y), BOUND);
  }
}

TEST_P(LifeCycle, EventsBeforeTheFirstPrepareAreHarmless) {
  Runner scout(GetParam());
  scout.start(48000);
  scout.play(1);
  vornhost::PresetState preset;
  scout.host().get_preset(preset);

  Runner r(GetParam());
  r.host().initialize();
  Host& h = r.host();
  auto& patch = static_cast<VORN::PatcherEventTarget&>(r.patcher());
  for (std::size_t i = 0; i < r.patcher().getNumParameters(); ++i) {
    h.set_parameter(i, 1e6, 0);
    h.set_parameter_normalized(i, 0.5, 0);
    patch.processParameterBangEvent(i, 0);
  }
  for (std::vector<std::uint8_t> bytes : {std::vector<std::uint8_t>{0x90, 60, 100},
                                          {0x80, 60, 0},
                                          {0xB0, 1, 64},
                                          {0xE0, 0, 64},
                                          {0xC0, 3},
                                          {0xD0, 40},
                                          {0xF8},
                                          {0x90, 62, 90}})
    h.send_midi(0, bytes.data(), bytes.size());
  const VORN::MessageTag valin = VORN::sdbm("valin");
  for (VORN::MessageTag object : scout.objects()) {
    h.send_number(valin, object, 1, 0);
    h.send_number(VORN::sdbm("format"), object, 1, 0);
    h.send_bang(VORN::sdbm("bangin"), object, 0);
  }
  for (VORN::MessageTag tag : r.inports()) {
    h.send_number(tag, 0, 1, 0);
    h.send_bang(tag, 0, 0);
    h.send_list(tag, 0, {1, 2}, 0);
  }
  for (const char* word : {"tap-tempo", "lfo-mode", "startupbang"})
    h.send_bang(VORN::sdbm(word), 0, 0);
  h.send_tempo(140, 0);
  h.send_transport(VORN::RUNNING, 0);
  h.send_beat_time(4, 0);
  h.send_time_signature(3, 4, 0);
  for (VORN::Index i = 0; i < r.patcher().getNumDataRefs(); ++i) h.send_data_view_update(i, 0);
  h.deliver_events(1);
  patch.processBBUEvent(1, 1, 1, 0);
  h.set_preset(preset, 1);
  Signal silence(128, 0.0);
  Signal sink(128);
  const double* ins[3] = {silence.data(), silence.data(), silence.data()};
  double* outs[3] = {sink.data(), sink.data(), sink.data()};
  r.patcher().process(ins, r.patcher().getNumInputChannels(), outs,
                      r.patcher().getNumOutputChannels(), 128);

  h.prepare(48000, 128);
  r.set_sound();
  const auto y = r.play(2);
  EXPECT_EQ(non_finite(y), 0u);
  EXPECT_LE(peak(y), BOUND);
  EXPECT_GT(peak(y), 1e-3);  // it sounds
}

TEST_P(LifeCycle, InitializeAllocatesAndAnnouncesEveryDataReference) {
  Runner r(GetParam());
  r.host().initialize();
  std::set<std::int64_t> announced;
  for (const OutMessage& m : r.sent)
    if (m.kind == Kind::DataRef) announced.insert(m.index);
  for (VORN::Index i = 0; i < r.patcher().getNumDataRefs(); ++i) {
    SCOPED_TRACE(i);
    const VORN::DataRef* ref = r.patcher().getDataRef(i);
    ASSERT_NE(ref, nullptr);
    EXPECT_NE(ref->data, nullptr);
    EXPECT_GT(ref->size, 0u);
    EXPECT_TRUE(announced.count(std::int64_t(i)));
  }
}

// Rates a runner may choose.
constexpr double RATES[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 192000};

TEST_P(LifeCycle, StaysFiniteAndBoundedAtEveryRate) {
  for (double rate : RATES) {
    SCOPED_TRACE(rate);
    Runner r(GetParam());
    r.host().start(rate, 128);
    const auto y = r.play(rate <= 48000 ? 20 : 5);
    EXPECT_EQ(non_finite(y), 0u);
    EXPECT_LE(peak(y), BOUND);
  }
  // Every parameter at an end of its range, at the lowest and the highest rate.
  for (double rate : {8000.0, 192000.0}) {
    for (bool top : {false, true}) {
      SCOPED_TRACE(testing::Message() << rate << (top ? " max" : " min"));
      Runner r(GetParam());
      r.host().start(rate, 128);
      for (std::size_t i = 0; i < r.patcher().getNumParameters(); ++i) {
        VORN::ParameterInfo info{};
        r.patcher().getParameterInfo(i, &info);
        r.host().set_parameter(i, top ? info.max : info.min, 0);
      }
      r.set_sound();
      const auto y = r.play(5);
      EXPECT_EQ(non_finite(y), 0u);
      EXPECT_LE(peak(y), BOUND);
    }
  }
}

TEST_P(LifeCycle, ARateChangeWhileSoundingStaysStable) {
  for (double first : {32000.0, 22050.0}) {
    SCOPED_TRACE(first);
    Runner r(GetParam());
    r.start(first);
    r.play(2);
    for (double next : {44100.0, 48000.0}) {
      r.host().prepare(next, 128);
      const auto y = r.play(2);
      EXPECT_EQ(non_finite(y), 0u);
      EXPECT_LE(peak(y), BOUND);
    }
  }
}

TEST_P(LifeCycle, NoValueFromOutsideLatchesANonFiniteState) {
  Runner scout(GetParam());
  scout.start(48000);
  scout.play(0.5);
  for (double hostile : {1e200, -1e200, NAN_VALUE, INF_VALUE, -INF_VALUE}) {
    SCOPED_TRACE(hostile);
    Runner r(GetParam());
    r.start(48000);
    r.play(0.5);
    Host& h = r.host();
    for (std::size_t i = 0; i < r.patcher().getNumParameters(); ++i)
      h.set_parameter(i, hostile, r.now());
    for (VORN::MessageTag object : scout.objects())
      h.send_number(VORN::sdbm("valin"), object, hostile, r.now());
    for (VORN::MessageTag tag : r.inports()) h.send_number(tag, 0, hostile, r.now());
    for (VORN::Index i = 0; i < r.patcher().getNumDataRefs(); ++i) {
      const VORN::DataRef* ref = r.patcher().getDataRef(i);
      const std::size_t channels = ref && ref->type.channels ? ref->type.channels : 1;
      const std::size_t frames = ref && ref->size ? ref->size / sizeof(double) / channels : 1024;
      if (double* lent = h.replace_data(i, frames, channels)) {
        std::fill(lent, lent + frames * channels, hostile);
        h.send_data_view_update(i, r.now());
      }
    }
    r.play(1);
    // Whatever the values did, good ones bring the sound back: the library's sound, every box
    // at 0, every lent buffer replaced by one of zeros.
    r.set_sound();
    for (VORN::MessageTag object : scout.objects())
      h.send_number(VORN::sdbm("valin"), object, 0, r.now());
    for (VORN::Index i = 0; i < r.patcher().getNumDataRefs(); ++i) {
      const VORN::DataRef* ref = r.patcher().getDataRef(i);
      const std::size_t channels = ref && ref->type.channels ? ref->type.channels : 1;
      if (ref && ref->size) h.replace_data(i, ref->size / sizeof(double) / channels, channels);
    }
    r.play(1);
    const auto y = r.play(1);
    EXPECT_EQ(non_finite(y), 0u);
    EXPECT_LE(peak(y), BOUND);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, LifeCycle, ::testing::ValuesIn(LIBRARIES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
