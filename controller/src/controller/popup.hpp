// The popup shown over the running screens until its time runs out.
#pragma once

#include <chrono>
#include <string>

namespace controller {

struct Popup {
  std::string title;
  std::string text;
  std::chrono::steady_clock::time_point until{};
};

}  // namespace controller
