// The Windows host seams against the running system (under Wine in CI): socket layer, host
// and service names, processes, reverse lookups, the instance mutex, privileges, folders and
// error texts.

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/endpoint_rows.h"
#include "platform/platform_error.h"
#include "platform/termination_requests.h"
#include "platform/windows/console_control.h"
#include "platform/windows/get_name_info_resolver.h"
#include "platform/windows/instance_mutex.h"
#include "platform/windows/known_folders.h"
#include "platform/windows/toolhelp_process_source.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/winsock_host_system.h"
#include "platform/windows/winsock_services.h"

namespace konnexa {
namespace {

using namespace std::chrono_literals;

// Every test here runs with the socket layer started, as the program does.
class WindowsHostTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, but TearDown still runs and stops the socket
    // layer.
    void SetUp() override { ASSERT_TRUE(host_.StartSocketLayer()); }
    void TearDown() override { host_.StopSocketLayer(); }

    // The fixture is built anew for each test, so each test gets its own host object and its own
    // start and stop of the socket layer.
    WinsockHostSystem host_;
};

TEST_F(WindowsHostTest, HostNameAndServiceNames) {
    EXPECT_FALSE(host_.HostName().empty());

    WinsockServices services;
    // The protocol name is matched without regard to case: "UDP" and "udp" both give "domain". A
    // port with no service entry, such as 65000, gives nullopt rather than an empty name.
    EXPECT_EQ(services.ServiceName(80, "TCP"), "http");
    EXPECT_EQ(services.ServiceName(53, "UDP"), "domain");
    EXPECT_EQ(services.ServiceName(53, "udp"), "domain");
    EXPECT_EQ(services.ServiceName(65000, "TCP"), std::nullopt);
}

TEST_F(WindowsHostTest, PrivilegesThatDoNotExistCannotBeEnabled) {
    // An unknown privilege name is refused with false rather than an exception.
    EXPECT_FALSE(host_.EnablePrivilege("SeNoSuchPrivilege", true));
    // Whether the account holds the debug privilege depends on the account; asking must not
    // fail otherwise, and switching it off again always works.
    host_.EnablePrivilege("SeDebugPrivilege", true);
    EXPECT_TRUE(host_.EnablePrivilege("SeDebugPrivilege", false));
}

TEST_F(WindowsHostTest, TheOwnProcessIsFoundWithItsPath) {
    ToolhelpProcessSource processes;
    // The process is looked up by its own id. fileName holds the bare image name, and fullPath
    // holds UTF-8 text, which is widened so that std::filesystem can take its last component.
    const auto own = processes.ProcessImageOf(GetCurrentProcessId());
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->fileName, "windows_platform_tests.exe");
    ASSERT_FALSE(own->fullPath.empty());
    EXPECT_EQ(std::filesystem::path(WideFromUtf8(own->fullPath)).filename().wstring(),
              L"windows_platform_tests.exe");

    // Process ids are multiples of four; this one is taken by no process.
    EXPECT_EQ(processes.ProcessImageOf(0xFFFFFFF1u), std::nullopt);
}

TEST_F(WindowsHostTest, ALookupOfTheLoopbackAddressIsAnswered) {
    std::string direct;
    // A return of 0 means the lookup succeeded and the name went into direct. The asynchronous
    // resolver below must give back the same name for the same address.
    ASSERT_EQ(SystemReverseLookup(kLoopbackAddress, direct), 0);
    EXPECT_FALSE(direct.empty());

    const auto resolver = MakeGetNameInfoResolver();
    // A nonzero handle identifies this lookup; its answer comes back tagged with the same handle.
    const auto handle = resolver->Start(kLoopbackAddress);
    ASSERT_NE(handle, 0u);
    const Notification* const watched[] = {resolver->Notifier()};
    // WaitForNotification returns the index of the raised notification, and 0 is the only one
    // watched here. The 60 s bound turns a hung lookup into a failure instead of a hang.
    ASSERT_EQ(WaitForNotification(watched, 60s), 0u);
    // Each answer holds the handle, an error code (0 on success) and the name. Taking the answers
    // also lowers the notifier, as the next line checks.
    EXPECT_EQ(resolver->TakeAnswers(), (std::vector<LookupAnswer>{{handle, 0, direct}}));
    EXPECT_FALSE(resolver->Notifier()->IsRaised());
}

