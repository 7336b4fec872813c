// Text for a console on Windows: shown as written, whatever the console's code page. Wine
// makes a working console only on a screen, so this program runs on a virtual one.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/standard_streams.h"

namespace konnexa {
namespace {

// A console of the test's own and a stream that writes to it.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        FreeConsole();
        ASSERT_TRUE(AllocConsole()) << GetLastError();
        screen_ =
            CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(screen_, INVALID_HANDLE_VALUE);
        // The code page a Western European console shows bytes in.
        SetConsoleOutputCP(850);
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(screen_), _O_WRONLY | _O_BINARY);
        ASSERT_GE(fd, 0);
        stream_ = _fdopen(fd, "wb");
        ASSERT_NE(stream_, nullptr);
    }
    void TearDown() override {
        if (stream_ != nullptr) {
            std::fclose(stream_);  // closes the screen's handle too
        }
        FreeConsole();
    }

    // The characters on the screen from where the cursor stood before.
    std::wstring Shown(COORD from, std::size_t length) const {
        std::wstring text(length, L'\0');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen_, text.data(), static_cast<DWORD>(length), from, &read);
        text.resize(read);
        return text;
    }

    COORD Cursor() const {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(screen_, &info);
        return info.dwCursorPosition;
    }

    HANDLE screen_ = INVALID_HANDLE_VALUE;
    std::FILE* stream_ = nullptr;
};

TEST_F(ConsoleTest, UmlautsAndSignsAreShownAsWritten) {
    const struct {
        std::string text;
        StreamEncoding encoding;
        std::wstring shown;
    } cases[] = {
        {"ABHÖREN", StreamEncoding::FileText, L"ABHÖREN"},
        {"LETZTE_BESTÄTIGUNG € 日本", StreamEncoding::FileText, L"LETZTE_BESTÄTIGUNG € 日本"},
        {"{\"state\":\"ABHÖREN\"}", StreamEncoding::Utf8, L"{\"state\":\"ABHÖREN\"}"},
    };
    for (const auto& c : cases) {
        const COORD from = Cursor();
        const std::error_code error = WriteWhole(stream_, c.text, c.encoding);
        EXPECT_FALSE(error) << error.message();
        EXPECT_EQ(Shown(from, c.shown.size()), c.shown);
        WriteWhole(stream_, "\r\n");
    }
}

}  // namespace
}  // namespace konnexa
