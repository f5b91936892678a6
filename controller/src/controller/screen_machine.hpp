// The screen machine: the main menu and every screen below it, driven by the jog wheel, the
// Back button, the eight knobs and their touches, and screen requests. It reads only its own
// context and queues commands; it never looks at the model.
#pragma once

#include "controller/context.hpp"
#include "controller/event.hpp"
#include "controller/screen_state.hpp"

namespace controller {

class StateMachine {
 public:
  StateMachine() = default;
  StateMachine(Context context, ScreenState state)
      : context(std::move(context)), state(std::move(state)) {}

  // Called only while the top machine is running. Events without a row for the current
  // state change nothing.
  void process_event(const Event& event);

  Context context;
  ScreenState state = MainMenu{0};

 private:
  ScreenState show(const ev::Show& show) const;
};

}  // namespace controller
