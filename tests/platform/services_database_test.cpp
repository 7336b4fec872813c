/*
 * Tests ServicesDatabase::ServiceName, which finds the name for a port and protocol in a services
 * file named in the constructor, or in the system's own file by default. The cases come from a
 * fixture under KONNEXA_FIXTURES_DIR that contains deliberately broken lines. The tests also show
 * that a missing file gives no names and that the file is read once and kept, so lookups still
 * succeed after it is deleted.
 */
#include "platform/linux/services_database.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace konnexa {
namespace {

const std::filesystem::path kFixture = std::filesystem::path(KONNEXA_FIXTURES_DIR) / "services";

// A lookup and its expected answer, where nullopt means no name.
struct ServiceCase {
    std::uint16_t port;
    const char* protocol;
    std::optional<std::string> name;
};

TEST(ServicesDatabase, ReadsTheFileAndSkipsBrokenLines) {
    ServicesDatabase services(kFixture / "services");
    // Protocols match regardless of case but otherwise exactly: "" and "TCP " with a trailing
    // space find nothing.
    const ServiceCase cases[] = {
        {80, "TCP", "http"},  // protocol without regard to case
        {80, "tcp", "http"},  // the first of two lines for a port counts
        {80, "Tcp", "http"},
        {80, "UDP", std::nullopt},
        {1, "TCP", "tcpmux"},
        {7, "TCP", "echo"},
        {7, "UDP", "echo"},
        {88, "TCP", "kerberos"},  // indented, aliases are not names of their own
        {53, "UDP", "domain"},    // protocol written in mixed case in the file
        {53, "TCP", std::nullopt},
        {99, "TCP", std::nullopt},  // commented out
        {100, "TCP", std::nullopt},
        {101, "TCP", std::nullopt},
        {102, "TCP", "trailing"},  // comment right after the protocol
        {103, "TCP", "crlf"},
        {104, "TCP", "last-line-without-newline"},
        {65535, "UDP", "highest"},
        {0, "TCP", "zero"},
        {9, "SCTP", "sctp-only"},
        {9, "TCP", std::nullopt},
        {21, "", std::nullopt},
        {21, "TCP ", std::nullopt},
    };
    for (const auto& c : cases) {
        // The port and protocol are streamed so a failure names the case.
        EXPECT_EQ(services.ServiceName(c.port, c.protocol), c.name) << c.port << "/" << c.protocol;
    }
}

TEST(ServicesDatabase, AMissingFileGivesNoNames) {
    ServicesDatabase services(kFixture / "no-such-file");
    EXPECT_EQ(services.ServiceName(80, "TCP"), std::nullopt);
    EXPECT_EQ(services.ServiceName(0, "UDP"), std::nullopt);
}

TEST(ServicesDatabase, ReadsTheFileOnlyOnce) {
    const auto copy = std::filesystem::path(::testing::TempDir()) /
                      ("services-read-once-" + std::to_string(getpid()));
    std::filesystem::copy_file(kFixture / "services", copy,
                               std::filesystem::copy_options::overwrite_existing);
    ServicesDatabase services(copy);
    EXPECT_EQ(services.ServiceName(21, "TCP"), "ftp");
    // The lookups after the removal, including 7/UDP, which was never asked for before, only
    // succeed if the first call kept the whole file.
    std::filesystem::remove(copy);
    EXPECT_EQ(services.ServiceName(21, "TCP"), "ftp");
    EXPECT_EQ(services.ServiceName(7, "UDP"), "echo");
}

TEST(ServicesDatabase, KnowsTheSystemsWebPort) {
    // This depends on the host's own services database listing http and domain.
    ServicesDatabase services;
    EXPECT_EQ(services.ServiceName(80, "TCP"), "http");
    EXPECT_EQ(services.ServiceName(53, "UDP"), "domain");
}

}  // namespace
}  // namespace konnexa
