// The map of user views kept in step with data references.
#include "userview/user_views.hpp"

#include <gtest/gtest.h>

#include "testkit/shm_producer.hpp"

namespace userview {
namespace {

ViewData in_view(uint64_t view, std::optional<std::string> shm = std::nullopt) {
  ViewData data;
  data.view = view;
  data.shm_name = std::move(shm);
  return data;
}

TEST(UserViews, MovingTheOnlyLayerDeletesItsViewAndReportsAChange) {
  UserViewMap views;
  LayerChange c = update_layer(views, "0 a", std::nullopt, in_view(1));
  EXPECT_TRUE(c.touched && c.keys_changed);
  c = update_layer(views, "0 a", 1, in_view(1));  // in place
  EXPECT_TRUE(c.touched);
  EXPECT_FALSE(c.keys_changed);
  c = update_layer(views, "0 a", 1, in_view(2));
  EXPECT_TRUE(c.keys_changed);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views.begin()->first, 2u);
  EXPECT_EQ(views[2].layers.size(), 1u);
}

TEST(UserViews, DeletesALayerWhoseDescriptionWentAway) {
  UserViewMap views;
  update_layer(views, "0 a", std::nullopt, in_view(1));
  update_layer(views, "0 b", std::nullopt, in_view(1));
  LayerChange c = update_layer(views, "0 a", 1, std::nullopt);
  EXPECT_TRUE(c.touched);
  EXPECT_FALSE(c.keys_changed);
  ASSERT_EQ(views[1].layers.size(), 1u);
  EXPECT_EQ(views[1].layers[0].key, "0 b");
  // Unknown views and keys change nothing.
  c = update_layer(views, "0 a", 1, std::nullopt);
  EXPECT_FALSE(c.touched);
  c = update_layer(views, "0 b", 9, std::nullopt);
  EXPECT_FALSE(c.touched);
  c = update_layer(views, "0 b", 1, std::nullopt);
  EXPECT_TRUE(c.keys_changed);
  EXPECT_TRUE(views.empty());
}

TEST(UserViews, ListsNamesOrNumbersInViewOrder) {
  UserViewMap views;
  ViewData named = in_view(7);
  named.name = "scope";
  update_layer(views, "1 x", std::nullopt, named);
  update_layer(views, "0 y", std::nullopt, in_view(3));
  EXPECT_EQ(user_view_names(views), (std::vector<std::string>{"view 3", "scope"}));
  EXPECT_EQ(view_at(views, 1)->name, "scope");
  EXPECT_EQ(view_at(views, 2), nullptr);
  EXPECT_EQ(dataref_key(0, "waveform"), "0 waveform");
  EXPECT_EQ(dataref_key(12, "a b"), "12 a b");
}

TEST(UserViews, ARebuiltLayerTakesOverTheOpenObjectOfTheSameName) {
  testkit::ShmProducer kept(testkit::ShmProducer::unique_name(), 64);
  testkit::ShmProducer renamed(testkit::ShmProducer::unique_name(), 64);
  UserViewMap old;
  update_layer(old, "0 a", std::nullopt, in_view(1, kept.name()));
  update_layer(old, "0 b", std::nullopt, in_view(1, renamed.name()));
  for (UserViewLayer& l : old[1].layers) {
    l.shm = SharedMemory::open(*l.shm_name);
    ASSERT_TRUE(l.shm);
    l.image = {0xAA};
    l.width = 8;
    l.height = 1;
  }
  UserViewMap rebuilt;
  update_layer(rebuilt, "0 a", std::nullopt, in_view(2, kept.name()));
  update_layer(rebuilt, "0 b", std::nullopt, in_view(2, renamed.name() + "x"));
  take_open_objects(rebuilt, old);

  const UserViewLayer& a = rebuilt[2].layers[0];
  EXPECT_TRUE(a.shm);
  EXPECT_EQ(a.image, std::vector<uint8_t>{0xAA});
  EXPECT_EQ(a.width, 8u);
  EXPECT_FALSE(old[1].layers[0].shm);
  const UserViewLayer& b = rebuilt[2].layers[1];
  EXPECT_FALSE(b.shm);
  EXPECT_TRUE(b.image.empty());
  EXPECT_TRUE(old[1].layers[1].shm);
}

}  // namespace
}  // namespace userview
