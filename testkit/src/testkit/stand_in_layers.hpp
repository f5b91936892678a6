// The stand-in runner's user view "Scope" (view 1): two data references of instance 0 whose
// metadata declares them layers, drawn from shared memory written here: "picture", a one-bit
// image with a ball that moves on each animation step (z 1), and "scope", a 1024-float
// waveform (z -1, read again when the runner asks for a redraw).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "testkit/osc_message.hpp"
#include "testkit/shm_producer.hpp"

namespace testkit {

class StandInLayers {
 public:
  static constexpr uint64_t VIEW = 1;
  static constexpr int8_t PICTURE_Z = 1;
  static constexpr int8_t SCOPE_Z = -1;
  static constexpr std::size_t SCOPE_SAMPLES = 1024;

  // Writes the first picture and waveform.
  StandInLayers();

  // Adds the two data references to instance "0" of a runner tree (OSCQuery form).
  void add_to(nlohmann::json& tree) const;

  // Moves the ball and shifts the wave by one step and flags the new picture; the message asks
  // the controller to read the waveform again.
  OscMessage animate();

  const ShmProducer& picture() const { return picture_; }
  const ShmProducer& scope() const { return scope_; }

 private:
  void draw(unsigned step);

  ShmProducer picture_;
  ShmProducer scope_;
  unsigned step_ = 0;
};

}  // namespace testkit
