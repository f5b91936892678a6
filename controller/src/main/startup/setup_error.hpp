// The one exception of start-up: a step that must succeed failed. Its text names the step
// ("error creating midi_in") and, after ": ", the underlying error when there is one; main
// prints it to standard error and exits with status 101.
#pragma once

#include <stdexcept>

namespace app {

struct SetupError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace app