TEST_F(WindowsHostTest, AnswersArePostedToAnAttachedWindow) {
    // A message-only window on this thread, as the main window will be.
    const HWND window =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // The lookup function passed in fails address 1 with WSAHOST_NOT_FOUND and names every other
    // address "host.example", so one success and one failure can be watched.
    const auto resolver = MakeGetNameInfoResolver(
        [](std::uint32_t address, std::string& name) {
            if (address == 1) {
                return WSAHOST_NOT_FOUND;
            }
            name = "host.example";
            return 0;
        },
        1);
    // Once a window is attached, each answer is also posted as kHostNameReplyMessage, with the
    // handle in wParam and the error code in the high word of lParam.
    PostAnswersTo(*resolver, window);
    const auto failing = resolver->Start(1);
    const auto named = resolver->Start(2);

    std::vector<std::pair<WPARAM, WORD>> messages;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // Messages are polled with a short sleep between tries, up to 60 s. Only the reply message for
    // this window is removed, so no other traffic is counted.
    while (messages.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        MSG message{};
        if (PeekMessageW(&message, window, kHostNameReplyMessage, kHostNameReplyMessage,
                         PM_REMOVE)) {
            messages.emplace_back(message.wParam, HIWORD(message.lParam));
        } else {
            Sleep(5);
        }
    }
    // The replies are expected in the order the lookups were started: the failing one first, then
    // the named one.
    EXPECT_EQ(messages,
              (std::vector<std::pair<WPARAM, WORD>>{{failing, WSAHOST_NOT_FOUND}, {named, 0}}));
    // Posting does not consume the answers. TakeAnswers still yields both, and the failed lookup
    // carries an empty name.
    EXPECT_EQ(resolver->TakeAnswers(), (std::vector<LookupAnswer>{{failing, WSAHOST_NOT_FOUND, ""},
                                                                  {named, 0, "host.example"}}));
    // The window is detached before it is destroyed.
    PostAnswersTo(*resolver, nullptr);
    DestroyWindow(window);
}

TEST(InstanceMutex, ASecondHolderIsRefusedUntilTheFirstHasGone) {
    using Outcome = InstanceLockAttempt::Outcome;
    // The process id in the name keeps test runs in separate processes from refusing each other.
    const std::string name = "Konnexa-test-" + std::to_string(GetCurrentProcessId());
    {
        InstanceLockAttempt first = TryInstanceLock(name);
        EXPECT_EQ(first.outcome, Outcome::Acquired);
        ASSERT_NE(first.lock, nullptr);
        EXPECT_EQ(TryInstanceLock(name).outcome, Outcome::Held);
        // Release frees the name while the attempt object still exists, so a new attempt succeeds
        // at once.
        first.lock->Release();
        EXPECT_EQ(TryInstanceLock(name).outcome, Outcome::Acquired);
    }
    // The attempt on the line above this block was a temporary, and first has now gone out of
    // scope. The test expects that destroying an attempt frees the name.
    InstanceLockAttempt afterwards = TryInstanceLock(name);
    EXPECT_EQ(afterwards.outcome, Outcome::Acquired);
    // afterwards is still alive, so another attempt is refused.
    EXPECT_EQ(TryInstanceLock(name).outcome, Outcome::Held);
}

TEST(SystemErrorText, IsTheSystemsTextWithoutTrailingPeriodsOrAnEmptyText) {
    const std::string text = SystemErrorText(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(text.empty());
    // The text must end in neither a period, a newline nor a space. The system's own message for
    // this code is trimmed of these.
    EXPECT_NE(text.back(), '.');
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), ' ');
    // A code with no system message gives an empty text, not a placeholder.
    EXPECT_EQ(SystemErrorText(0x2FFFFFFFu), "");

    try {
        CheckPlatformResult(ERROR_ACCESS_DENIED);
        // This line is reached only if CheckPlatformResult did not throw for a nonzero code.
        ADD_FAILURE() << "no error raised";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.Code(), static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
        // The exception carries the code, and its what() is the system text for that code.
        EXPECT_EQ(std::string(error.what()), SystemErrorText(ERROR_ACCESS_DENIED));
    }
}

