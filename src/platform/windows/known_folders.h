#pragma once

#include <string>

namespace konnexa {

// The user's folders for "%appdata%" (the roaming application data) and "%mydocuments%", as
// UTF-8 paths; empty when the system has none.
std::string ApplicationDataFolder();
std::string DocumentsFolder();

}  // namespace konnexa
