#pragma once

#include <string>
#include <string_view>

// The tray icon's tooltip; its menu's entries are commands.
namespace konnexa::texts {

// After the program's name while rates are known: "Konnexa – empfangen 1,0 kB/s, gesendet
// 2,0 kB/s".
inline std::string TrayRates(std::string_view received, std::string_view sent) {
    return " – empfangen " + std::string(received) + ", gesendet " + std::string(sent);
}

}  // namespace konnexa::texts
