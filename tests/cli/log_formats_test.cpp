// konnexa-log's CSV and JSON Lines over the fake platform, each read back by a real parser:
// JSON by nlohmann's parser, CSV by Python's csv module. A scripted history opens, changes,
// closes and reopens connections across four refreshes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/log_command.h"
#include "fakes/fake_platform.h"
#include "log/json_log.h"
#include "monitor/connection_monitor.h"
#include "parsed_records.h"

namespace konnexa {
namespace {

using nlohmann::json;
using testing::FakeEndpointSource;
using testing::FakeHostSystem;
using testing::FakeProcessSource;
using testing::FakeReverseResolver;
using testing::FakeServiceNames;
using testing::ParseCsv;
using testing::ParseJsonLines;

constexpr std::uint32_t kLoopback = AddressFromOctets(127, 0, 0, 1);
constexpr std::uint32_t kHere = AddressFromOctets(10, 0, 0, 5);
constexpr std::uint32_t kThere = AddressFromOctets(10, 0, 0, 9);
// A path with a comma, quotes, a backslash and an umlaut: every format must carry it whole.
const std::string kServerPath = "/opt/Zähler, \"neu\"\\bin/server";

TcpEndpointRow Tcp(std::uint32_t state, std::uint32_t localAddr, std::uint16_t localPort,
                   std::uint32_t remoteAddr, std::uint16_t remotePort, std::uint32_t pid) {
    return {state, localAddr, PortField(localPort), remoteAddr, PortField(remotePort), pid};
}

// The listener L, the outgoing connection A and the loopback pair B (client) and C (server).
const TcpEndpointRow L = Tcp(kTcpStateListen, kLoopback, 8080, 0, 0, 100);
const TcpEndpointRow A1 = Tcp(kTcpStateSynSent, kHere, 5000, kThere, 443, 200);
const TcpEndpointRow A2 = Tcp(kTcpStateEstablished, kHere, 5000, kThere, 443, 200);
const TcpEndpointRow B = Tcp(kTcpStateEstablished, kLoopback, 40000, kLoopback, 8080, 100);
const TcpEndpointRow C2 = Tcp(kTcpStateEstablished, kLoopback, 8080, kLoopback, 40000, 100);
const TcpEndpointRow C3 = Tcp(kTcpStateCloseWait, kLoopback, 8080, kLoopback, 40000, 100);
const UdpEndpointRow U = {0, PortField(53), 300};

std::string ReadAll(std::FILE* file) {
    std::rewind(file);
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        text.append(buffer, got);
    }
    return text;
}

std::vector<TcpEndpointSnapshot> ScriptedHistory() {
    return {TcpEndpointSnapshot{{L, A1}, true}, TcpEndpointSnapshot{{L, A2, B, C2}, true},
            TcpEndpointSnapshot{{L, A2, C3}, true}, TcpEndpointSnapshot{{L, A2, B, C3}, true}};
}

// Runs konnexa-log's loop over the scripted refreshes (by default the four above) and returns
// what it wrote.
std::string RunHistory(LogCommandOptions options,
                       std::vector<TcpEndpointSnapshot> history = ScriptedHistory()) {
    FakeEndpointSource endpoints;
    const std::size_t refreshes = history.size();
    for (TcpEndpointSnapshot& snapshot : history) {
        endpoints.PushTcp(std::move(snapshot));
    }
    endpoints.PushUdp(UdpEndpointSnapshot{{U}, true});
    FakeReverseResolver resolver;
    FakeServiceNames services;
    services.Add(8080, "TCP", "http-alt");
    FakeProcessSource processes;
    processes.Add(100, {"server", kServerPath});
    processes.Add(200, {"client", "/usr/bin/client"});
    processes.Add(300, {"dns", "/usr/sbin/dns"});
    FakeHostSystem host;
    ConnectionMonitor monitor({endpoints, resolver, services, processes});

    options.count = static_cast<long>(refreshes);
    options.intervalSeconds = 0.1;
    options.resolveWaitSeconds = 0;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), &std::fclose);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> err(std::tmpfile(), &std::fclose);
    EXPECT_EQ(RunLogCommand(options, monitor, resolver, host, out.get(), err.get(), nullptr), 0)
        << ReadAll(err.get());
    return ReadAll(out.get());
}

enum class Format { Csv, Json };

std::vector<json> Records(Format format, LogCommandOptions options) {
    options.format = format == Format::Csv ? LogFormat::Csv : LogFormat::Json;
    const std::string text = RunHistory(options);
    if (format == Format::Csv) {
        EXPECT_EQ(text.find("time,refresh,protocol"), options.events ? 6u : 0u)
            << "one header row first";
        return ParseCsv(text);
    }
    return ParseJsonLines(text);
}

