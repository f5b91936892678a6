// The controller's user-view list and the menus' view count follow layer updates.
#include <gtest/gtest.h>

#include <memory>

#include "controller/state_controller.hpp"
#include "temp_dir.hpp"

namespace controller {
namespace {

userview::ViewData in_view(uint64_t view, std::optional<std::string> name = std::nullopt) {
  userview::ViewData data;
  data.view = view;
  data.name = std::move(name);
  return data;
}

TEST(UpdateUserviewLayer, KeepsTheListAndTheViewCountInStep) {
  testkit::TempDir dir;
  auto shared = std::make_unique<rt::Shared>();
  StateController state(*shared, std::nullopt, dir.file("control.json"), true);

  EXPECT_TRUE(state.update_userview_layer("0 scope", std::nullopt, in_view(3)));
  EXPECT_EQ(state.menus().user_view_list, std::vector<std::string>{"view 3"});
  EXPECT_EQ(state.common().user_view_count, 1u);
  EXPECT_EQ(state.machines().top_machine.context.common.user_view_count, 1u);

  // A name given in place changes the list but not the set of views.
  EXPECT_FALSE(state.update_userview_layer("0 scope", 3, in_view(3, "Scope")));
  EXPECT_EQ(state.menus().user_view_list, std::vector<std::string>{"Scope"});

  EXPECT_TRUE(state.update_userview_layer("1 meter", std::nullopt, in_view(1)));
  EXPECT_EQ(state.menus().user_view_list, (std::vector<std::string>{"view 1", "Scope"}));
  EXPECT_EQ(state.common().user_view_count, 2u);

  // Moving the only layer of view 1 to view 2 deletes view 1.
  EXPECT_TRUE(state.update_userview_layer("1 meter", 1, in_view(2)));
  EXPECT_EQ(state.menus().user_view_list, (std::vector<std::string>{"view 2", "Scope"}));

  EXPECT_TRUE(state.update_userview_layer("1 meter", 2, std::nullopt));
  EXPECT_FALSE(state.update_userview_layer("1 meter", 2, std::nullopt));
  EXPECT_EQ(state.menus().user_view_list, std::vector<std::string>{"Scope"});
  EXPECT_EQ(state.common().user_view_count, 1u);
}

}  // namespace
}  // namespace controller
