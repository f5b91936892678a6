// A running controller state with a small runner model, drawn with render_main onto a grid.
#pragma once

#include <string>
#include <vector>

#include "model_fixture.hpp"
#include "top_screens_fixture.hpp"

namespace controller::testing {

struct RunningFixture : StateFixture {
  display::TextGrid grid;

  RunningFixture() {
    state->handle_event(ev::SplashDone{});
    sent_to_device();
    commands();
  }

  RenderResult draw(const ScreenState& screen, uint64_t frame_count = 0) {
    state->machines().screen_machine.state = screen;
    grid.clear();
    return state->render_main(grid, frame_count);
  }
  // The row's text without the padding around it.
  std::string row(int r) const {
    const std::string text = grid.row_text(r);
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
  }
  std::vector<std::string> rows() const { return {row(0), row(1), row(2), row(3)}; }
  const display::Cell& cell(int col, int r) const { return *grid.cell(col, r); }

  // Appends an instance with `count` visible parameters p0.. whose normalized values rise from
  // 0 in steps of 1/32 (so their knob colours differ), then rebuilds the lists.
  void add_instance(std::size_t runner_index, const std::string& name, int count) {
    state->model().instances.push_back(make_instance(runner_index, name));
    for (int i = 0; i < count; ++i) {
      param::Param p = make_param(runner_index, "p" + std::to_string(i));
      p.index = static_cast<uint64_t>(i);
      p.normalized = i / 32.0;
      p.knob_colour = param::knob_colour(p.normalized);
      p.detail = param::Number{static_cast<double>(i), 0, 100};
      state->model().params.push_back(std::move(p));
    }
    state->update_instance_params();
    index_params_by_name(*state);
    commands();
  }
};

}  // namespace controller::testing
