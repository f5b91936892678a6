// The map of user views kept in step with data references.
#include "userview/user_views.hpp"

#include <gtest/gtest.h>

#include "testkit/shm_producer.hpp"

namespace userview {
namespace {

// Builds a description in the given view with an optional shm name and nothing else set.
ViewData in_view(uint64_t view, std::optional<std::string> shm = std::nullopt) {
  ViewData data;
  data.view = view;
  data.shm_name = std::move(shm);
  return data;
}

// update_layer takes the view the key was in (nullopt when new) and its new description (nullopt
// when gone). Touched means some layer changed, and keys_changed means a view was added to or
// removed from the map.
TEST(UserViews, MovingTheOnlyLayerDeletesItsViewAndReportsAChange) {
  UserViewMap views;
  LayerChange c = update_layer(views, "0 a", std::nullopt, in_view(1));
  EXPECT_TRUE(c.touched && c.keys_changed);
  c = update_layer(views, "0 a", 1, in_view(1));  // in place
  EXPECT_TRUE(c.touched);
  EXPECT_FALSE(c.keys_changed);
  // Moving to view 2 leaves view 1 empty, so view 1 is erased and view 2 is created, which changes
  // the keys.
  c = update_layer(views, "0 a", 1, in_view(2));
  EXPECT_TRUE(c.keys_changed);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views.begin()->first, 2u);
  EXPECT_EQ(views[2].layers.size(), 1u);
}

// Removing one of two layers keeps the view, so keys_changed stays false.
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
  // Removing b, the last layer, erases view 1 itself.
  c = update_layer(views, "0 b", 1, std::nullopt);
  EXPECT_TRUE(c.keys_changed);
  EXPECT_TRUE(views.empty());
}

// Names follow ascending view number, and a view without a name shows as "view " plus its number.
// view_at counts positions in that order, so 1 is view 7 and 2 is past the end.
TEST(UserViews, ListsNamesOrNumbersInViewOrder) {
  UserViewMap views;
  ViewData named = in_view(7);
  named.name = "scope";
  update_layer(views, "1 x", std::nullopt, named);
  update_layer(views, "0 y", std::nullopt, in_view(3));
  EXPECT_EQ(user_view_names(views), (std::vector<std::string>{"view 3", "scope"}));
  EXPECT_EQ(view_at(views, 1)->name, "scope");
  EXPECT_EQ(view_at(views, 2), nullptr);
  // dataref_key joins the number and the name with one space, keeping any spaces inside the name.
  EXPECT_EQ(dataref_key(0, "waveform"), "0 waveform");
  EXPECT_EQ(dataref_key(12, "a b"), "12 a b");
}

// gather_layers must build from the whole list the same map that calling update_layer for each new
// layer in list order would.
TEST(UserViews, GathersLayersAsUpdatingThemOneByOneWould) {
  struct Layer {
    const char* key;
    uint64_t view;
    std::optional<int8_t> z;
    std::optional<std::string> name, paramview;
  };
  const Layer LAYERS[] = {
      {"0 a", 2, 5, std::nullopt, std::nullopt},
      {"0 b", 1, std::nullopt, "one", "p"},
      {"0 c", 2, -3, "two", std::nullopt},
      {"1 a", 2, 5, std::nullopt, "q"},
      {"1 b", 2, -3, "zwei", "r"},
      {"1 c", 1, -1, std::nullopt, std::nullopt},
  };
  UserViewMap one_by_one;
  std::vector<DescribedLayer> described;
  for (const Layer& l : LAYERS) {
    ViewData data = in_view(l.view, std::string("shm-") + l.key);
    data.z = l.z;
    data.name = l.name;
    data.paramview = l.paramview;
    update_layer(one_by_one, l.key, std::nullopt, data);
    described.push_back({l.key, data});
  }
  const UserViewMap gathered = gather_layers(std::move(described));
  ASSERT_EQ(gathered.size(), one_by_one.size());
  for (const auto& [number, view] : one_by_one) {
    SCOPED_TRACE(number);
    const UserView& other = gathered.at(number);
    EXPECT_EQ(other.name, view.name);
    EXPECT_EQ(other.paramview, view.paramview);
    ASSERT_EQ(other.layers.size(), view.layers.size());
    for (std::size_t i = 0; i < view.layers.size(); ++i) {
      EXPECT_EQ(other.layers[i].key, view.layers[i].key);
      EXPECT_EQ(other.layers[i].shm_name, view.layers[i].shm_name);
      EXPECT_EQ(other.layers[i].z, view.layers[i].z);
    }
  }
  // -3 before 5, equal z in the order given; the name of the last layer that had one.
  EXPECT_EQ(gathered.at(2).layers[0].key, "0 c");
  EXPECT_EQ(gathered.at(2).layers[1].key, "1 b");
  EXPECT_EQ(gathered.at(2).layers[3].key, "1 a");
  // Of the layers "0 c" (two) and "1 b" (zwei), 1 b comes later in the list, so zwei wins.
  EXPECT_EQ(gathered.at(2).name, "zwei");
  // In z order, 0 c has no paramview, so 1 b's "r" is taken ahead of 1 a's "q".
  EXPECT_EQ(gathered.at(2).paramview, "r");
}

// take_open_objects moves an open object, together with its picture and size, from an old layer to
// a rebuilt layer that names the same object. This works even though the layer has moved from view
// 1 to view 2.
TEST(UserViews, ARebuiltLayerTakesOverTheOpenObjectOfTheSameName) {
  testkit::ShmProducer kept(testkit::ShmProducer::unique_name(), 64);
  testkit::ShmProducer renamed(testkit::ShmProducer::unique_name(), 64);
  UserViewMap old;
  update_layer(old, "0 a", std::nullopt, in_view(1, kept.name()));
  update_layer(old, "0 b", std::nullopt, in_view(1, renamed.name()));
  // Each old layer gets an open object and a picture of its own, so the test can see whether they
  // move or stay.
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
  // b's name gained an "x", so b gets nothing and the old layer keeps its object.
  const UserViewLayer& b = rebuilt[2].layers[1];
  EXPECT_FALSE(b.shm);
  EXPECT_TRUE(b.image.empty());
  EXPECT_TRUE(old[1].layers[1].shm);
}

// Two rebuilt layers name the same object, but it can be moved only once. Here the layer in view 1
// takes it, and the one in view 2 is left without.
TEST(UserViews, LendsEachOpenObjectToOneRebuiltLayer) {
  testkit::ShmProducer shared_name(testkit::ShmProducer::unique_name(), 64);
  UserViewMap old;
  update_layer(old, "0 a", std::nullopt, in_view(1, shared_name.name()));
  old[1].layers[0].shm = SharedMemory::open(shared_name.name());
  ASSERT_TRUE(old[1].layers[0].shm);
  UserViewMap rebuilt;
  update_layer(rebuilt, "0 a", std::nullopt, in_view(1, shared_name.name()));
  update_layer(rebuilt, "0 b", std::nullopt, in_view(2, shared_name.name()));
  take_open_objects(rebuilt, old);
  EXPECT_TRUE(rebuilt[1].layers[0].shm);
  EXPECT_FALSE(rebuilt[2].layers[0].shm);  // opens its own when drawn
  EXPECT_FALSE(old[1].layers[0].shm);
}

}  // namespace
}  // namespace userview
