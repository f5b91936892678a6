/*
 * Checks that read_jack_figures reads the CPU load and transport position through the JackApi
 * function table (here with a null client), and that TransportFigures turns them into the shown
 * load, rolling state, bar and beat fraction.
 */
#include "main/loop/jack_figures.hpp"

#include <gtest/gtest.h>

namespace {

TEST(JackFigures, ReadsTheJackFiguresThroughTheClientTable) {
  app::JackApi jack{};
  jack.cpu_load = [](jack_client_t*) { return 42.0f; };
  jack.transport_query = [](const jack_client_t*, jack_position_t* pos) {
    // The position is marked BBT-valid, so the bar, beat and tick fields are read.
    pos->valid = JackPositionBBT;
    pos->bar = 5;
    pos->beat = 4;
    pos->ticks_per_beat = 4;
    pos->tick = 1;
    return JackTransportRolling;
  };
  const app::JackFigures figures = app::read_jack_figures(jack, nullptr);
  controller::TransportFigures transport;
  transport.update(figures.cpu_load_percent, figures.transport);
  EXPECT_DOUBLE_EQ(transport.cpu_load, 42.0);
  EXPECT_TRUE(transport.jack_rolling);
  EXPECT_EQ(transport.bar, 5u);
  EXPECT_DOUBLE_EQ(transport.beat_fraction, 0.25);
}

}  // namespace
