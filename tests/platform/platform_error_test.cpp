#include <gtest/gtest.h>

#include <cerrno>

#include "platform/platform_error.h"

namespace konnexa {
namespace {

TEST(CheckPlatformResult, AcceptsZero) {
    EXPECT_NO_THROW(CheckPlatformResult(0));
}

TEST(CheckPlatformResult, RaisesTheSystemTextOfTheCode) {
    try {
        CheckPlatformResult(EPERM);
        FAIL() << "no error raised";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.Code(), static_cast<std::uint32_t>(EPERM));
        EXPECT_STREQ(error.what(), "Operation not permitted");
    }
}

TEST(SystemErrorText, HasNoTrailingPeriodOrBlank) {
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
