// Layer order and updates within one user view.
#include "userview/user_view.hpp"

#include <gtest/gtest.h>

namespace userview {
namespace {

// Builds a description in view 1 with the given z and an optional shared-memory name, so each test
// only states what it varies.
ViewData layer(std::optional<int8_t> z, std::optional<std::string> shm = std::nullopt) {
  ViewData data;
  data.view = 1;
  data.z = z;
  data.shm_name = std::move(shm);
  return data;
}

std::vector<std::string> keys(const UserView& view) {
  std::vector<std::string> out;
  for (const auto& l : view.layers) out.push_back(l.key);
  return out;
}

// A layer with no z sorts as z 0. An update takes the layer out and puts it back after every layer
// of equal z already there. Here b (-3) comes first, then d (0), then a and c (5) in arrival
// order.
TEST(UserView, KeepsLayersInAscendingZAndEqualZInArrivalOrder) {
  UserView view;
  view.update_layers("0 a", layer(5));
  view.update_layers("0 b", layer(-3));
  view.update_layers("0 c", layer(5));
  view.update_layers("0 d", layer(std::nullopt));
  EXPECT_EQ(keys(view), (std::vector<std::string>{"0 b", "0 d", "0 a", "0 c"}));
  // Moving a in place to z 0 puts it behind d, which was there first.
  view.update_layers("0 a", layer(0));
  EXPECT_EQ(keys(view), (std::vector<std::string>{"0 b", "0 d", "0 a", "0 c"}));
  // Raising d to 6 takes it past both layers at 5, to the end.
  view.update_layers("0 d", layer(6));
  EXPECT_EQ(keys(view), (std::vector<std::string>{"0 b", "0 a", "0 c", "0 d"}));
}

// The kind, sample count and second number come from the shm name "scope-f64-512-1". Light is true
// because the colour defaults to white. The layer's paramview also becomes the view's paramview.
TEST(UserView, NewLayersStartDirtyAndTakeTheirKindFromTheName) {
  UserView view;
  ViewData data = layer(1, "scope-f64-512-1");
  data.hidden = true;
  data.xor_ = true;
  data.paramview = "fx";
  view.update_layers("2 scope", data);
  ASSERT_EQ(view.layers.size(), 1u);
  const UserViewLayer& l = view.layers[0];
  EXPECT_EQ(l.kind, LayerKind::F64);
  EXPECT_EQ(l.sample_count, 512u);
  EXPECT_EQ(l.second_number, 1u);
  EXPECT_TRUE(l.dirty && l.hidden && l.xor_ && l.light);
  EXPECT_EQ(l.paramview, "fx");
  EXPECT_EQ(view.paramview, "fx");
  EXPECT_EQ(l.width, 0u);
  EXPECT_EQ(l.x, 0);
}

TEST(UserView, ANewSharedMemoryNameDropsThePictureAndRereads) {
  UserView view;
  view.update_layers("0 a", layer(0, "one"));
  UserViewLayer& l = view.layers[0];
  l.image = {0xFF};
  l.dirty = false;
  ViewData same = layer(0, "one");
  same.color = {0, 0, 0};
  // With an unchanged shm name, the picture and the clean state survive, while colour updates in
  // place: black turns light off.
  view.update_layers("0 a", same);
  EXPECT_EQ(l.image.size(), 1u);
  EXPECT_FALSE(l.dirty);
  EXPECT_FALSE(l.light);
  // A new name empties the picture, marks the layer dirty and parses the kind again. Dropping the
  // name falls back to Image.
  view.update_layers("0 a", layer(0, "two-f32-128-1"));
  EXPECT_TRUE(l.image.empty());
  EXPECT_TRUE(l.dirty);
  EXPECT_EQ(l.kind, LayerKind::F32);
  view.update_layers("0 a", layer(0));
  EXPECT_EQ(l.shm_name, std::nullopt);
  EXPECT_EQ(l.kind, LayerKind::Image);
}

// The view's name comes from the latest update that carries one. Its paramview comes from the
// first layer in z order that has one, so b at z 1 beats a at z 2.
TEST(UserView, TakesTheLastNameAndTheFirstParamview) {
  UserView view;
  ViewData a = layer(2);
  a.name = "first";
  a.paramview = "late";
  view.update_layers("0 a", a);
  ViewData b = layer(1);
  b.paramview = "early";
  view.update_layers("0 b", b);  // no name: keeps "first"
  EXPECT_EQ(view.name, "first");
  EXPECT_EQ(view.paramview, "early");
  // Once b has no paramview, a's "late" is the first one in z order.
  b.paramview.reset();
  b.name = "second";
  view.update_layers("0 b", b);
  EXPECT_EQ(view.name, "second");
  EXPECT_EQ(view.paramview, "late");
}

// layer_by_z compares only the low byte. Both 255 and -1 are 0xFF, and 259 has the low byte 3. No
// layer has z 4, so that lookup gives nullptr.
TEST(UserView, FindsLayersByTheLowByteOfZ) {
  UserView view;
  view.update_layers("0 a", layer(-1));
  view.update_layers("0 b", layer(3));
  EXPECT_EQ(view.layer_by_z(255)->key, "0 a");
  EXPECT_EQ(view.layer_by_z(256 + 3)->key, "0 b");
  EXPECT_EQ(view.layer_by_z(4), nullptr);
}

}  // namespace
}  // namespace userview
