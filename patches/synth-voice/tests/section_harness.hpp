// A section of the voice driven alone: a fake engine that keeps the clock and records what
// the section schedules and sends, and a runner of blocks that advances the clock.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/vorn.hpp"

namespace synthtest {

struct FakeEngine final : VORN::EngineInterface {
  struct Clock {
    VORN::EventTarget* target;
    VORN::ClockId index;
    double time;
    double value;
  };
  struct Number {
    VORN::MessageTag tag;
    double value;
    double time;
  };

  double now = 0;
  std::vector<Clock> clocks;
  std::vector<Number> numbers;

  void scheduleClockEvent(VORN::EventTarget* target, VORN::ClockId index, double time) override {
    clocks.push_back({target, index, time, 0});
  }
  void scheduleClockEventWithValue(VORN::EventTarget* target, VORN::ClockId index, double time,
                                   double value) override {
    clocks.push_back({target, index, time, value});
  }
  void sendDataRefUpdated(VORN::DataRefIndex) override {}
  void sendTempoEvent(VORN::number) override {}
  void sendTransportEvent(VORN::TransportState) override {}
  void sendBeatTimeEvent(VORN::number) override {}
  void sendTimeSignatureEvent(VORN::Int, VORN::Int) override {}
  void sendNumMessage(VORN::MessageTag tag, VORN::MessageTag, VORN::number value,
                      double time) override {
    numbers.push_back({tag, value, time});
  }
  void sendListMessage(VORN::MessageTag, VORN::MessageTag, const VORN::list&, double) override {}
  void sendBangMessage(VORN::MessageTag, VORN::MessageTag, double) override {}
  void notifyParameterValueChanged(VORN::ParameterIndex, bool, VORN::ParameterValue) override {}
  void scheduleParameterBang(VORN::ParameterIndex, double) override {}
  double getCurrentTime() override { return now; }
  void notifyStateChanged() override {}

  // Clock events of an index, in order.
  std::vector<Clock> clocks_of(VORN::ClockId index) const {
    std::vector<Clock> found;
    for (const Clock& c : clocks)
      if (c.index == index) found.push_back(c);
    return found;
  }
};

// A section linked to the fake engine (no parent), initialized and prepared.
template <class Section>
struct Driven {
  FakeEngine engine;
  Section section;
  double rate;

  template <class... Args>
  explicit Driven(double sample_rate, VORN::Index block, Args&&... args)
      : section(std::forward<Args>(args)...), rate(sample_rate) {
    section.engine = &engine;
    section.initialize();
    section.prepareToProcess(sample_rate, block, false);
  }

  // Milliseconds of a sample position.
  double ms(double samples) const { return samples * 1000 / rate; }

  // One block of n: inputs (may be empty) to one output; the clock moves on by n samples.
  std::vector<double> block(VORN::Index n, const std::vector<const double*>& inputs = {}) {
    std::vector<double> out(n);
    double* outs[] = {out.data()};
    section.process(inputs.data(), inputs.size(), outs, 1, n);
    engine.now += ms(double(n));
    return out;
  }
  // total samples in blocks of n.
  std::vector<double> run(std::size_t total, VORN::Index n) {
    std::vector<double> all;
    while (all.size() < total) {
      const auto part = block(n);
      all.insert(all.end(), part.begin(), part.end());
    }
    all.resize(total);
    return all;
  }
};

}  // namespace synthtest
