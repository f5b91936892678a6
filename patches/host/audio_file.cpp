// WAV files and generated signals.
#include "host/audio_file.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <sstream>

namespace vornhost {

// Reads the whole file as doubles in one call, then splits the interleaved frames into one vector
// per channel.
bool read_audio(const std::string& path, Audio& audio, std::string& error) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    error = "cannot read " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  std::vector<double> interleaved(std::size_t(info.frames) * std::size_t(info.channels));
  // sf_readf_double reads frames, not samples. Each frame carries info.channels values.
  const sf_count_t got = sf_readf_double(file, interleaved.data(), info.frames);
  sf_close(file);
  audio.sample_rate = info.samplerate;
  // Channels are sized by the frames actually read (got), so a short read yields shorter channels
  // instead of trailing zeros.
  audio.channels.assign(std::size_t(info.channels), std::vector<double>(std::size_t(got)));
  for (sf_count_t f = 0; f < got; ++f)
    for (int c = 0; c < info.channels; ++c)
      audio.channels[std::size_t(c)][std::size_t(f)] =
          interleaved[std::size_t(f) * std::size_t(info.channels) + std::size_t(c)];
  return true;
}

bool write_wav(const std::string& path, const Audio& audio, std::string& error, bool doubles) {
  SF_INFO info{};
  // The sample rate is truncated to an int for libsndfile. For example, 44100.7 is written as
  // 44100.
  info.samplerate = int(audio.sample_rate);
  info.channels = int(audio.channels.size());
  info.format = SF_FORMAT_WAV | (doubles ? SF_FORMAT_DOUBLE : SF_FORMAT_FLOAT);
  // An Audio with no channels is refused before sf_open, so no file is created.
  if (info.channels == 0) {
    error = "cannot write " + path + ": no channels";
    return false;
  }
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    error = "cannot write " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  // The frame count comes from channel 0 (Audio::frames). The frames are then interleaved channel
  // by channel.
  const std::size_t frames = audio.frames();
  std::vector<double> interleaved(frames * audio.channels.size());
  for (std::size_t f = 0; f < frames; ++f)
    for (std::size_t c = 0; c < audio.channels.size(); ++c)
      interleaved[f * audio.channels.size() + c] = audio.channels[c][f];
  const sf_count_t put = sf_writef_double(file, interleaved.data(), sf_count_t(frames));
  sf_close(file);
  // A partial write counts as a failure. The file is already closed at this point.
  if (put != sf_count_t(frames)) {
    error = "cannot write " + path + ": short write";
    return false;
  }
  return true;
}

bool make_signal(const std::string& spec, double sample_rate, std::size_t frames,
                 std::size_t channels, Audio& audio, std::string& error) {
  std::vector<std::string> parts;
  std::stringstream stream(spec);
  // The spec is split at every ':'. For example, "sine:220:0.3" gives the parts "sine", "220" and
  // "0.3".
  for (std::string part; std::getline(stream, part, ':');) parts.push_back(part);
  const std::string kind = parts.empty() ? "" : parts[0];
  auto number_at = [&](std::size_t i, double fallback) {
    // A missing field takes the fallback, while a field present but not numeric reads as 0 through
    // strtod. So "sine:220" has amplitude 0.5, but "sine:220:x" is silent.
    return i < parts.size() ? std::strtod(parts[i].c_str(), nullptr) : fallback;
  };

  std::vector<double> samples(frames, 0.0);
  if (kind == "sine") {
    const double hz = number_at(1, 440);
    const double amplitude = number_at(2, 0.5);
    for (std::size_t i = 0; i < frames; ++i)
      samples[i] = amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / sample_rate);
  } else if (kind == "notes") {
    // Each frequency gets an equal share of the length: silence for its first quarter, then a
    // sine with 5 ms raised-cosine edges, so every note starts after a pause.
    std::vector<double> hz;
    std::stringstream list(parts.size() > 1 ? parts[1] : "");
    for (std::string f; std::getline(list, f, ',');) hz.push_back(std::strtod(f.c_str(), nullptr));
    const double amplitude = number_at(2, 0.5);
    if (hz.empty() || frames == 0) {
      error = "signal '" + spec + "' names no notes (notes:HZ,HZ,...[:AMP])";
      return false;
    }
    // Worked example: 48000 frames with 3 notes gives slot 16000, pause 4000 and sounding 12000.
    // Frames left over by the integer division fall past the last note's sounding part and stay
    // silent.
    const std::size_t slot = frames / hz.size(), pause = slot / 4, sounding = slot - pause;
    // The edge is 5 ms, which is 240 samples at 48 kHz. It never drops below one sample, so the
    // divisions that follow stay finite.
    const double edge = std::max(1.0, 0.005 * sample_rate);
    for (std::size_t i = 0; i < frames; ++i) {
      // With fewer frames than notes, slot is 0. The max avoids a division by zero, and since
      // sounding is then also 0, every sample stays silent.
      const std::size_t note = std::min(i / std::max<std::size_t>(slot, 1), hz.size() - 1);
      if (i - note * slot < pause) continue;
      const std::size_t t = i - note * slot - pause;
      if (t >= sounding) continue;
      // fade rises from 0 to 1 over the first edge samples and falls back over the last ones. The
      // raised cosine turns a fade of 0.5 into a gain of 0.5.
      const double fade = std::min({1.0, double(t) / edge, double(sounding - t) / edge});
      const double gain = 0.5 - 0.5 * std::cos(std::numbers::pi * fade);
      samples[i] =
          amplitude * gain * std::sin(2 * std::numbers::pi * hz[note] * double(t) / sample_rate);
    }
  } else if (kind == "impulse") {
    if (frames) samples[0] = 1;
  } else if (kind == "step") {
    for (auto& s : samples) s = 1;
  } else if (kind == "noise") {
    // The seed comes from field 1 and defaults to 1. Equal seeds give identical noise.
    std::uint64_t state = std::uint64_t(number_at(1, 1)) * 2654435761u + 1;
    for (auto& s : samples) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      // The top 53 bits of the state are scaled into [0, 1) and then mapped to [-1, 1).
      s = double(state >> 11) * 0x1.0p-53 * 2 - 1;
    }
  } else if (kind != "silence") {
    error = "unknown signal '" + spec +
            "' (sine:HZ[:AMP], notes:HZ,HZ,...[:AMP], impulse, step, noise[:SEED], silence)";
    return false;
  }
  audio.sample_rate = sample_rate;
  // Every channel receives its own copy of the same samples.
  audio.channels.assign(channels, samples);
  return true;
}

}  // namespace vornhost
