// The rotary top's transport, white-box: events are kept during a block and reduced to the
// newest at its end; repeated and non-finite values change nothing.
#include <gtest/gtest.h>

#include <memory>

#include "host/engine.hpp"
#include "vornmatic.hpp"

namespace rotary_test {
namespace {

using Top = VORN::vornmatic<VORN::EXTERNALENGINE>;

// Builds one top on its own host engine, prepared at 48 kHz with blocks of 128. The engine is
// declared before the top, so it is built first and destroyed last, and the top never holds a
// pointer to an engine that is already gone.
struct TopRig {
  vornhost::HostEngine engine;
  std::unique_ptr<Top> top{static_cast<Top*>(VORN::createvornmatic())};
  std::vector<double> in = std::vector<double>(128, 0.0), out = std::vector<double>(128);

  TopRig() {
    top->engine = &engine;
    top->initialize();
    top->prepareToProcess(48000, 128, false);
  }
  // Runs one block with the same zero buffer on all three inputs and one buffer shared by both
  // outputs. It then moves the engine's clock on by one block, 128 * 1000 / 48000 = 2.666... ms,
  // so later events and reads land in the next block.
  void block() {
    const double* ins[] = {in.data(), in.data(), in.data()};
    double* outs[] = {out.data(), out.data()};
    top->process(ins, 3, outs, 2, 128);
    engine.set_time(engine.current_time() + 128 * 1000 / 48000.0);
  }
};

// Between blocks the events pile up, four anchors and three signatures. After one block only the
// newest of each is kept, and the tempo read at the engine's current time is the later value, 140.
TEST(RotaryTransport, AnchorsAndSignaturesShrinkToTheNewestAtTheBlocksEnd) {
  TopRig r;
  r.top->processTransportEvent(0.5, VORN::TransportState(1));
  r.top->processTempoEvent(1, 100);
  r.top->processTempoEvent(1.5, 140);
  r.top->processTimeSignatureEvent(1, 3, 4);
  r.top->processTimeSignatureEvent(2, 6, 8);
  EXPECT_EQ(r.top->transport().anchors_held(), 4);
  EXPECT_EQ(r.top->transport().signatures_held(), 3);
  r.block();
  EXPECT_EQ(r.top->transport().anchors_held(), 1);
  EXPECT_EQ(r.top->transport().signatures_held(), 1);
  EXPECT_EQ(r.top->transport().tempo_at(r.engine.current_time(), r.engine.current_time()), 140);
}

// Reading it as anchors held: the same tempo again, a NaN tempo and an infinite beat time add
// nothing, and 4/4 adds no signature. A thousand distinct tempos at one time never grow the store
// past CAPACITY.
TEST(RotaryTransport, RepeatedOrNonFiniteValuesChangeNothing) {
  TopRig r;
  r.top->processTempoEvent(1, 120);  // the tempo in force
  r.top->processTempoEvent(1, NAN);
  r.top->processBeatTimeEvent(1, INFINITY);
  r.top->processTimeSignatureEvent(1, 4, 4);
  EXPECT_EQ(r.top->transport().anchors_held(), 1);
  EXPECT_EQ(r.top->transport().signatures_held(), 1);
  for (int i = 0; i < 1000; ++i) r.top->processTempoEvent(1, 100 + i);  // bounded
  EXPECT_LE(r.top->transport().anchors_held(), ops::GlobalTransport::CAPACITY);
}

}  // namespace
}  // namespace rotary_test
