// konnexa-log.exe on Windows (under Wine in CI): the log on the standard output and in a file,
// with CR LF line ends and Windows-1252 text, around a listener of the test's own.

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "platform/windows/unique_handle.h"
#include "usage/usage_store.h"

namespace konnexa {
namespace {

// Returns the folder of the running test executable, where konnexa-log.exe is looked for.
// GetModuleFileNameW returns the number of characters it wrote, so the wstring holds the path
// without its terminating null.
std::filesystem::path ProgramFolder() {
    wchar_t path[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    return std::filesystem::path(std::wstring(path, length)).parent_path();
}

// Result of one run. If the pipe or the process cannot be made, a gtest failure is recorded and
// exitCode stays 0 with output empty.
struct RunResult {
    DWORD exitCode = 0;
    std::string output;  // the standard output's bytes
};

// Runs konnexa-log.exe with the arguments and collects its standard output.
RunResult RunKonnexaLog(const std::wstring& arguments) {
    // The pipe handles are created inheritable so that the child can receive the write end as its
    // standard output.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    // Both ends are owned by UniqueHandle, so each return path below closes them.
    const UniqueHandle reader(readEnd);
    UniqueHandle writer(writeEnd);
    // Only the write end may pass to the child, so the read end loses its inherit flag before
    // CreateProcessW runs with inheritance on.
    SetHandleInformation(reader.Get(), HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writer.Get();
    // Standard error and input stay the test's own, so anything konnexa-log.exe prints to standard
    // error shows in the test log and never lands in RunResult.output.
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    const std::wstring program = (ProgramFolder() / L"konnexa-log.exe").wstring();
    // The program path is quoted so that a folder with spaces stays a single first argument; the
    // caller's arguments follow unchanged.
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    // TRUE for bInheritHandles hands the inheritable write end to the child. The command line goes
    // in as a writable buffer through data(), because CreateProcessW may modify it.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &process)) {
        ADD_FAILURE() << "konnexa-log.exe cannot be started: " << GetLastError();
        return {};
    }
    const UniqueHandle processHandle(process.hProcess);
    const UniqueHandle threadHandle(process.hThread);
    // While the parent still holds a write end, ReadFile never reports end of file, and the loop
    // below would block after the child exits.
    writer.Reset();  // the child holds the only write end now

    RunResult run;
    char buffer[4096];
    DWORD count = 0;
    // The loop ends when ReadFile fails, as it does with a broken pipe once the child's write end
    // is closed, or when it returns zero bytes. All output is drained before the wait, so a child
    // that fills the pipe buffer is never left stalled.
    while (ReadFile(reader.Get(), buffer, sizeof buffer, &count, nullptr) && count > 0) {
        run.output.append(buffer, count);
    }
    // The wait has no limit; the child has already closed its output by this point.
    WaitForSingleObject(processHandle.Get(), INFINITE);
    GetExitCodeProcess(processHandle.Get(), &run.exitCode);
    return run;
}

// A listener of the test's own on 127.0.0.1; port in host byte order.
class Listener {
public:
    // Binds a TCP socket to loopback with port 0 so the system picks a free port, listens with a
    // backlog of 1 and reads the chosen port back through getsockname. If any step fails, port
    // stays 0, which every test asserts against before it runs the program.
    Listener() {
        // Each Listener makes its own WSAStartup call, paired with WSACleanup in the destructor;
        // Winsock counts these calls, so nesting with Scrape is allowed.
        WSADATA data{};
        WSAStartup(MAKEWORD(2, 2), &data);
        socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof address;
        if (socket_ != INVALID_SOCKET &&
            bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(socket_, 1) == 0 &&
            getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin_port);
        }
    }
    // Closes the socket only if one was opened, then undoes the constructor's WSAStartup.
    ~Listener() {
        if (socket_ != INVALID_SOCKET) {
            closesocket(socket_);
        }
        WSACleanup();
    }
    // Copying is deleted so that two objects never close the same socket.
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Zero means no socket is listening; otherwise this is the port the system assigned.
    std::uint16_t port = 0;

private:
    SOCKET socket_ = INVALID_SOCKET;
};

// The log line of the listener: "TCP", "127.0.0.1", its port, and the state in Windows-1252.
std::string ListenerLineStart(std::uint16_t port) {
    // Only the protocol, address and port columns are built, with the fixed padding of the text
    // block. Tests look for the state separately, after this position.
    std::string line = "TCP        127.0.0.1            " + std::to_string(port);
    return line;
}

// One block with numeric addresses and no UDP rows: checks the header, the listener's row, the
// state's single-byte encoding, and that every line ends in CR LF.
TEST(KonnexaLogWindows, WritesTheBlockToTheStandardOutputAsWindows1252WithCrLf) {
    const Listener listener;
    ASSERT_NE(listener.port, 0);
    const RunResult run = RunKonnexaLog(L"--numeric --no-udp --count 1");
    EXPECT_EQ(run.exitCode, 0u);
    const std::string& out = run.output;
    ASSERT_FALSE(out.empty());
    EXPECT_NE(out.find("Protokoll  Lokale Adresse"), std::string::npos) << out;
    const auto line = out.find(ListenerLineStart(listener.port));
    ASSERT_NE(line, std::string::npos) << out;
    // Searching for "ABH" from the listener row finds that row's state. The 8 bytes are the name
    // with its umlaut as one byte plus the following space. A two-byte UTF-8 umlaut would push the
    // space out of the 8 bytes, and the comparison would fail.
    EXPECT_EQ(out.substr(out.find("ABH", line), 8), "ABH\xD6REN ");
    // Every line ends with CR LF, none with a doubled CR; the block ends with a blank line.
    EXPECT_EQ(out.find("\r\r"), std::string::npos);
    for (std::size_t at = out.find('\n'); at != std::string::npos; at = out.find('\n', at + 1)) {
        // An LF at byte 0 has no byte before it; the assertion also keeps at - 1 inside the
        // string.
        ASSERT_GT(at, 0u);
        EXPECT_EQ(out[at - 1], '\r') << "at byte " << at;
    }
    EXPECT_TRUE(out.ends_with("\r\n\r\n"));
}

// CSV is a text file of the platform (Windows-1252, CR LF); JSON is UTF-8 everywhere.
TEST(KonnexaLogWindows, CsvIsWindows1252AndJsonStaysUtf8) {
    const Listener listener;
    ASSERT_NE(listener.port, 0);
    // --port limits the rows to the listener's port, so the state text found below can only belong
    // to it.
    const std::wstring port = std::to_wstring(listener.port);
    // No --count is given; per the parser defaults this is still a single block.
    const RunResult csv = RunKonnexaLog(L"--numeric --no-udp --format csv --port " + port);
    EXPECT_EQ(csv.exitCode, 0u);
    EXPECT_TRUE(csv.output.starts_with("time,refresh,protocol,")) << csv.output;
    EXPECT_NE(csv.output.find(",127.0.0.1," + std::to_string(listener.port) + ","),
              std::string::npos)
        << csv.output;
    // The state column holds the single-byte name, followed by the state's number column, 2.
    EXPECT_NE(csv.output.find(",ABH\xD6REN,2,"), std::string::npos) << csv.output;
    EXPECT_TRUE(csv.output.ends_with("\r\n"));

    const RunResult json = RunKonnexaLog(L"--numeric --no-udp --format json --port " + port);
    EXPECT_EQ(json.exitCode, 0u);
    // JSON carries the same state as its two-byte UTF-8 form and the same state number, 2.
    EXPECT_NE(json.output.find("\"state\":\"ABH\xC3\x96REN\",\"state_number\":2"),
              std::string::npos)
        << json.output;
    EXPECT_EQ(json.output.find('\r'), std::string::npos) << "JSON Lines end with LF alone";
}

TEST(KonnexaLogWindows, AppendsBlocksToAFile) {
    const Listener listener;
    ASSERT_NE(listener.port, 0);
    // A random number in the name keeps concurrent or leftover runs from sharing one log file.
    std::random_device random;
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("konnexa-log-" + std::to_string(random()) + ".log");
    // Two blocks 0.1 s apart. The path is quoted because the temporary folder may contain spaces.
    const std::wstring arguments =
        L"--numeric --no-udp --count 2 --interval 0.1 --output \"" + file.wstring() + L"\"";
    const RunResult run = RunKonnexaLog(arguments);
    EXPECT_EQ(run.exitCode, 0u);
    // With --output, nothing is written to the standard output.
    EXPECT_EQ(run.output, "");

    // Binary mode keeps the CR LF pairs exactly as the program wrote them.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // The stream is closed first so that remove does not meet a file this process still holds
    // open.
    in.close();
    std::filesystem::remove(file);
    const std::string text = bytes.str();
    const auto first = text.find(ListenerLineStart(listener.port));
    ASSERT_NE(first, std::string::npos) << text;
    // A second hit after the first shows the listener row in the second block too.
    EXPECT_NE(text.find(ListenerLineStart(listener.port), first + 1), std::string::npos);
    EXPECT_NE(text.find("ABH\xD6REN"), std::string::npos);
    EXPECT_EQ(text.find("\xC3\x96"), std::string::npos);  // no UTF-8 "Ö"
}

// Arguments reach the program as typed, also characters that the ANSI code page lacks.
TEST(KonnexaLogWindows, ArgumentsWithUmlautsAreTakenAsTyped) {
    const Listener listener;
    ASSERT_NE(listener.port, 0);
    const std::wstring port = std::to_wstring(listener.port);
    // The state filter is given with its umlaut through the wide command line. The listener row
    // appearing shows the value was read and matched the listener's state.
    const RunResult state =
        RunKonnexaLog(L"--numeric --no-udp --count 1 --state ABH\u00D6REN --port " + port);
    EXPECT_EQ(state.exitCode, 0u);
    EXPECT_NE(state.output.find(ListenerLineStart(listener.port)), std::string::npos)
        << state.output;

    std::random_device random;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("konnexa-args-" + std::to_string(random()));
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    // The file name mixes a Windows-1252 umlaut with two CJK characters that no single-byte code
    // page holds. --replace permits writing the file.
    const std::filesystem::path file = folder / L"Verbindungs\u00FCbersicht \u65E5\u672C.log";
    const RunResult output = RunKonnexaLog(L"--numeric --no-udp --count 1 --replace --output \"" +
                                           file.wstring() + L"\"");
    EXPECT_EQ(output.exitCode, 0u);
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    // The fresh folder holding exactly one entry shows the log was made under the given name and
    // not under a converted one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1)
        << "the log went to another name";
    std::filesystem::remove_all(folder);
}

// The usage report from a database in a folder whose name the ANSI code page lacks, with a
// program whose path has umlauts: text and CSV in Windows-1252, JSON in UTF-8.
TEST(KonnexaLogWindows, ReportsTheKeptUsageOfADatabaseTheStoreWrote) {
    std::random_device random;
    // The folder name contains a CJK character, so the database path cannot be passed through a
    // single-byte code page.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         (L"konnexa-usage-\u65E5-" + std::to_wstring(random()));
    const std::filesystem::path file = folder / L"verbrauch.sqlite";
    {
        UsageStoreOptions options;
        // UsageStoreOptions takes the path as char, so the char8_t bytes of the UTF-8 form are
        // copied over one by one.
        const std::u8string path = file.u8string();
        options.path.assign(path.begin(), path.end());
        UsageStore store(options);
        const UsageMoment now = 1797422400;
        // The program path is given in UTF-8 bytes. The literal is split because a hex escape
        // swallows every hex digit after it, and "e" is one.
        const UsageBucket buckets[] = {
            {"C:\\Programme\\Gr\xC3\xBC\xC3\x9F"
             "e\\app.exe",
             LocalHourStart(now), 1234567, 89}};
        // The store is closed at the end of this scope, before konnexa-log.exe opens the same
        // file.
        ASSERT_TRUE(store.Write(buckets, now)) << store.Message();
    }
    const std::wstring database = L" --database \"" + file.wstring() + L"\"";

    const RunResult text = RunKonnexaLog(L"--usage" + database);
    EXPECT_EQ(text.exitCode, 0u);
    EXPECT_TRUE(text.output.starts_with("Verbrauch insgesamt\r\n")) << text.output;
    // 1234567 bytes sent are printed with dots as thousands separators.
    EXPECT_NE(text.output.find(" 1.234.567 "), std::string::npos) << text.output;
    // In the text report the path's umlaut and sharp s appear as single Windows-1252 bytes, and
    // the line ends in CR LF.
    EXPECT_NE(text.output.find(" C:\\Programme\\Gr\xFC\xDF"
                               "e\\app.exe\r\n"),
              std::string::npos)
        << text.output;

    const RunResult csv = RunKonnexaLog(L"--usage --format csv" + database);
    EXPECT_EQ(csv.exitCode, 0u);
    // The whole CSV is compared. The start and end columns are empty for the overall total, and
    // each line ends in CR LF.
    EXPECT_EQ(csv.output,
              "start,end,program,bytes_sent,bytes_received\r\n"
              ",,C:\\Programme\\Gr\xFC\xDF"
              "e\\app.exe,1234567,89\r\n");

    const RunResult json = RunKonnexaLog(L"--usage --format json" + database);
    EXPECT_EQ(json.exitCode, 0u);
    // JSON gives null for the missing bounds, doubles every backslash, keeps the UTF-8 bytes and
    // ends with a bare LF.
    EXPECT_EQ(json.output,
              "{\"start\":null,\"end\":null,\"program\":\"C:\\\\Programme\\\\Gr\xC3\xBC\xC3\x9F"
              "e\\\\app.exe\",\"bytes_sent\":1234567,\"bytes_received\":89}\n");
    std::filesystem::remove_all(folder);
}

// Recording into a database in a folder that does not exist yet and whose name the ANSI code
// page lacks: the log is written as without, and the database is made where it was named.
TEST(KonnexaLogWindows, RecordsIntoTheNamedDatabaseWhileItLogs) {
    std::random_device random;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         (L"konnexa-record-\u65E5-" + std::to_wstring(random()));
    // Neither the CJK-named folder nor its "neu" subfolder exists before the run, so recording has
    // to create both.
    const std::filesystem::path file = folder / L"neu" / L"verbrauch.sqlite";
    const Listener listener;
    ASSERT_NE(listener.port, 0);

    const RunResult run =
        RunKonnexaLog(L"--record --numeric --no-udp --count 2 --interval 0.2 --database \"" +
                      file.wstring() + L"\"");
    EXPECT_EQ(run.exitCode, 0u);
    // The listener in each of the two blocks.
    const std::string line = ListenerLineStart(listener.port);
    // Each occurrence of the listener row start counts once; two blocks must give exactly two.
    std::size_t lines = 0;
    for (auto at = run.output.find(line); at != std::string::npos;
         at = run.output.find(line, at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 2u) << run.output;
    ASSERT_TRUE(std::filesystem::is_regular_file(file));

    {
        // The database is opened read-only. A Totals call that succeeds over the whole time range
        // shows the file is a database the store can read.
        UsageStoreOptions options;
        const std::u8string path = file.u8string();
        options.path.assign(path.begin(), path.end());
        options.readOnly = true;
        UsageStore store(options);
        EXPECT_TRUE(store.Totals(0, std::numeric_limits<UsageMoment>::max(), std::nullopt))
            << store.Message();
    }
    std::filesystem::remove_all(folder);
}

// A loopback port that nothing listens on at the moment.
std::uint16_t FreePort() {
    // The probe's socket closes when FreePort returns, so the system-chosen port is unused at that
    // moment.
    const Listener probe;
    return probe.port;
}

// One GET /metrics on 127.0.0.1:port, the whole answer; empty when no connection was made.
std::string Scrape(std::uint16_t port) {
    WSADATA data{};
    // Each call has its own WSAStartup and WSACleanup pair, so Scrape works with or without a
    // Listener alive.
    WSAStartup(MAKEWORD(2, 2), &data);
    std::string answer;
    const SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // If the connection is refused, answer stays empty; the socket is closed on both paths.
    if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        send(client, request.data(), static_cast<int>(request.size()), 0);
        char buffer[4096];
        // Reads until recv returns 0 when the server closes, or fails, appending each chunk in
        // order.
        for (int n; (n = recv(client, buffer, sizeof buffer, 0)) > 0;) {
            answer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    closesocket(client);
    WSACleanup();
    return answer;
}

// konnexa-log.exe serves the figures of its refreshes on loopback while it runs.
TEST(KonnexaLogWindows, ServesTheFiguresOnLoopback) {
    const Listener listener;
    ASSERT_NE(listener.port, 0);
    const std::uint16_t port = FreePort();
    ASSERT_NE(port, 0);
    // The log goes to a file, and the child starts without inherited handles or redirected
    // standard handles, so no pipe needs draining while it runs.
    const std::filesystem::path log =
        std::filesystem::temp_directory_path() / L"konnexa-metrics-test.log";
    const std::wstring program = (ProgramFolder() / L"konnexa-log.exe").wstring();
    // Twenty refreshes at 0.2 s keep the process alive for a few seconds, long enough to be
    // scraped.
    std::wstring commandLine =
        L"\"" + program + L"\" --numeric --no-udp --interval 0.2 --count 20 --output \"" +
        log.wstring() + L"\" --metrics-listen 127.0.0.1:" + std::to_wstring(port);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, &startup, &process));
    const UniqueHandle processHandle(process.hProcess);
    const UniqueHandle threadHandle(process.hThread);

    std::string answer;
    // Wine starts a program and reads its tables slowly: up to half a minute for the first.
    for (int attempt = 0; attempt < 300; ++attempt) {
        answer = Scrape(port);
        if (answer.starts_with("HTTP/1.1 200")) {
            break;
        }
        Sleep(100);
    }
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
    EXPECT_NE(answer.find("Content-Type: text/plain; version=0.0.4"), std::string::npos);
    // A TCP IPv4 endpoint series exists because the test's own listener is open.
    EXPECT_NE(answer.find("konnexa_endpoints{protocol=\"tcp\",family=\"ipv4\"}"), std::string::npos)
        << answer;
    EXPECT_NE(answer.find("konnexa_refreshes_total "), std::string::npos);
    // Windows tells no ends of connections: that counter is left out.
    EXPECT_EQ(answer.find("konnexa_destroy_notifications_lost_total"), std::string::npos);

    // Waits up to 120 s. A process still running by then reports STILL_ACTIVE and fails the
    // exit-code check.
    WaitForSingleObject(processHandle.Get(), 120'000);
    // Starting at 1 means a failed GetExitCodeProcess also fails the check.
    DWORD exitCode = 1;
    GetExitCodeProcess(processHandle.Get(), &exitCode);
    EXPECT_EQ(exitCode, 0u);
    std::filesystem::remove(log);
}

TEST(KonnexaLogWindows, WritesTheFiguresIntoTheMetricsFile) {
    const Listener listener;
    ASSERT_NE(listener.port, 0);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / L"konnexa-metrics-test.prom";
    // Two refreshes, so the refresh counter in the file must read exactly 2.
    const RunResult run = RunKonnexaLog(L"--numeric --count 2 --interval 0.1 --metrics-file \"" +
                                        file.wstring() + L"\"");
    EXPECT_EQ(run.exitCode, 0u);
    // Binary mode would expose any CR written before an LF.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string figures = text.str();
    EXPECT_NE(figures.find("konnexa_refreshes_total 2\n"), std::string::npos) << figures;
    EXPECT_NE(figures.find("konnexa_program_tcp_listeners{program=\""), std::string::npos)
        << figures;
    // The text format's line ends, not the platform's.
    EXPECT_EQ(figures.find('\r'), std::string::npos);
    in.close();
    std::filesystem::remove(file);
}

TEST(KonnexaLogWindows, AnUnknownOptionIsRefused) {
    // An unknown option ends with exit code 2 and leaves the standard output empty.
    const RunResult run = RunKonnexaLog(L"--no-such-option");
    EXPECT_EQ(run.exitCode, 2u);
    EXPECT_EQ(run.output, "");
}

}  // namespace
}  // namespace konnexa
