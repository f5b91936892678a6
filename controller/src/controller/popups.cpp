// Popup requests.
#include "controller/popups.hpp"

#include <chrono>

#include "controller/state_controller.hpp"

namespace controller {

namespace {

using namespace std::chrono_literals;

// The popup is stored before PopupShown is handled, so the event is raised with the new popup
// already in place. Each request replaces whatever popup was stored before.
void show(StateController& state, std::string title, std::string text,
          std::chrono::seconds duration) {
  state.device().popup =
      Popup{std::move(title), std::move(text), std::chrono::steady_clock::now() + duration};
  state.handle_event(ev::PopupShown{});
}

}  // namespace

void request_popup(StateController& state, std::string title, std::string text) {
  show(state, std::move(title), std::move(text), 2s);
}

void request_long_popup(StateController& state, std::string title, std::string text) {
  show(state, std::move(title), std::move(text), 4s);
}

void request_infinite_popup(StateController& state, std::string title, std::string text) {
  show(state, std::move(title), std::move(text), 86400s);
}

void request_popup_if_sent(StateController& state, bool sent, std::string title, std::string text) {
  // Only the title changes when the frame did not go out. The text is kept, so a failed save still
  // names what was meant.
  request_popup(state, sent ? std::move(title) : "Not Sent", std::move(text));
}

}  // namespace controller
