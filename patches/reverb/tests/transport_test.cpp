// The reverb top's transport, white-box: which sections each event brings to its time, and how
// the bar offset sums its beats.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "section_fixture.hpp"
#include "vornmatic.hpp"

namespace reverb_test {
namespace {

using Top = VORN::vornmatic<VORN::EXTERNALENGINE>;

struct TopRig {
  FakeEngine engine;
  std::unique_ptr<Top> top{static_cast<Top*>(VORN::createvornmatic())};

  TopRig() {
    top->engine = &engine;
    top->initialize();
    top->prepareToProcess(48000, 128, false);
  }
};

TEST(ReverbTransport, EventsBringTheSectionsThatFollowThemToTheirTime) {
  constexpr double T = 2.5;  // ms, within the coming block
  struct Case {
    const char* event;
    std::function<void(Top&)> send;
    std::set<std::string> reached;
  };
  const std::set<std::string> transport = {"Octave~", "Pitch~"};
  const Case CASES[] = {
      {"new tempo", [](Top& t) { t.processTempoEvent(T, 100); }, transport},
      {"same tempo", [](Top& t) { t.processTempoEvent(T, 120); }, {}},
      {"running", [](Top& t) { t.processTransportEvent(T, VORN::TransportState(1)); }, transport},
      {"beat jump", [](Top& t) { t.processBeatTimeEvent(T, 3); }, {"Octave~", "Chorus~", "Pitch~"}},
      {"beat in step", [](Top& t) { t.processBeatTimeEvent(T, 0.0005); }, {}},
      {"new signature", [](Top& t) { t.processTimeSignatureEvent(T, 3, 4); }, transport},
      {"same signature", [](Top& t) { t.processTimeSignatureEvent(T, 4, 4); }, {}},
      {"bars beats units", [](Top& t) { t.processBBUEvent(T, 1, 1, 0); }, transport},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.event);
    TopRig r;
    c.send(*r.top);
    for (const char* name :
         {"Octave~", "Mix~", "Volumes~", "Reverb~", "Chorus~", "Feedback~", "Delay~", "Pitch~"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(r.top->section_time(name) == T, c.reached.count(name) == 1);
    }
  }
}

TEST(ReverbTransport, TheBarOffsetAddsTheBarsBeatsToTheBeatBeforeTheFraction) {
  TopRig r;
  // Bar 5, beat 3 and one unit in 4/4 at beat time 0: 1/480 + (16 + 2) beats, which differs in
  // its last bit from (1/480 + 2) + 16.
  r.top->processBBUEvent(0, 5, 3, 1);
  EXPECT_EQ(r.top->transport().bar(), 1.0 / 480 + (16.0 + 2.0));
  EXPECT_NE(r.top->transport().bar(), 1.0 / 480 + 2.0 + 16.0);
}

}  // namespace
}  // namespace reverb_test
