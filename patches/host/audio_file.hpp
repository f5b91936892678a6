// Audio in and out of the host: WAV files (through libsndfile) and generated test signals,
// held as one vector of samples per channel.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vornhost {

struct Audio {
  double sample_rate = 48000;
  std::vector<std::vector<double>> channels;
  std::size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

// Reads a sound file; false with a message in error when it cannot.
bool read_audio(const std::string& path, Audio& audio, std::string& error);

// Writes a WAV file of 32-bit float samples (64-bit with `doubles`, every bit of the samples
// kept); false with a message in error when it cannot.
bool write_wav(const std::string& path, const Audio& audio, std::string& error,
               bool doubles = false);

// A generated signal: "sine:HZ[:AMPLITUDE]", "notes:HZ,HZ,...[:AMPLITUDE]" (one note after
// another, each followed by a pause), "impulse", "silence", "noise[:SEED]" or "step". The same
// signal in every channel. False with a message for an unknown spec.
bool make_signal(const std::string& spec, double sample_rate, std::size_t frames,
                 std::size_t channels, Audio& audio, std::string& error);

}  // namespace vornhost
