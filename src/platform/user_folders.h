#pragma once

#include <string>

namespace konnexa {

// The current user's home folder: the one the environment names, else the one the system's
// user database records. Empty when neither knows one.
std::string UserHomeFolder();

// The current user's folder for the data programs keep for them: $XDG_DATA_HOME, else
// ~/.local/share, on Linux; the local (not roaming) application data on Windows. Empty when the
// system names none.
std::string UserDataFolder();

}  // namespace konnexa
