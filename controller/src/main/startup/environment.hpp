// The environment the program prepares for itself and its children, and the home folder.
#pragma once

#include <string>

namespace app {

// HOME becomes the user data folder when it is not set at all; TMPDIR becomes its scratch
// folder in every case. Children inherit both.
void prepare_environment();

// HOME whenever it is set, even empty, else the user database's entry for this user. Throws
// SetupError "to get home directory" when neither gives one.
std::string home_directory();

// A path of at least two characters starting with "~/" becomes home joined with the rest;
// every other path is returned unchanged.
std::string expand_home(const std::string& path, const std::string& home);

}  // namespace app
