/*
 * Checks that CheckPlatformResult lets zero pass and throws a PlatformError that carries the code
 * and the system's text for it. Also checks that SystemErrorText strips the trailing period and
 * blanks from the text.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/platform_error.h"

namespace konnexa {
namespace {

TEST(CheckPlatformResult, AcceptsZero) {
    EXPECT_NO_THROW(CheckPlatformResult(0));
}

TEST(CheckPlatformResult, RaisesTheSystemTextOfTheCode) {
#ifdef _WIN32
    // The system's own code and text, in the system's language.
    const std::uint32_t code = 5;  // ERROR_ACCESS_DENIED
    // On Windows the expected text comes from SystemErrorText, so the test holds in any system
    // language.
    const std::string text = SystemErrorText(code);
    ASSERT_FALSE(text.empty());
#else
    const std::uint32_t code = EPERM;
    const char* const text = "Operation not permitted";
#endif
    try {
        CheckPlatformResult(code);
        FAIL() << "no error raised";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.Code(), code);
        EXPECT_EQ(error.what(), std::string(text));
    }
}

TEST(SystemErrorText, HasNoTrailingPeriodOrBlank) {
    // Codes without text give an empty string and are skipped. A last character above 32 rules out
    // a trailing space, newline or other control character.
    for (std::uint32_t code = 1; code < 140; ++code) {
        const std::string text = SystemErrorText(code);
        if (!text.empty()) {
            EXPECT_NE(text.back(), '.') << code;
            EXPECT_GT(static_cast<unsigned char>(text.back()), 32) << code;
        }
    }
}

}  // namespace
}  // namespace konnexa
