#include <gtest/gtest.h>

#include "support/file_names.h"

namespace konnexa {
namespace {

TEST(FileBaseName, TakesTheFileNameUpToItsFirstDot) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/opt/konnexa/Konnexa.exe", "Konnexa"},
        {"/usr/bin/my.tool.exe", "my"},
        {"my.tool.exe", "my"},
        {"/usr/bin/konnexa", ""},  // no dot: nothing
        {"konnexa", ""},
        {"/usr/bin/.konnexa", ""},
        {"/usr/bin/", ""},
        {"", ""},
        {"/home/a.b/c", ""},  // dots of folders do not count
        {"/home/a.b/c.d", "c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileBaseName(c.path), c.expected) << "path " << c.path;
    }
}

TEST(IncludeBackslash, EndsThePathWithExactlyOneSeparator) {
    EXPECT_EQ(IncludeBackslash("/home/user"), "/home/user/");
    EXPECT_EQ(IncludeBackslash("/home/user/"), "/home/user/");
    EXPECT_EQ(IncludeBackslash(""), "/");
    EXPECT_EQ(IncludeBackslash("/"), "/");
}

TEST(QuoteIfSpaced, QuotesOnlyTextsWithABlank) {
    EXPECT_EQ(QuoteIfSpaced("/usr/bin/konnexa"), "/usr/bin/konnexa");
    EXPECT_EQ(QuoteIfSpaced("/home/a user/x"), "\"/home/a user/x\"");
    EXPECT_EQ(QuoteIfSpaced("tab\there"), "tab\there");
    EXPECT_EQ(QuoteIfSpaced("\"a b\""), "\"\"a b\"\"");
    EXPECT_EQ(QuoteIfSpaced(""), "");
}

}  // namespace
}  // namespace konnexa
