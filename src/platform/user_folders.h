#pragma once

#include <string>

namespace konnexa {

// The current user's home folder: the one the environment names, else the one the system's
// user database records. Empty when neither knows one.
std::string UserHomeFolder();

}  // namespace konnexa
