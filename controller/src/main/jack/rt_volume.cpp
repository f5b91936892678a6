// The output volume stage of "zorp-volume". Runs on JACK's real-time thread.
#include "main/jack/rt_volume.hpp"

#include <algorithm>
#include <cmath>

namespace rt {
namespace {

// Raises peak to |sample| when that is larger; since peaks start at 0, a silent or all-NaN buffer
// reports 0.
inline void track_peak(float& peak, float sample) {
  const float magnitude = std::fabs(sample);
  if (magnitude > peak) peak = magnitude;  // false for NaN
}

}  // namespace

float volume_gain(float v) {
  // Worked example: v 128 gives x about 0.502, x² about 0.252 and a gain of about 0.063, so half
  // the byte range is far below half the level.
  const float x = v / 255.0f;
  const float x2 = x * x;
  return std::clamp(x2 * x2, 0.0f, 1.0f);
}

Peaks VolumeStage::run(const float* in1, const float* in2, float* out1, float* out2, uint32_t n,
                       uint8_t target) {
  Peaks peaks;
  if (target == last_volume_) {
    // The copy matters after a ramp to 255: its last sample sits short of 255, so gain_ stays
    // slightly below 1 (about 0.984 after 0 to 255 over 256 frames).
    if (target == 255) {
      std::copy_n(in1, n, out1);
      std::copy_n(in2, n, out2);
    } else {
      for (uint32_t i = 0; i < n; ++i) {
        out1[i] = in1[i] * gain_;
        out2[i] = in2[i] * gain_;
      }
    }
  } else {
    // Example: last 0, target 255, n 256 gives step about 0.996, so the last sample's gain is
    // taken at about 254.0.
    const float step = (float(target) - float(last_volume_)) / float(n);
    float v = last_volume_;
    for (uint32_t i = 0; i < n; ++i) {
      gain_ = volume_gain(v);
      out1[i] = in1[i] * gain_;
      out2[i] = in2[i] * gain_;
      v += step;
    }
    // From the next cycle on, the same target takes the steady path.
    last_volume_ = target;
  }
  for (uint32_t i = 0; i < n; ++i) {
    track_peak(peaks.left, out1[i]);
    track_peak(peaks.right, out2[i]);
  }
  return peaks;
}

int VolumeStage::process(jack_nframes_t n) {
  // Read once per cycle, so a change made mid-cycle takes effect in the next one.
  const uint8_t target = shared_.volume.load(std::memory_order_acquire);
  auto buffer = [&](jack_port_t* port) {
    return static_cast<float*>(api_.port_get_buffer(port, n));
  };
  const Peaks peaks = run(buffer(ports_.in1), buffer(ports_.in2), buffer(ports_.out1),
                          buffer(ports_.out2), n, target);
  // Relaxed stores are separate, so a reader may pair a left and right peak from different cycles.
  shared_.peak_left.store(peaks.left, std::memory_order_relaxed);
  shared_.peak_right.store(peaks.right, std::memory_order_relaxed);
  return 0;
}

}  // namespace rt
