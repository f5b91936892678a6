// Waveform pictures: 128 columns, each the peak of its share of an object's floats, drawn as
// bars. A picture is read wherever the caller likes: on the drawing thread, or handed to a
// WaveformReader that reads it on a thread of its own, so that a large object never holds the
// drawing thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "userview/layer_type.hpp"
#include "userview/shared_memory.hpp"

namespace userview {

// Waveforms are drawn 128 x 64: one column per 128th of the samples, bars centred between rows
// 30 and 31, at most 31 pixels each way.
inline constexpr uint32_t WAVE_WIDTH = 128, WAVE_HEIGHT = 64, WAVE_HALF = 31;

// The picture of the floats (F32 or F64) the object holds now, read within its current size:
// 64 rows of 16 bytes, empty (all 0) unless the object holds at least 128 floats and at least
// sample_count. A read whose `stop` is found set ends at its next chunk with what it has.
std::vector<uint8_t> waveform_picture(const SharedMemory& object, LayerKind kind,
                                      uint64_t sample_count,
                                      const std::atomic<bool>* stop = nullptr);

// Where a picture read elsewhere is left for its layer; filled on the drawing thread only.
struct PendingWaveform {
  std::vector<uint8_t> picture;
  bool done = false;
};

// One waveform read handed over: a handle of its own on the layer's object, what the layer's
// name says it holds, and where the picture goes.
struct WaveformRead {
  SharedMemory object;
  LayerKind kind = LayerKind::F32;
  uint64_t sample_count = 0;
  std::shared_ptr<PendingWaveform> out;
};

// Reads waveforms away from the drawing thread: start() returns at once; the reader reads the
// picture and later, on the drawing thread, fills `out` with it.
class WaveformReader {
 public:
  virtual ~WaveformReader() = default;
  virtual void start(WaveformRead read) = 0;
};

}  // namespace userview
