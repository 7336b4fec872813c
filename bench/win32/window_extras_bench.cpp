// Times the connection page's extras in the whole main window: keystrokes in the quick filter
// field, each going the window's own way (the field's change, the shell's choice of rows, the
// list control's new item count and its repaint), and the steady refresh with change
// highlighting on and off, the marks' redraws included.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_machine.h"
#include "window_bench.h"
#include "window_refresh_bench.h"

namespace konnexa::bench {

namespace {

using Clock = std::chrono::steady_clock;

// One refresh of the screen at 60 Hz, the yardstick of a keystroke.
constexpr double kScreenRefresh = 1000.0 / 60.0;

// A key as the keyboard hands it to the focused field: a character, or Escape.
struct Key {
    const char* kind;
    wchar_t character;  // 0 for Escape
};

struct KeyTimes {
    std::string text;  // the field's text after the key
    std::size_t shown = 0;
    std::vector<double> handled;
    std::vector<double> drawn;
};

std::string FieldText(HWND field) {
    wchar_t text[64]{};
    GetWindowTextW(field, text, 64);
    std::string narrow;
    for (const wchar_t* c = text; *c != 0; ++c) {
        narrow += static_cast<char>(*c);
    }
    return narrow;
}

}  // namespace

void TimeFilterKeystrokes(std::size_t rows, int rounds) {
    WindowBench bench;
    bench.ShowConnectionPage();
    bench.SetChecked(CommandId::ByName, false);  // numbers: no lookups that never answer
    const double fill = bench.Refresh(BusyTable(rows, 0, false));
    std::printf("filter keystrokes: first fill of %zu connections in the window: %.1f ms\n",
                bench.ShownRows(), fill);
    std::fflush(stdout);
    bench.Command(CommandId::Filter);  // focuses the field, as Ctrl+F does
    const HWND field = bench.FilterField();

    const std::vector<Key> keys{{"some rows", L'9'},  {"some rows", L'3'}, {"some rows", L'.'},
                                {"some rows", L'0'},  {"some rows", L'.'}, {"some rows", L'1'},
                                {"some rows", L'\b'}, {"clearing", 0},     {"no row", L'z'},
                                {"no row", L'z'},     {"no row", L'z'},    {"clearing", 0}};
    std::vector<KeyTimes> times(keys.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t step = 0; step < keys.size(); ++step) {
            const Key& key = keys[step];
            const auto start = Clock::now();
            if (key.character != 0) {
                SendMessageW(field, WM_CHAR, key.character, 1);
            } else {
                SendMessageW(field, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
            }
            times[step].handled.push_back(MillisecondsSince(start));
            bench.Settle();
            times[step].drawn.push_back(MillisecondsSince(start));
            times[step].text = FieldText(field);
            times[step].shown = bench.ShownRows();
        }
    }
    std::printf(
        "filter keystrokes over %zu connections (median of %d rounds; handled: the list "
        "control has its rows, drawn: the window has painted them):\n",
        rows, rounds);
    for (std::size_t step = 0; step < keys.size(); ++step) {
        const KeyTimes& key = times[step];
        const std::string pressed = keys[step].character == 0 ? "Esc"
                                    : keys[step].character == L'\b'
                                        ? "Backspace"
                                        : std::string(1, static_cast<char>(keys[step].character));
        std::printf("  %-9s -> \"%s\"%*s %-9s %6zu rows shown: handled %6.1f ms, drawn %6.1f ms\n",
                    pressed.c_str(), key.text.c_str(), static_cast<int>(8 - key.text.size()), "",
                    keys[step].kind, key.shown, Median(key.handled), Median(key.drawn));
    }
    std::printf("  (one refresh of the screen at 60 Hz: %.1f ms)\n", kScreenRefresh);
    std::fflush(stdout);
}

void TimeHighlightRefreshes(std::size_t rows, std::size_t changeEvery, int rounds) {
    WindowBench bench;
    bench.ShowConnectionPage();
    bench.SetChecked(CommandId::ByName, false);
    const TcpEndpointSnapshot tables[2] = {BusyTable(rows, changeEvery, false),
                                           BusyTable(rows, changeEvery, true)};
    bool phase = false;
    const double fill = bench.Refresh(tables[0]);
    std::printf("highlighting: first fill of %zu connections in the window: %.1f ms\n",
                bench.ShownRows(), fill);
    std::vector<double> on;
    std::vector<double> off;
    for (int round = 0; round < rounds; ++round) {
        // In turn, so that both see the machine as it is at that moment.
        for (const bool highlight : {true, false}) {
            bench.SetChecked(CommandId::HighlightChanges, highlight);
            phase = !phase;
            (highlight ? on : off).push_back(bench.Refresh(tables[phase ? 1 : 0]));
        }
        std::printf("highlighting, round %d: refresh with it on %.1f ms, off %.1f ms\n", round + 1,
                    on.back(), off.back());
        std::fflush(stdout);
    }
    std::printf(
        "window refresh of %zu connections, %zu changing their state (median of %d): "
        "highlighting on %.1f ms, off %.1f ms, on / off %.3f\n",
        rows, rows / changeEvery, rounds, Median(on), Median(off), Median(on) / Median(off));
    std::fflush(stdout);
}

}  // namespace konnexa::bench
