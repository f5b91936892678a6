/*
 * Feeds one EdgeDetector a scripted input sequence and expects Rise or Fall only on the sample
 * where the input changes, None otherwise.
 */
#include "operators/edge_detector.hpp"

#include <gtest/gtest.h>

namespace {

TEST(EdgeDetector, ReportsEachRiseAndFallOnce) {
  using ops::Edge;
  struct Case {
    double x;
    Edge edge;
  };
  constexpr Case STEPS[] = {{0, Edge::None}, {1, Edge::Rise}, {1, Edge::None},
                            {0, Edge::Fall}, {0, Edge::None}, {1, Edge::Rise}};
  ops::EdgeDetector edges;
  for (auto s : STEPS) EXPECT_EQ(edges.process(s.x), s.edge);
}

}  // namespace