// A field as text: JSON's null and CSV's empty field both read as "".
std::string Text(const json& record, const std::string& name) {
    if (!record.contains(name)) {
        return "<missing>";
    }
    const json& value = record.at(name);
    if (value.is_null()) {
        return "";
    }
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// What identifies a record in the cases below.
std::string Summary(const json& record) {
    std::string summary;
    for (const char* name : {"refresh", "event", "protocol", "number", "local_port", "remote_port",
                             "state", "old_state"}) {
        if (!summary.empty()) {
            summary += ' ';
        }
        summary += Text(record, name);
    }
    return summary;
}

// "2026-12-24T18:30:05.250+01:00": 9 stands for a digit, + for either sign.
bool IsIsoDateTime(const std::string& text) {
    constexpr std::string_view kForm = "9999-99-99T99:99:99.999+99:99";
    if (text.size() != kForm.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool fits = kForm[i] == '9'   ? std::isdigit(static_cast<unsigned char>(text[i])) != 0
                          : kForm[i] == '+' ? text[i] == '+' || text[i] == '-'
                                            : text[i] == kForm[i];
        if (!fits) {
            return false;
        }
    }
    return true;
}

class LogFormats : public ::testing::TestWithParam<Format> {};

TEST_P(LogFormats, WriteWhatTheListShowedAndEveryChangeOnce) {
    // refresh event protocol number local_port remote_port state old_state
    const std::vector<std::string> present = {
        "1 present TCP  8080 0 ABHÖREN ",
        "1 present TCP  5000 443 SYN_gesendet ",
        "1 present UDP  53   ",
    };
    const std::vector<std::string> changes = {
        "2 changed TCP  5000 443 HERGESTELLT SYN_gesendet",
        "2 opened TCP 0 40000 8080 HERGESTELLT ",
        "2 opened TCP 1 8080 40000 HERGESTELLT ",
        "3 closed TCP 0 40000 8080 HERGESTELLT ",
        "3 changed TCP 1 8080 40000 SCHLIESSEN_WARTEN HERGESTELLT",
        "4 opened TCP 2 40000 8080 HERGESTELLT ",
    };
    auto all = present;
    all.insert(all.end(), changes.begin(), changes.end());
    const auto blockOf = [](const std::string& protocolAndRest, int refreshes) {
        std::vector<std::string> lines;
        for (int refresh = 1; refresh <= refreshes; ++refresh) {
            lines.push_back(std::to_string(refresh) + " <missing> " + protocolAndRest);
        }
        return lines;
    };

    const struct {
        const char* name;
        bool events;
        bool noPresent;
        EndpointFilter filter;
        std::vector<std::string> expected;
    } cases[] = {
        {"events", true, false, {}, all},
        {"events without the first fill", true, true, {}, changes},
        {"events of one port, local or remote",
         true,
         true,
         {{}, {40000}, {}},
         {changes[1], changes[2], changes[3], changes[4], changes[5]}},
        {"events to or from a state", true, false, {{}, {}, {kTcpStateEstablished}}, changes},
        {"blocks of one process", false, false, {{300}, {}, {}}, blockOf("UDP  53   <missing>", 4)},
        {"blocks of one state",
         false,
         false,
         {{}, {}, {kTcpStateListen}},
         blockOf("TCP  8080 0 ABHÖREN <missing>", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCommandOptions options;
        options.events = c.events;
        options.noPresent = c.noPresent;
        options.filter = c.filter;
        std::vector<std::string> summaries;
        for (const json& record : Records(GetParam(), options)) {
            summaries.push_back(Summary(record));
        }
        EXPECT_THAT(summaries, ::testing::ElementsAreArray(c.expected));
    }
}

TEST_P(LogFormats, CarryNumbersNamesAndTimes) {
    LogCommandOptions options;
    options.events = true;
    const auto records = Records(GetParam(), options);
    ASSERT_EQ(records.size(), 9u);
    const bool typed = GetParam() == Format::Json;

    // The listener: names of the local side, the process's path with its comma and quotes.
    const json& listener = records[0];
    EXPECT_EQ(Text(listener, "local_address"), "127.0.0.1");
    EXPECT_EQ(Text(listener, "local_name"), "testhost");
    EXPECT_EQ(Text(listener, "local_service"), "http-alt");
    EXPECT_EQ(Text(listener, "remote_address"), "0.0.0.0");
    EXPECT_EQ(Text(listener, "state_number"), "2");
    EXPECT_EQ(Text(listener, "pid"), "100");
    EXPECT_EQ(Text(listener, "process"), kServerPath);
    if (typed) {
        EXPECT_TRUE(listener.at("local_port").is_number_unsigned());
        EXPECT_TRUE(listener.at("pid").is_number_unsigned());
        EXPECT_TRUE(listener.at("number").is_null());
    }

    // The outgoing connection: the remote host had not answered, so it has no name.
    EXPECT_EQ(Text(records[1], "remote_address"), "10.0.0.9");
    EXPECT_EQ(Text(records[1], "remote_name"), "");
    EXPECT_EQ(Text(records[1], "process"), "/usr/bin/client");
    // UDP has no remote side and no state.
    EXPECT_EQ(Text(records[2], "local_address"), "0.0.0.0");
    EXPECT_EQ(Text(records[2], "remote_address"), "");
    EXPECT_EQ(Text(records[2], "state"), "");
    // The loopback client names its remote side.
    EXPECT_EQ(Text(records[4], "remote_name"), "localhost");

    for (const json& record : records) {
        EXPECT_TRUE(IsIsoDateTime(Text(record, "time"))) << Text(record, "time");
    }
    // Times are those of the refreshes: all records of one refresh share one.
    EXPECT_EQ(Text(records[0], "time"), Text(records[2], "time"));
    EXPECT_NE(Text(records[0], "time"), Text(records[3], "time"));

    // Closed after one refresh interval of 0.1 s.
    const json& closed = records[6];
    ASSERT_EQ(Text(closed, "event"), "closed");
    const double seen = std::stod(Text(closed, "seen_seconds"));
    EXPECT_GE(seen, 0.09);
    EXPECT_LT(seen, 60.0);
    EXPECT_EQ(Text(records[5], "seen_seconds"), "") << "only a closed endpoint has a duration";
}

TEST_P(LogFormats, ByProcessWritesOneRecordPerProcessAndRefresh) {
    LogCommandOptions options;
    options.byProcess = true;
    options.format = GetParam() == Format::Csv ? LogFormat::Csv : LogFormat::Json;
    const std::string text = RunHistory(options);
    if (GetParam() == Format::Csv) {
        EXPECT_EQ(text.find("time,refresh,pid,process,connections,listeners,udp,bytes_sent,"
                            "bytes_received,sent_rate,received_rate,time_wait\r\n"),
                  0u);
    }
    const auto records = GetParam() == Format::Csv ? ParseCsv(text) : ParseJsonLines(text);

    // pid -> "connections listeners udp" of each refresh, and the process path.
    std::map<std::string, std::vector<std::string>> counts;
    for (const json& record : records) {
        counts[Text(record, "pid")].push_back(
            Text(record, "refresh") + ": " + Text(record, "connections") + " " +
            Text(record, "listeners") + " " + Text(record, "udp"));
        EXPECT_TRUE(IsIsoDateTime(Text(record, "time")));
        EXPECT_EQ(Text(record, "bytes_sent"), "") << "the fake source has no traffic figures";
        EXPECT_EQ(Text(record, "sent_rate"), "");
        if (Text(record, "pid") == "100") {
            EXPECT_EQ(Text(record, "process"), kServerPath);
        }
    }
    // The server listens and, from the second refresh on, holds both ends of the loopback pair
    // (one of them only in the third); the client keeps its one connection; dns one UDP socket.
    EXPECT_THAT(counts["100"],
                ::testing::ElementsAre("1: 0 1 0", "2: 2 1 0", "3: 1 1 0", "4: 2 1 0"));
    EXPECT_THAT(counts["200"],
                ::testing::ElementsAre("1: 1 0 0", "2: 1 0 0", "3: 1 0 0", "4: 1 0 0"));
    EXPECT_THAT(counts["300"],
                ::testing::ElementsAre("1: 0 0 1", "2: 0 0 1", "3: 0 0 1", "4: 0 0 1"));
    EXPECT_EQ(counts.size(), 3u);
}

// A connection of the server closes and waits (the system then names no owner), and another
// endpoint is first seen waiting: both are counted apart from the server's connections, on the
// record without a process.
TEST_P(LogFormats, ByProcessCountsWaitingEndpointsApartHoweverTheyWereFirstSeen) {
    TcpEndpointRow closed = C2;
    closed.dwState = kTcpStateTimeWait;
    closed.dwOwningPid = 0;
    const TcpEndpointRow firstSeenWaiting =
        Tcp(kTcpStateTimeWait, kLoopback, 8080, kLoopback, 40001, 0);
    LogCommandOptions options;
    options.byProcess = true;
    options.format = GetParam() == Format::Csv ? LogFormat::Csv : LogFormat::Json;
    const auto records = [&] {
        const std::string text =
            RunHistory(options, {TcpEndpointSnapshot{{L, C2}, true},
                                 TcpEndpointSnapshot{{L, closed, firstSeenWaiting}, true}});
        return GetParam() == Format::Csv ? ParseCsv(text) : ParseJsonLines(text);
    }();

    // pid -> "refresh: connections listeners udp time_wait" of each refresh.
    std::map<std::string, std::vector<std::string>> counts;
    for (const json& record : records) {
        counts[Text(record, "pid")].push_back(
            Text(record, "refresh") + ": " + Text(record, "connections") + " " +
            Text(record, "listeners") + " " + Text(record, "udp") + " " +
            Text(record, "time_wait"));
        if (Text(record, "pid").empty()) {
            EXPECT_EQ(Text(record, "process"), "");
        }
    }
    EXPECT_THAT(counts["100"], ::testing::ElementsAre("1: 1 1 0 0", "2: 0 1 0 0"));
    EXPECT_THAT(counts[""], ::testing::ElementsAre("2: 0 0 0 2"));
    EXPECT_THAT(counts["300"], ::testing::ElementsAre("1: 0 0 1 0", "2: 0 0 1 0"));
    EXPECT_EQ(counts.size(), 3u);
}

TEST(ProcessBlock, ByProcessInTextSumsTheSelectedEndpointsInFixedColumns) {
    LogCommandOptions options;
    options.byProcess = true;
    options.filter.ports = {8080};
    const std::string text = RunHistory(options);
    // Four blocks, each a title, a header, a ruler, the server's line and an empty line.
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    ASSERT_EQ(lines.size(), 20u) << text;
    EXPECT_EQ(lines[0].rfind("Prozess Tabelle ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("Verbindungen Abhörend", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("PID   Prozess"), std::string::npos);
    EXPECT_EQ(lines[2].rfind("------------ ----------", 0), 0u) << lines[2];
    // The second refresh: the listener and both ends of the pair, all on port 8080.
    const std::string& server = lines[8];
    EXPECT_EQ(server.rfind("2            1          0        ", 0), 0u) << server;
    EXPECT_NE(server.find("100 " + kServerPath), std::string::npos) << server;
    EXPECT_EQ(lines[9], "");
}

INSTANTIATE_TEST_SUITE_P(Both, LogFormats, ::testing::Values(Format::Csv, Format::Json),
                         [](const auto& param) {
                             return std::string(param.param == Format::Csv ? "Csv" : "Json");
                         });

TEST(CsvFile, RunsThatAddToOneFileShareItsOneHeader) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("konnexa-formats-" + std::to_string(getpid()) + "-added.csv");
    std::filesystem::remove(file);
    LogCommandOptions options;
    options.format = LogFormat::Csv;
    options.outputFile = file.string();
    options.filter.pids = {300};
    EXPECT_EQ(RunHistory(options), "") << "nothing on the standard output";
    RunHistory(options);
    std::ifstream stream(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(stream)), {});
    std::filesystem::remove(file);

    EXPECT_EQ(text.find("time,"), 0u);
    EXPECT_EQ(text.find("time,", 1), std::string::npos) << text;
    const auto rows = ParseCsv(text);
    ASSERT_EQ(rows.size(), 8u) << "one UDP row in each of four refreshes, twice";
    EXPECT_EQ(rows[7].at("local_port"), "53");
}

TEST(JsonText, EveryTextBecomesAValidStringOfTheSameCharacters) {
    const struct {
        std::string text;
        std::string readBack;
    } cases[] = {
        {"plain.example", "plain.example"},
        {"quote\" backslash\\ slash/", "quote\" backslash\\ slash/"},
        {"line\nfeed\r\ttab\x01\x7f", "line\nfeed\r\ttab\x01\x7f"},
        {"Zähler \xF0\x9F\x98\x80", "Zähler \xF0\x9F\x98\x80"},
        // Bytes that are not UTF-8 (a lone byte, a surrogate, an overlong form, a cut sequence).
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"end\xE2\x82", "end\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        std::string out;
        AppendJsonString(out, c.text);
        EXPECT_EQ(json::parse(out).get<std::string>(), c.readBack) << out;
    }
}

}  // namespace
}  // namespace konnexa
