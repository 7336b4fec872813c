#pragma once

#include <gtest/gtest.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fake_window_port.h"
#include "fakes/fake_platform.h"
#include "fakes/fake_seams.h"
#include "fakes/temporary_folder.h"
#include "platform/platform.h"
#include "shell/main_shell.h"
#include "support/fixed_collator.h"

namespace konnexa::testing {

// A path from its UTF-8 text.
inline std::filesystem::path Utf8PathOf(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string ReadWholeFile(const std::string& fileName) {
    const std::filesystem::path path = Utf8PathOf(fileName);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// The shell over fakes of every seam and of the window, with its settings and documents in a
// temporary folder.
struct ShellHarness {
    ShellHarness() {
        const FakeSeams seams = InstallFakeSeams(platform);
        endpoints = seams.endpoints;
        closer = seams.closer;
        host = seams.host;
        tables = seams.tables;
        statistics = seams.statistics;
        std::filesystem::create_directories(folder.Path() / "Dokumente");
        port.page = PageOptions;  // where the window stands before its settings are read
    }

    std::string SettingsFile() const { return folder.File("konnexa/konnexa.ini"); }
    std::string ProgramFolder() const { return folder.File("Programm"); }
    std::string UsageDatabase() const { return folder.File("daten/verbrauch.sqlite"); }
    static std::vector<std::string> FirewallPrograms() { return {"firewall-config", "gufw"}; }
    // Where the documentation may be, the most fitting first; neither exists at first.
    std::vector<std::string> DocumentationFiles() const {
        return {folder.File("doc/README.md"), folder.File("Programm/README.md")};
    }

    // A new shell, created as the window creates it.
    MainShell& Create(StartFacts facts = DesignedFacts()) {
        shell = std::make_unique<MainShell>(
            port, platform, collator,
            ShellPaths{SettingsFile(), folder.File("Dokumente"), ProgramFolder(),
                       FirewallPrograms(), DocumentationFiles(), UsageDatabase()});
        placement = shell->FormCreate(facts);
        return *shell;
    }

    // Ends the shell as the window's end does, with these facts of the window.
    void Destroy(const EndFacts& facts = {
                     {199, 108, 782, 633}, 0, {110, 140, 100, 140, 100, 140, 60}}) {
        shell->FormDestroy(facts);
        shell.reset();
    }

    static StartFacts DesignedFacts() {
        return {{199, 108, 782, 633}, {{0, 0, 1920, 1040}}, {110, 140, 100, 140, 100, 140, 0}};
    }

    TemporaryFolder folder;
    FakeWindowPort port;
    Platform platform;
    FixedCollator collator;
    FakeEndpointSource* endpoints = nullptr;
    FakeConnectionCloser* closer = nullptr;
    FakeHostSystem* host = nullptr;
    FakeNetworkTables* tables = nullptr;
    FakeNetworkStatistics* statistics = nullptr;
    std::unique_ptr<MainShell> shell;
    StartPlacement placement;
};

}  // namespace konnexa::testing
