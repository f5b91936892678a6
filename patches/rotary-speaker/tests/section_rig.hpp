// In-process fixture for one section of the rotary speaker: the section on the stand-in
// runner's engine, with what it sends recorded, run block by block.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>
#include <vector>

#include "host/engine.hpp"
#include "runtime/vorn.hpp"

namespace rotary_test {

// One recorded outgoing message; list holds a copy of the payload's values and stays empty when
// there is no payload.
struct Message {
  vornhost::OutMessage::Kind kind;
  VORN::MessageTag tag;
  VORN::MessageTag object;
  double value;
  std::vector<double> list;
  std::int64_t index;  // of a data reference
};

template <class Section>
class SectionRig {
 public:
  // The sink is installed and the engine pointer set before initialize, so messages sent during
  // set-up and the first prepare (such as a scope's set-up list) are already recorded.
  explicit SectionRig(double rate = 48000, VORN::Index block = 128) : block_(block) {
    engine.set_sink([this](const vornhost::OutMessage& m) {
      Message r{m.kind, m.tag, m.object, m.value, {}, m.index};
      if (m.payload)
        for (std::size_t i = 0; i < m.payload->length; ++i) r.list.push_back(m.payload->values[i]);
      sent.push_back(std::move(r));
    });
    section.engine = &engine;
    section.initialize();
    section.initializeObjects();
    // allocateDataRefs is called only on sections that declare it; the requires-expression
    // compiles the call away for the others.
    if constexpr (requires { section.allocateDataRefs(); }) section.allocateDataRefs();
    prepare(rate, block);
  }

  // force is passed on to prepareToProcess; block_ also sets the frame count of later run calls.
  void prepare(double rate, VORN::Index block, bool force = false) {
    block_ = block;
    section.prepareToProcess(rate, block, force);
  }

  // Runs the inputs (each of the same length) in blocks; returns the outputs.
  std::vector<std::vector<double>> run(const std::vector<std::vector<double>>& inputs,
                                       std::size_t outputs = 2) {
    // With no inputs n is 0 and process is never called; every input is read for inputs[0].size()
    // samples.
    const std::size_t n = inputs.empty() ? 0 : inputs[0].size();
    std::vector<std::vector<double>> out(outputs, std::vector<double>(n));
    for (std::size_t done = 0; done < n; done += block_) {
      // The last block is shorter when n is not a multiple of block_, e.g. 1000 in blocks of 128
      // ends with 104.
      const std::size_t len = std::min<std::size_t>(block_, n - done);
      std::vector<const double*> ins;
      for (const auto& x : inputs) ins.push_back(x.data() + done);
      std::vector<double*> outs;
      for (auto& y : out) outs.push_back(y.data() + done);
      section.process(ins.data(), ins.size(), outs.data(), outs.size(), len);
      // The engine clock advances by the block's length after each block: 128 frames at 48000 Hz
      // add 2.667 ms.
      engine.set_time(engine.current_time() + double(len) * 1000 / section.getSampleRate());
    }
    return out;
  }

  // A number message to the section now.
  void number(std::string_view tag, std::string_view object, double value) {
    // The message is stamped with the engine's current time, which run advances only after a
    // block.
    section.processNumMessage(VORN::sdbm(tag), VORN::sdbm(object), engine.current_time(), value);
  }

  std::vector<Message> lists(std::string_view tag, std::string_view object) const {
    std::vector<Message> v;
    for (const Message& m : sent)
      if (m.kind == vornhost::OutMessage::Kind::List && m.tag == VORN::sdbm(tag) &&
          m.object == VORN::sdbm(object))
        v.push_back(m);
    return v;
  }
  // The single values of the "monitor" lists of an object.
  std::vector<double> monitored(std::string_view object) const {
    std::vector<double> v;
    // at(0) throws if a monitor list arrives empty.
    for (const Message& m : lists("monitor", object)) v.push_back(m.list.at(0));
    return v;
  }
  // Only Number messages tagged "valout" from the object count; lists and other tags are skipped.
  std::vector<double> valouts(std::string_view object) const {
    std::vector<double> v;
    for (const Message& m : sent)
      if (m.kind == vornhost::OutMessage::Kind::Number && m.tag == VORN::sdbm("valout") &&
          m.object == VORN::sdbm(object))
        v.push_back(m.value);
    return v;
  }

  vornhost::HostEngine engine;
  Section section;
  std::vector<Message> sent;

 private:
  VORN::Index block_;
};

inline std::vector<double> constant(std::size_t n, double v) {
  return std::vector<double>(n, v);
}

// A linear congruential generator on the unsigned seed (wrapping on overflow); with a 32-bit
// unsigned, the top 24 bits scale to [0, 1) and the 0.5 shift gives [-0.5, 0.5). The same seed
// always gives the same samples.
inline std::vector<double> noise(std::size_t n, unsigned seed = 1) {
  std::vector<double> x(n);
  for (auto& v : x) {
    seed = seed * 1664525u + 1013904223u;
    v = double(seed >> 8) / double(1u << 24) - 0.5;
  }
  return x;
}

}  // namespace rotary_test
