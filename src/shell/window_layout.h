#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/command_ids.h"
#include "shell/window_bounds.h"
#include "shell/window_port.h"
#include "texts/window.h"

namespace konnexa {

class CommandTable;

// The window's menus and toolbar as data: both windows build them from here, entry by entry,
// and show each command as the command table holds it.

// One entry of a menu: a command, or a separator where there is none.
using MenuEntry = std::optional<CommandId>;

struct MenuLayout {
    std::string_view title;  // "&Datei": the letter after "&" opens the menu with Alt
    std::span<const MenuEntry> entries;
};

// The main menu's menus, left to right.
std::span<const MenuLayout> MainMenuLayout();
// The popup menu of the connection, adapter and routing lists; it shows no pictures.
std::span<const MenuEntry> ListPopupMenuLayout();
// The notification-area icon's menu; its default entry is shown in bold.
std::span<const MenuEntry> TrayPopupMenuLayout();
inline constexpr CommandId kTrayDefaultCommand = CommandId::Open;

// The picture of a command's entry in the main menu and the tray's menu: the command's own,
// except the file menu's exit entry, which has the tray's exit picture; -1 for none.
int MenuImageIndex(const CommandTable& commands, CommandId id);

// One button of the connection page's toolbar: its command, whether it shows the command's
// check, and a hint of its own (empty for the command's).
struct ToolButtonLayout {
    CommandId command;
    bool checkButton;
    std::string_view hint;
};

// The toolbar's buttons, left to right.
std::span<const ToolButtonLayout> ToolBarLayout();

// The side of the toolbar's, menus' and lists' square pictures, in pixels at 96 dpi.
inline constexpr int kImageSize = 16;

// The window's designed place on the screen and the size of its inside (menu bar, pages and
// status bar), in pixels at 96 dpi; the settings normally replace them.
inline constexpr WindowRect kDesignedBounds{199, 108, 782, 633};

// The options page's panel, in pixels at 96 dpi; it stays centred in its page.
inline constexpr int kOptionsPanelWidth = 641;
inline constexpr int kOptionsPanelHeight = 361;

// The pages' tab captions, in the order of WindowPage.
inline constexpr const auto& kPageCaptions = texts::kPageCaptions;
static_assert(kPageCaptions.size() == kWindowPageCount);

// A panel of the status bar: the text it shows until the program sets one, its designed width
// in pixels at 96 dpi, and whether it takes what room the bar has left beside the others.
struct StatusPanelLayout {
    std::string_view designedText;
    int width;
    bool takesRest = false;
};

// The status bar's panels, left to right; the last one takes the rest, so that long hints fit.
inline constexpr StatusPanelLayout kStatusPanels[kStatusPanelCount] = {
    {texts::kRefreshCountPanel, 120},
    {texts::kAutoRefreshPanel, 150},
    {"", 150},
    {texts::kHintPanel, 50, true},
};

// The texts a panel shows at their longest: its designed text and the longest ones the program
// writes into it (a refresh count of seven digits, the automatic refresh's text, the page
// commands' hints). A window that sizes its panels once measures these.
std::vector<std::string> StatusPanelLongestTexts(int panel, const CommandTable& commands);

// A panel's width for texts that need these widths, its borders included, as the window
// measured them: the designed width at dpi, grown where a text needs more, so that no text is
// cut. A panel that takes the rest is never narrower than this either.
int StatusPanelWidth(int panel, std::span<const int> neededWidths, int dpi = 96);

// The panels' right edges in a bar, given their widths left to right; a panel that takes the
// rest runs to the end of the bar (-1), and the panels after it get none.
std::array<int, kStatusPanelCount> StatusPanelEdges(std::span<const int, kStatusPanelCount> widths);

}  // namespace konnexa
