// The process callback of "zorp-volume": the output volume with a one-cycle ramp on every
// change, and the peak level of each channel after the gain.
#pragma once

#include <cstdint>

#include "main/jack/jack_api.hpp"
#include "rt/shared.hpp"

namespace rt {

// Gain of a volume byte: (volume / 255)^4, so 255 is unity, 0 silence and 178 about 0.237.
// v may lie between bytes during a ramp; the result is clamped to 0..1.
float volume_gain(float v);

struct Peaks {
  float left = 0, right = 0;
};

class VolumeStage {
 public:
  // The four audio ports of "zorp-volume".
  struct Ports {
    jack_port_t* out1 = nullptr;  // to "system:playback_1"
    jack_port_t* out2 = nullptr;  // to "system:playback_2"
    jack_port_t* in1 = nullptr;
    jack_port_t* in2 = nullptr;
  };

  VolumeStage(const app::JackApi& api, const Ports& ports, Shared& shared)
      : api_(api), ports_(ports), shared_(shared) {}

  // One cycle: reads the volume byte, applies it, stores the peaks. Always 0 (continue).
  int process(jack_nframes_t n);

  static int on_process(jack_nframes_t n, void* self) {
    return static_cast<VolumeStage*>(self)->process(n);
  }

  // The stage on plain buffers of n frames each, towards the volume byte target. At a steady
  // 255 the input is copied bit for bit; on a change the gain ramps over these n frames, sample
  // k at byte last + k * (target - last) / n, and the last sample's gain is kept for the steady
  // cycles after it. Returns the largest |output| of each channel (NaN never wins).
  Peaks run(const float* in1, const float* in2, float* out1, float* out2, uint32_t n,
            uint8_t target);

  float gain() const { return gain_; }
  uint8_t last_volume() const { return last_volume_; }

 private:
  const app::JackApi& api_;
  Ports ports_;
  Shared& shared_;
  float gain_ = 1.0f;
  uint8_t last_volume_ = 255;
};

}  // namespace rt
