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
#include "platform/platform.h"
#include "shell/main_shell.h"
#include "support/fixed_collator.h"

namespace konnexa::testing {

// An established connection from 10.0.0.1:localPort to 192.0.2.lastOctet:443.
inline TcpEndpointRow Established(std::uint8_t lastOctet, std::uint16_t localPort) {
    return {kTcpStateEstablished, AddressFromOctets(10, 0, 0, 1),
            PortField(localPort), AddressFromOctets(192, 0, 2, lastOctet),
            PortField(443),       0};
}

// A listening endpoint on 0.0.0.0:localPort.
inline TcpEndpointRow Listening(std::uint16_t localPort) {
    return {kTcpStateListen,
            AddressFromOctets(0, 0, 0, 0),
            PortField(localPort),
            AddressFromOctets(0, 0, 0, 0),
            0,
            0};
}

inline TcpEndpointSnapshot Snapshot(std::vector<TcpEndpointRow> rows) {
    return {std::move(rows), false};
}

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

// A folder of its own for one test, removed afterwards.
class TemporaryFolder {
public:
    TemporaryFolder() {
        static std::atomic<int> counter{0};
        path_ =
            std::filesystem::temp_directory_path() /
            ("konnexa-shell-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + std::to_string(counter++) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The path of a file in the folder as UTF-8 text with "/" separators.
    std::string File(const std::string& name) const { return (path_ / name).generic_string(); }

private:
    std::filesystem::path path_;
};

// The shell over fakes of every seam and of the window, with its settings and documents in a
// temporary folder.
struct ShellHarness {
    ShellHarness() {
        auto endpointsFake = std::make_unique<FakeEndpointSource>();
        auto closerFake = std::make_unique<FakeConnectionCloser>();
        auto hostFake = std::make_unique<FakeHostSystem>();
        auto tablesFake = std::make_unique<FakeNetworkTables>();
        auto statisticsFake = std::make_unique<FakeNetworkStatistics>();
        endpoints = endpointsFake.get();
        closer = closerFake.get();
        host = hostFake.get();
        tables = tablesFake.get();
        statistics = statisticsFake.get();
        platform.endpoints = std::move(endpointsFake);
        platform.closer = std::move(closerFake);
        platform.resolver = std::make_unique<FakeReverseResolver>();
        platform.services = std::make_unique<FakeServiceNames>();
        platform.processes = std::make_unique<FakeProcessSource>();
        platform.host = std::move(hostFake);
        platform.tables = std::move(tablesFake);
        platform.statistics = std::move(statisticsFake);
        std::filesystem::create_directories(folder.Path() / "Dokumente");
        port.page = PageOptions;  // where the window stands before its settings are read
    }

    std::string SettingsFile() const { return folder.File("konnexa/konnexa.ini"); }
    std::string ProgramFolder() const { return folder.File("Programm"); }
    static std::vector<std::string> FirewallPrograms() { return {"firewall-config", "gufw"}; }

    // A new shell, created as the window creates it.
    MainShell& Create(StartFacts facts = DesignedFacts()) {
        shell = std::make_unique<MainShell>(port, platform, collator,
                                            ShellPaths{SettingsFile(), folder.File("Dokumente"),
                                                       ProgramFolder(), FirewallPrograms()});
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