TEST(KnownFolders, AreTheUsersFolders) {
    const std::string appData = ApplicationDataFolder();
    const std::string documents = DocumentsFolder();
    ASSERT_FALSE(appData.empty());
    ASSERT_FALSE(documents.empty());
    EXPECT_NE(appData, documents);
    // The UTF-8 folder path is widened before the check, so a path outside ASCII is still found.
    EXPECT_TRUE(std::filesystem::is_directory(WideFromUtf8(appData)));
}

TEST(WideText, RoundTripsUnicode) {
    const std::string text = "Übertragungsrate € 日本";
    // The sample covers two-byte (Ü) and three-byte (€, 日, 本) UTF-8 sequences, each of which
    // becomes one UTF-16 unit.
    EXPECT_EQ(WideFromUtf8(text), L"\u00DCbertragungsrate \u20AC \u65E5\u672C");
    EXPECT_EQ(Utf8FromWide(WideFromUtf8(text)), text);
    EXPECT_EQ(WideFromUtf8(""), L"");
}

TEST(TerminationRequests, CtrlCAndCtrlBreakBecomeRequests) {
    // Without a watcher the system's default handling stays.
    EXPECT_FALSE(OnConsoleControl(CTRL_C_EVENT));
    {
        // Watching lasts only as long as requests lives; after the block, the handler reports
        // unhandled again, as the last line checks.
        const auto requests = WatchTerminationRequests();
        ASSERT_NE(requests->Notifier(), nullptr);
        EXPECT_FALSE(requests->Take());
        // The system calls the handler on a thread of its own.
        BOOL handled = FALSE;
        // The handler runs here on another thread while this thread waits on the notifier, as it
        // would when the system delivers the event.
        std::thread console([&handled] { handled = OnConsoleControl(CTRL_C_EVENT); });
        const Notification* const watched[] = {requests->Notifier()};
        EXPECT_EQ(WaitForNotification(watched, 10s), 0u);
        console.join();
        EXPECT_TRUE(handled);
        EXPECT_TRUE(requests->Take());
        // Take reports a request once and then clears it.
        EXPECT_FALSE(requests->Take());

        // Ctrl+Break is treated as a request like Ctrl+C and reported as handled.
        EXPECT_TRUE(OnConsoleControl(CTRL_BREAK_EVENT));
        EXPECT_TRUE(requests->Take());
    }
    EXPECT_FALSE(OnConsoleControl(CTRL_BREAK_EVENT));
}

// Ctrl+C ends a write of the watching thread that waits for a reader who does not read.
TEST(TerminationRequests, CtrlCCancelsTheWatchingThreadsBlockedWrite) {
    const auto requests = WatchTerminationRequests();
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    // The pipe buffer is 4096 bytes, so the 1 MiB write below cannot finish until someone reads
    // it.
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 4096));
    std::atomic<bool> writeReturned{false};
    std::thread console([&] {
        // The delay gives the main thread time to enter its blocking WriteFile before the Ctrl+C
        // arrives.
        std::this_thread::sleep_for(300ms);
        OnConsoleControl(CTRL_C_EVENT);
        // Should the write wait on after all, the pipe is read empty, so that the test fails
        // instead of hanging.
        for (int i = 0; i < 100 && !writeReturned; ++i) {
            std::this_thread::sleep_for(100ms);
        }
        char buffer[65536];
        DWORD got = 0;
        // Reading stops once the write has returned, or once ReadFile fails after the write end is
        // closed.
        while (!writeReturned && ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr)) {
        }
    });
    const std::string text(1 << 20, 'x');
    DWORD written = 0;
    const BOOL wrote =
        WriteFile(writeEnd, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    // The error is read straight after WriteFile, before any later call can overwrite it.
    const DWORD error = GetLastError();
    writeReturned = true;
    // Closing the write end makes a pending ReadFile in the console thread fail, so the join below
    // returns.
    CloseHandle(writeEnd);
    console.join();
    CloseHandle(readEnd);
    EXPECT_FALSE(wrote) << written << " bytes written";
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_OPERATION_ABORTED));
    // The request shows both in the global query and in the watcher's own Take.
    EXPECT_TRUE(TerminationRequested());
    EXPECT_TRUE(requests->Take());
}

}  // namespace
}  // namespace konnexa
