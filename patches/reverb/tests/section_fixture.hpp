// In-process fixture for the reverb's sections: a recording engine and a section run in blocks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/vorn.hpp"

namespace reverb_test {

// Records what a section tells its engine; time is set by the test.
class FakeEngine : public VORN::EngineInterface {
 public:
  struct Num {
    VORN::MessageTag tag, object;
    double value;
  };
  struct Clock {
    VORN::ClockId index;
    double time;
  };

  void scheduleClockEvent(VORN::EventTarget*, VORN::ClockId index, double time) override {
    clocks.push_back({index, time});
  }
  void scheduleClockEventWithValue(VORN::EventTarget*, VORN::ClockId index, double time,
                                   double) override {
    clocks.push_back({index, time});
  }
  void sendDataRefUpdated(VORN::DataRefIndex index) override { dataRefs.push_back(index); }
  void sendTempoEvent(double) override {}
  void sendTransportEvent(VORN::TransportState) override {}
  void sendBeatTimeEvent(double) override {}
  void sendTimeSignatureEvent(VORN::Int, VORN::Int) override {}
  void sendNumMessage(VORN::MessageTag tag, VORN::MessageTag object, double value,
                      double) override {
    nums.push_back({tag, object, value});
  }
  void sendListMessage(VORN::MessageTag, VORN::MessageTag, const VORN::list&, double) override {}
  void sendBangMessage(VORN::MessageTag, VORN::MessageTag, double) override {}
  void notifyParameterValueChanged(VORN::ParameterIndex, bool, double) override {}
  void scheduleParameterBang(VORN::ParameterIndex, double) override {}
  double getCurrentTime() override { return now; }
  void notifyStateChanged() override {}

  // The values reported with "valout" for one object, in order.
  std::vector<double> valouts(const char* object) const {
    std::vector<double> out;
    for (const Num& n : nums)
      if (n.tag == VORN::sdbm("valout") && n.object == VORN::sdbm(object)) out.push_back(n.value);
    return out;
  }

  double now = 0;
  std::vector<Num> nums;
  std::vector<Clock> clocks;
  std::vector<VORN::DataRefIndex> dataRefs;
};

// Initialises and prepares a section on the fake engine.
template <class Section>
struct Rig {
  FakeEngine engine;
  Section section;

  explicit Rig(double rate = 44100, VORN::Index block = 256) {
    section.engine = &engine;
    section.initialize();
    section.prepareToProcess(rate, block, false);
  }

  // One block of n samples; inputs and outputs are whole buffers of at least n samples.
  void run(std::vector<const double*> ins, std::vector<double*> outs, VORN::Index n) {
    section.process(ins.data(), ins.size(), outs.data(), outs.size(), n);
    engine.now += double(n) * 1000 / section.getSampleRate();
  }

  // A number message as the runner sends it, at `ms` on the engine's clock.
  void number(const char* tag, const char* object, double value, double ms) {
    section.processNumMessage(VORN::sdbm(tag), VORN::sdbm(object), ms, value);
  }
};

}  // namespace reverb_test
