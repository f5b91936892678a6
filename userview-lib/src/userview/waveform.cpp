// Peaks of a shared-memory object's floats, drawn as bars.
#include "userview/waveform.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace userview {

namespace {

// 4608 is a multiple of both 4 and 8, so a full chunk holds whole samples only.
constexpr std::size_t CHUNK = 4608;  // bytes per read: 1152 or 576 samples

// The largest absolute value of each column's share of the floats; a NaN never wins, and
// columns past the object's end (it shrank meanwhile) stay 0.
std::array<double, WAVE_WIDTH> column_peaks(const SharedMemory& object,
                                            std::size_t bytes_per_sample, uint64_t per_column,
                                            const std::atomic<bool>* stop) {
  std::array<double, WAVE_WIDTH> peak{};
  std::array<uint8_t, CHUNK> chunk;
  const uint64_t total = per_column * WAVE_WIDTH;
  // done counts samples, and each read starts at done * bytes_per_sample, so a chunk resumes right
  // after the last whole sample taken.
  for (uint64_t done = 0; done < total;) {
    // The flag is checked once per chunk, so a stopped read returns the peaks of the chunks
    // already read.
    if (stop && stop->load(std::memory_order_relaxed)) break;
    // The last read asks only for what total still needs.
    const std::size_t want =
        std::size_t(std::min<uint64_t>(total - done, CHUNK / bytes_per_sample)) * bytes_per_sample;
    const std::size_t got = object.read(done * bytes_per_sample, {chunk.data(), want});
    for (std::size_t at = 0; at + bytes_per_sample <= got; at += bytes_per_sample, ++done) {
      double v;
      if (bytes_per_sample == 4) {
        float f;
        std::memcpy(&f, &chunk[at], 4);
        v = f;
      } else {
        std::memcpy(&v, &chunk[at], 8);
      }
      // done stays below total = per_column * 128, so the index runs 0..127; with per_column 7,
      // samples 0..6 go to column 0.
      double& p = peak[std::size_t(done / per_column)];
      // Any comparison with a NaN is false, so a NaN never replaces a peak.
      if (std::abs(v) > p) p = std::abs(v);
    }
    // A short read means the object ended here, so the loop stops instead of reading again.
    if (got < want) break;
  }
  return peak;
}

}  // namespace

std::vector<uint8_t> waveform_picture(const SharedMemory& object, LayerKind kind,
                                      uint64_t sample_count, const std::atomic<bool>* stop) {
  std::vector<uint8_t> picture(WAVE_WIDTH / 8 * WAVE_HEIGHT, 0);
  const std::size_t bytes_per_sample = kind == LayerKind::F64 ? 8 : 4;
  // Trailing bytes that do not make a whole sample are not counted.
  const uint64_t n = object.size().value_or(0) / bytes_per_sample;
  if (sample_count > n || n < WAVE_WIDTH) return picture;

  // per_column is n / 128 rounded down: with n = 1000 it is 7, and samples 896..999 are left out.
  const std::array<double, WAVE_WIDTH> peak =
      column_peaks(object, bytes_per_sample, n / WAVE_WIDTH, stop);
  for (uint32_t col = 0; col < WAVE_WIDTH; ++col) {
    // Example: a peak of 0.5 gives 15.5, truncated to 15 pixels each way; a peak of 1 or more
    // gives the full 31.
    const uint32_t bar = uint32_t(std::clamp(peak[col] * WAVE_HALF, 0.0, double(WAVE_HALF)));
    const uint8_t bit = uint8_t(0x80u >> (col % 8));
    for (uint32_t i = 0; i < bar; ++i) {
      // Bars grow up from row 30 and down from row 31, so a full bar covers rows 0..61 and rows 62
      // and 63 stay clear; the top bit of each byte is the leftmost column.
      picture[(WAVE_HALF - 1 - i) * (WAVE_WIDTH / 8) + col / 8] |= bit;
      picture[(WAVE_HALF + i) * (WAVE_WIDTH / 8) + col / 8] |= bit;
    }
  }
  return picture;
}

}  // namespace userview
