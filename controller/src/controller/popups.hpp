// The popup requests: a popup replaces the one shown and lasts 2 s, a long one 4 s, an
// infinite one a day.
#pragma once

#include <string>

namespace controller {

class StateController;

void request_popup(StateController& state, std::string title, std::string text);
void request_long_popup(StateController& state, std::string title, std::string text);
void request_infinite_popup(StateController& state, std::string title, std::string text);

// After a command's OSC: the success popup when the frame went out, else "Not Sent" with the
// same text, so that the user never sees a success that did not happen.
void request_popup_if_sent(StateController& state, bool sent, std::string title, std::string text);

}  // namespace controller
