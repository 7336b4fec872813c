/*
 * Gives tests the main window's expected shortcut rows as one inline list, each row holding a key,
 * a short text and a longer text.
 */
#pragma once

#include <vector>

#include "shell/shortcut_list.h"

namespace konnexa::win32::test {

// The rows the main window's command table gives the shortcut list, in their order.
inline std::vector<ShortcutRow> MainWindowShortcutRows() {
    // Rows are in ascending order of their key text, so "Alt+F4" follows "Alt+5" and precedes
    // "F1". The third text is empty for Strg+K. Strg+S's text keeps its two spaces and a full
    // path, so any exact comparison must match them.
    return {
        {"Alt+0", "Verbindungs Tabelle", "Verbindungs Tabelle"},
        {"Alt+1", "ARP Tabelle", "ARP Tabelle"},
        {"Alt+2", "IP Address Tabelle", "IP Address Tabelle"},
        {"Alt+3", "NIC Tabelle", "NIC Tabelle"},
        {"Alt+4", "Routing Tabelle", "Routing Tabelle"},
        {"Alt+5", "Interface Statistik", "Interface Statistik"},
        {"Alt+F4", "Beenden", "Programm beenden"},
        {"F1", "Info vom Autor", "Hilfe"},
        {"F5", "Aktualisieren", "Aktualisieren (F5)"},
        {"Strg+A", "Alle Endpunkte",
         "Zeigt auch die nicht verbundenen Ports (Abhören, Wartend) (Strg+A)"},
        {"Strg+F", "Verbindungen filtern", "Verbindungen nach Text filtern (Strg+F)"},
        {"Strg+K", "Verbindung trennen", ""},
        {"Strg+N", "Namen auflösen", "IPs auflösen und Namen statt IP anzeigen (Strg+N)"},
        {"Strg+R", "Automatisch aktualisieren", "Automatisch Aktualisieren (Strg+R)"},
        {"Strg+S", "Verbindungen speichern", "Speichern  C:\\Users\\konnexa\\Verbindungen.txt"},
        {"Strg+U", "UDP anzeigen", "User Datagram Protocol (UDP) anzeigen (Strg+U)"},
    };
}

}  // namespace konnexa::win32::test
