// Layer kinds told by shared-memory names.
#include "userview/layer_type.hpp"

#include <gtest/gtest.h>

namespace userview {
namespace {

TEST(GetLayerType, ReadsWaveformsFromFourPartNames) {
  struct Case {
    const char* name;
    LayerType type;
  };
  // The second dash-separated part picks the kind, and the third and fourth give the two numbers;
  // any parts after the fourth are ignored. Fewer than four parts, or a kind other than f32 and
  // f64, give an Image with zeros. A number that is empty, a bare sign or one past 2^64 - 1 reads
  // as 0, while "+16" reads as 16.
  const Case cases[] = {
      {"wave-f32-1024-2", {1024, 2, LayerKind::F32}},
      {"wave-f64-+16-x", {16, 0, LayerKind::F64}},
      {"a-f32-1-2-3", {1, 2, LayerKind::F32}},
      {"w-f64--", {0, 0, LayerKind::F64}},
      {"w-f32-18446744073709551616-1", {0, 1, LayerKind::F32}},
      {"w-f32-+-1", {0, 1, LayerKind::F32}},
      {"w-f32--5-1", {0, 5, LayerKind::F32}},  // parts w, f32, "", 5, 1
      {"wave-i16-1-1", {0, 0, LayerKind::Image}},
      {"wave-f32-1024", {0, 0, LayerKind::Image}},
      {"a-b-f32-1024-2", {0, 0, LayerKind::Image}},
      {"", {0, 0, LayerKind::Image}},
      {"picture", {0, 0, LayerKind::Image}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(get_layer_type(c.name), c.type);
  }
}

}  // namespace
}  // namespace userview
