// Reading and rewriting a settings file with many sections: what the window does at start and
// at exit. The time per section should stay the same as the file grows.

#include <benchmark/benchmark.h>

#include <string>

#include "support/ini_file.h"

namespace {

std::string FileOfSections(long count) {
    std::string text;
    for (long i = 0; i < count; ++i) {
        text += "[Section" + std::to_string(i) + "]\r\nKey=" + std::to_string(i) + "\r\n\r\n";
    }
    text += "[MainForm]\r\nInterval=1500\r\n\r\n";
    return text;
}

void BM_ReadSettings(benchmark::State& state) {
    const std::string text = FileOfSections(state.range(0));
    for (auto _ : state) {
        const konnexa::IniFile file = konnexa::IniFile::Parse(text);
        benchmark::DoNotOptimize(file.ReadInteger("mainform", "interval", 0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Read anew, replace the window's section, and make the file's text.
void BM_RewriteSettings(benchmark::State& state) {
    const std::string text = FileOfSections(state.range(0));
    for (auto _ : state) {
        konnexa::IniFile file = konnexa::IniFile::Parse(text);
        file.EraseSection("MainForm");
        for (const char* key : {"Bounds", "ShowStatusBar", "ShowTrayIcon", "ShowByName", "ShowUDP",
                                "ShowAllEndpoints", "AutoRefresh", "AutoSave", "AutoHint",
                                "AppendFile", "Action", "Interval", "LastFile", "ListView_col"}) {
            file.WriteString("MainForm", key, "1");
        }
        benchmark::DoNotOptimize(file.Text());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_ReadSettings)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RewriteSettings)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
